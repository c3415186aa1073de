#pragma once
// The header editor behind "Edit Headers": a full screen of the composed message's header
// texts (To, Cc, Bcc, Subject, Reply-To, Action, Expires, Priority, In-Reply-To and one user
// defined header line), each changed by the first letter of its name.
//
// Contract: edit_headers returns 0 when the user leaves it (Return, q) or input ends.
// check_user_header empties a line that is not a header line and says why.

#include <string>
#include <string_view>

#include "reader/core/compose_headers.h"
#include "reader/core/reader.h"

namespace orv {

inline constexpr int user_header_row = 18;

int edit_headers(Reader& reader, ComposeHeaders& headers);

// One field at `row`: "name: " (when a name is given) and the value, wrapped onto at most
// `rows` rows, " ..." where it does not fit; the field's unused rows are cleared.
void show_header_field(TextScreen& screen, int row, int rows, std::string_view name,
                       std::string_view value);

void check_user_header(TextScreen& screen, std::string& line);

}  // namespace orv
