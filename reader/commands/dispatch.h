#pragma once
// The one-key command dispatcher: one call carries out one command on the open folder. The
// commands are the rows of command_table.h.
//
// Contract: refusals are reported through the screen's error_text. ask_message_number returns
// the number typed, or the current message when input was aborted.

#include <cstdint>

namespace orv {

struct Reader;

void dispatch_command(Reader& reader, int key);

// Change the current message's flags and redraw its status columns when its line is shown.
void delete_current(Reader& reader, bool set_only);
void undelete_current(Reader& reader);
void toggle_tag_current(Reader& reader);
[[nodiscard]] int ask_message_number(Reader& reader, int first_digit);
void show_message_list_debug(Reader& reader);
void show_message_debug(Reader& reader);

// Size of the open folder's file now; an incoming mailbox that does not exist counts as empty.
[[nodiscard]] int64_t folder_file_size(Reader& reader);

}  // namespace orv
