#pragma once
// The 'l' command: limiting the index to the messages whose subject, sender or recipients
// contain a text.
//
// limit_messages: true when the limit changed in a way that needs the index redrawn.
// select_messages: the number of messages inside the limit it set.

#include <string_view>

#include "reader/core/reader.h"

namespace orv {

enum class LimitField { subject, from, to };

bool limit_messages(Reader& reader);
int select_messages(FolderState& folder, LimitField field, std::string_view pattern, bool adding);

}  // namespace orv
