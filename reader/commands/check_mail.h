#pragma once
// The is-there-mail-at-all test of "-z".
//
// Returns what it found, and prints the matching line for all but mail being there. With a POP
// interval set in reader.options, the waiting mail is fetched from the server instead.

#include <string_view>

namespace orv {

struct Reader;

enum class MailCheck { present = 0, none = 1, forwarded = 2, no_permission = -1 };

MailCheck check_for_mail(Reader& reader, std::string_view path);

}  // namespace orv
