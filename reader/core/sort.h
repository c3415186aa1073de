#pragma once
// Ordering the message index by the sortby option: 1 sent, 2 received, 3 sender, 4 lines,
// 5 subject, 6 status, 7 mailbox order; the negative code reverses the order.
//
// compare_messages returns negative, 0 or positive as a sorts before, equal to or after b under
// the sort code `code`.

#include <cstdint>
#include <string>
#include <string_view>

#include "reader/core/message_header.h"

namespace orv {

struct Reader;

// Sorts the first `count` entries of the open folder's index by the sortby option; the current
// message stays current.
void sort_messages(Reader& reader, int count, bool announce);
int16_t compare_messages(Reader& reader, int code, const MessageHeader& a, const MessageHeader& b);
// The name of sort code `code`. form 0: padded to 24 characters; 10: short (the options file);
// any other: long.
std::string sort_name(int code, int form);
std::string_view skip_reply_prefixes(std::string_view subject);

// Sets the sortby option to `code` and sorts the open folder, announcing it.
void apply_sort_order(Reader& reader, int code);
// The sort code of a short name ("Reverse-Sent"), 0 when there is none such.
int sort_code_of(std::string_view short_name);

}  // namespace orv
