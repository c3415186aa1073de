#pragma once
// Showing a message with the builtin pager: headers weeded and replaced by a title, the text
// paged with "more" prompts, then the pager's command prompt. A MIME message can be handed to
// the MIME viewer instead; PGP and PEM messages are asked about and shown as text.
//
// Contract: show_message returns the key typed at the end of the display, or 0 when it was 'i'
// or 'q' or nothing was typed. pager_text returns 0 when the text was shown, else the key that
// stopped it. The commands typed at the pager's prompt are in reader/commands/pager_commands.h.

#include <string>
#include <string_view>

#include "reader/core/message_header.h"
#include "reader/core/pager_state.h"

namespace orv {

struct FolderState;
struct Reader;

int show_message(Reader& reader, int n);
// The same with weeding forced off for this one display ('h').
int show_message_unweeded(Reader& reader, int n);
// The same with weeding on or off as given.
int show_message_with(Reader& reader, int n, bool weeding);

void pager_start(Reader& reader, int total_lines);
int pager_text(Reader& reader, std::string_view text);
// pager_text without the separator rule: for text that cannot be a separator line (a decoded
// body).
int pager_lines(Reader& reader, std::string_view text);
void pager_title(Reader& reader, int page);

// Copies one screen line of at most `width` columns from the text at cursor_r into out_r and
// advances cursor_r; true when a form feed ended it.
bool format_screen_line(std::string_view& cursor_r, std::string& out_r, int width);

// True when the message's own header names a type that needs the MIME viewer.
bool content_type_of_message(const FolderState& folder, const MessageHeader& header);

// The dialogs and the viewer, through the front end.
int ask_multimedia(Reader& reader);
int ask_pgp(Reader& reader);
int ask_pem(Reader& reader);
int view_with_mime_viewer(Reader& reader, const std::string& file);
// Not handled in this build: the text is shown unchanged.
int decode_pgp(const std::string& file);
int decode_pem(const std::string& file);

// "%s\tarvo.tmp" in the temp directory.
std::string mime_temp_file_name(std::string_view temp_dir);

}  // namespace orv
