#pragma once
// The save ('s', '>') and copy ('C') commands: the tagged messages, or the current one, are
// appended to a folder (mailbox or two-control-A form) or a plain file. Saving also marks
// them deleted; the folder itself changes only when it is left.
//
// Contract: save_messages returns 1 when messages were written, 0 when the user gave no
// answer or the target could not be opened for appending. redraw_out_r is 1 when help text
// overwrote the screen.

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/fs/dos_file.h"
#include "reader/core/folder_form.h"
#include "reader/core/reader.h"
#include "reader/ops/copy_message.h"

namespace orv {

int16_t save_messages(Reader& reader, int& redraw_out_r, bool from_pager, bool is_save);

// The help text of the save prompt for "save" or "copy".
std::string save_help_text(Reader& reader, bool is_save);

// One message's step of the command: message n (1-based) made current for the copy, written
// with a fresh Status: line, marked deleted when saving, untagged, and reported as "saved",
// "copied" or "appended" (`existed`) to `target_name`. The caller writes the separators.
// Body lines beginning "From " get a '>' in front for a target in the "From " form.
void save_one_message(Reader& reader, int n, platform::DosFile& dest, bool is_save, bool existed,
                      const std::string& target_name, FromLines from_lines = FromLines::as_is);

// "From mailer-daemon %s" with the time in the calendar form, ending with its newline.
std::string mailer_daemon_separator(std::time_t when);

}  // namespace orv
