#pragma once
// The index of the open folder: its title (the folder box's caption), the menu of command keys
// on the terminal screen, one line per message (the folder box's message list) and the page
// arithmetic that follows the current message.
//
// Message numbers are 1-based; with a limit active (the folder's selected > 0) pages count only
// VISIBLE messages.

#include <string>
#include <string_view>

#include "reader/core/message_header.h"

namespace orv {

struct Reader;

void show_index_screen(Reader& reader);
void set_index_title(Reader& reader);
std::string index_title(Reader& reader);  // the text set_index_title hands to the front end
void show_menu(Reader& reader);

// One index line into out_r (at most 256 bytes), as wide as the reader's screen.
void build_index_line(Reader& reader, std::string& out_r, const MessageHeader& header, int number,
                      bool is_current, std::string_view who, bool shows_recipient);
// The same for a list `columns` wide: the columns beyond 80 go to the subject.
void build_index_line(Reader& reader, std::string& out_r, const MessageHeader& header, int number,
                      bool is_current, std::string_view who, bool shows_recipient, int columns);
// Who and shows_recipient for a message, as the folder box lists it.
bool index_who(Reader& reader, const MessageHeader& header, std::string& who_r);
// The two status columns.
std::string status_letters(uint16_t status);
std::string short_folder_name(Reader& reader, std::string_view path);

// Clamps header_page to the last page; true when it changed.
bool fix_header_page(Reader& reader);
bool message_on_page(const Reader& reader, int n);
// 1: the page holds n (or n is beyond the limit); 2: header_page moved to n's page.
int page_of_message(Reader& reader, int n);
int visible_number(const Reader& reader, int n);
// 0-based index of the k-th VISIBLE message, or message_count + 1 when there are fewer.
int message_of_visible(const Reader& reader, int k);
// The message after or before the 0-based index `from` inside the limit (skipping deleted ones
// when asked): its 0-based index, or -1 when there is none.
int next_message(const Reader& reader, int from, bool skip_deleted);
int previous_message(const Reader& reader, int from, bool skip_deleted);

}  // namespace orv
