/*
 * Formats the rows and the title of the message list, draws the command menu, and maps between
 * message numbers, visible numbers and pages. The front end is told to repaint the list; only the
 * menu is written to the text screen here. The folder state held by the reader ties these
 * together: selected and the VISIBLE flags decide what is counted, and header_page says which page
 * is up. Some functions take 1-based message numbers and others 0-based indexes, so check which
 * before passing one on.
 */
#include "reader/core/index_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/fs/dos_path.h"
#include "platform/text/utf8.h"
#include "reader/config/options.h"
#include "reader/core/address_tail.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/thread_view.h"
#include "reader/screen/colours.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

// Indexed by content_kind; build_index_line shows a kind of 4 or more as the blank.
constexpr const char* content_markers[] = {" ", "M", "P", "S"};

bool arrow_on(Reader& reader) {
  return reader.startup_flags.arrow_cursor > 0 || reader.options.arrow != 0;
}
bool menu_on(Reader& reader) {
  // Both the start-up flag and the option must be set here, whereas either one turns the arrow on.
  return reader.startup_flags.menu_shown != 0 && reader.options.menu != 0;
}

// Shown from its end when it is a long domain-then-bang path, so the user part stays visible.
std::string_view who_shown(std::string_view who, int width) {
  if (static_cast<int>(who.size()) > width) {
    size_t dot = who.find('.'), bang = who.find('!');
    if (dot != std::string_view::npos && bang != std::string_view::npos && dot < bang)
      return who.substr(who.size() - width);
  }
  return who;
}

const char* line_count_pad(int lines) {
  // Digits and padding together make four characters, so the subject starts in the same column for
  // counts up to 9999.
  if (lines >= 1000) return "";
  if (lines >= 100) return " ";
  if (lines >= 10) return "  ";
  return "   ";
}

}  // namespace

std::string status_letters(uint16_t status) {
  std::string letters(2, ' ');
  // Each column has room for one letter, so the order of the tests is the precedence: a message
  // both DELETED and NEW shows D.
  letters[0] = (status & DELETED)   ? 'D'
               : (status & EXPIRED) ? 'E'
               : (status & NEW)     ? 'N'
               : (status & UNREAD)  ? 'O'
                                    : ' ';
  letters[1] = (status & CONFIDENTIAL)  ? 'C'
               : (status & URGENT)      ? 'U'
               : (status & PRIVATE)     ? 'P'
               : (status & ACTION)      ? 'A'
               : (status & FORM_LETTER) ? 'F'
                                        : ' ';
  return letters;
}

void build_index_line(Reader& reader, std::string& out_r, const MessageHeader& header, int number,
                      bool is_current, std::string_view who, bool shows_recipient) {
  build_index_line(reader, out_r, header, number, is_current, who, shows_recipient,
                   reader.screen.columns);
}

void build_index_line(Reader& reader, std::string& out_r, const MessageHeader& header, int number,
                      bool is_current, std::string_view who, bool shows_recipient, int columns) {
  char line[512];
  const char* marker = content_markers[header.content_kind < 4 ? header.content_kind : 0];
  int day = std::atoi(std::string(header.day()).c_str());
  std::string month(header.month().substr(0, 3));
  // These fields take 2+1+2+1+3+1+3+1+2+1 = 17 columns as long as the number has at most three
  // digits.
  int n = std::snprintf(line, sizeof line, "%s%s%s%c%-3d %3.3s %-2d ",
                        is_current && arrow_on(reader) ? "->" : "  ", marker,
                        status_letters(header.status).c_str(), (header.status & TAGGED) ? '+' : ' ',
                        number, month.c_str(), day);
  int who_width = 18;
  if (shows_recipient) {
    n += std::snprintf(line + n, sizeof line - n, "To ");
    who_width = 15;
  }
  // Columns, not bytes: a UTF-8 name or subject lines up like an ASCII one.
  std::string shown = platform::text::fit_columns(who_shown(who, who_width), who_width);
  // Before the subject come those 17 columns, 18 for the name and 8 for the line count with its
  // brackets and blanks, 43 in all. At 80 columns widest is 35, and with the 2 added below, 43 +
  // 37 = 80.
  int widest = columns - 45;
  // Sorted by thread, the tree goes before the subject, inside the subject's columns.
  std::string decorated;
  // Compares addresses: a header that is not the folder's own record for this number, such as a
  // copy, gets no tree. thread_decoration takes the 0-based index.
  if (reader.folder.message(number) == &header)
    decorated = thread_decoration(reader, number - 1, widest / 2);
  if (!decorated.empty()) decorated += header.subject();
  std::string_view subject = decorated.empty() ? header.subject() : std::string_view(decorated);
  // The current line is given the full subject width when no arrow marks it; other lines get just
  // what their subject needs.
  int w = (is_current && !arrow_on(reader)) ? widest
                                            : std::min(platform::text::text_width(subject), widest);
  std::snprintf(line + n, sizeof line - n, "%s (%d) %s", shown.c_str(), header.lines,
                line_count_pad(header.lines));
  out_r.assign(line);
  out_r += platform::text::fit_columns(subject, w + 2);
  // 256 characters at 80 columns; a wider list keeps the characters it has room for.
  size_t most = std::max<size_t>(256, size_t(std::max(columns, 0)));
  // Bytes are never fewer than characters, so characters are counted only in a string that could
  // be too long.
  if (out_r.size() > most) out_r.resize(platform::text::prefix_characters(out_r, most));
}

bool index_who(Reader& reader, const MessageHeader& header, std::string& who_r) {
  return address_tail(reader, header.from(), who_r, header.to());
}

std::string short_folder_name(Reader& reader, std::string_view path) {
  // Shown to the user, so with the separators of Linux paths.
  auto with_slashes = [](std::string_view text) {
    std::string out(text);
    for (char& c : out)
      if (c == '\\') c = '/';
    return out;
  };
  const std::string& folders = reader.options.maildir.expanded;
  // Tried before the home directory, since the mail folder may lie inside it: "=work" then wins
  // over "~/Mail/work".
  if (!folders.empty() && path.starts_with(folders)) {
    std::string_view rest = path.substr(folders.size());
    if (rest.starts_with('/') || rest.starts_with('\\')) rest.remove_prefix(1);
    return "=" + with_slashes(rest);
  }
  std::string home =
      reader.paths.home_dir.empty() ? "" : expand_env_path(reader, reader.paths.home_dir);
  // A home of one character, such as "/", would turn every absolute path into a "~" path, so it is
  // passed over.
  if (home.size() > 1 && path.starts_with(home))
    return "~" + with_slashes(path.substr(home.size()));
  return platform::native_path(path);
}

std::string index_title(Reader& reader) {
  const FolderState& f = reader.folder;
  const char* kind = f.folder_type == INCOMING_MAILBOX ? "Mailbox" : "Folder";
  std::string name = short_folder_name(reader, f.folder_name);
  // snprintf cuts a title that does not fit, so a very long folder name costs the end of the text
  // and does not overrun the buffer.
  char title[600];
  if (f.selected > 0)
    std::snprintf(title, sizeof title, "%s is '%s' with %d shown out of %d [ORV %s]", kind,
                  name.c_str(), f.selected, f.message_count, reader.version_string.c_str());
  else
    std::snprintf(title, sizeof title, "%s is '%s' with %d message%s [ORV %s]", kind, name.c_str(),
                  f.message_count, f.message_count == 1 ? "" : "s", reader.version_string.c_str());
  return title;
}

void set_index_title(Reader& reader) { reader.front_end().set_caption(index_title(reader)); }

void show_menu(Reader& reader) {
  reader.screen.write_colour(ColourRole::menu);
  // Clears the row before writing, so nothing of a longer earlier text stays behind. Rows that
  // mark their keys with <> go through write_menu_text.
  auto row = [&reader](int r, std::string_view text, bool menu_text) {
    reader.screen.move_cursor(r, 0);
    reader.screen.clear_to_eol();
    if (menu_text)
      reader.screen.write_menu_text(text);
    else
      reader.screen.put_line(r, 0, text);
  };
  if (reader.options.userlevel == 0) {
    row(reader.screen.lines - 7,
        "You can use any of the following commands by pressing the first character;", false);
    row(reader.screen.lines - 6,
        "<d>elete or <u>ndelete mail, <m>ail a message, <r>eply or <f>orward mail, <q>uit", true);
    row(reader.screen.lines - 5, "<o>ptions, To read a message, press <return>.       <?> = help",
        true);
  } else {
    row(reader.screen.lines - 7,
        "<!>=run DOS command, <?>=help, <n>=set current to message n, </>=search pattern", true);
    row(reader.screen.lines - 6,
        "<a>lias, <C>opy, <c>hange folder, <d>elete, <e>dit, <f>orward, <g>roup reply, <m>ail,",
        true);
    row(reader.screen.lines - 5,
        "<n>ext, <o>ptions, <p>rint, <q>uit, <r>eply, <s>ave, <t>ag, <u>ndelete, e<x>it", true);
  }
  reader.screen.write_colour(ColourRole::normal);
}

void show_index_screen(Reader& reader) {
  reader.screen.clear_screen();
  set_index_title(reader);
  // Pages count from 0, so -1 matches none of them.
  reader.folder.last_header_page = -1;
  reader.front_end().repaint_index();
  if (menu_on(reader)) show_menu(reader);
}

int visible_number(const Reader& reader, int n) {
  const FolderState& f = reader.folder;
  if (f.selected <= 0) return n;
  int count = 0;
  // With messages 2, 5 and 7 VISIBLE, n = 5 gives 2, and so does the hidden message 6. In an empty
  // folder last is 0 and so is the result.
  int last = std::min(std::max(n, 1), f.message_count);
  for (int i = 1; i <= last; ++i)
    if (f.message(i)->status & VISIBLE) ++count;
  return count;
}

int message_of_visible(const Reader& reader, int k) {
  const FolderState& f = reader.folder;
  int count = 0;
  for (int i = 1; i <= f.message_count; ++i)
    if ((f.message(i)->status & VISIBLE) && ++count == k) return i - 1;
  // This is no valid index, so callers must test for it before using the result. With 2, 5 and 7
  // VISIBLE, k = 2 returns index 4 and k = 4 ends here.
  return f.message_count + 1;
}

namespace {
bool in_limit(const Reader& reader, int index) {
  const FolderState& f = reader.folder;
  // Messages hidden in a thread are passed over even when no limit is active.
  if (hidden_in_thread(reader, index)) return false;
  return f.selected <= 0 || (f.headers[size_t(index)]->status & VISIBLE) != 0;
}
}  // namespace

int next_message(const Reader& reader, int from, bool skip_deleted) {
  const FolderState& f = reader.folder;
  // A from of -1 starts at the first message.
  for (int i = from + 1; i < f.message_count; ++i) {
    if (!in_limit(reader, i)) continue;
    if (skip_deleted && (f.headers[size_t(i)]->status & DELETED)) continue;
    return i;
  }
  return -1;
}

int previous_message(const Reader& reader, int from, bool skip_deleted) {
  const FolderState& f = reader.folder;
  // A from of message_count or more starts at the last message; the min keeps the index inside
  // headers.
  for (int i = std::min(from, f.message_count) - 1; i >= 0; --i) {
    if (!in_limit(reader, i)) continue;
    if (skip_deleted && (f.headers[size_t(i)]->status & DELETED)) continue;
    return i;
  }
  return -1;
}

bool fix_header_page(Reader& reader) {
  FolderState& f = reader.folder;
  int last_page = reader.headers_per_page > 0 ? (f.message_count - 1) / reader.headers_per_page : 0;
  // 45 messages at 20 a page give last page 44 / 20 = 2. An empty folder with one row a page gives
  // -1, and std::clamp must not get an upper bound below its lower one.
  int page = std::clamp(f.header_page, 0, std::max(last_page, 0));
  bool changed = page != f.header_page;
  f.header_page = page;
  return changed;
}

bool message_on_page(const Reader& reader, int n) {
  int v = visible_number(reader, n);
  int first = reader.folder.header_page * reader.headers_per_page;
  return first <= v && v < first + reader.headers_per_page;
}

int page_of_message(Reader& reader, int n) {
  FolderState& f = reader.folder;
  int v = visible_number(reader, n);
  if (f.selected > 0 && v > f.selected) return 1;
  // Page p holds visible numbers p * size + 1 to (p + 1) * size: with 20 a page, page 1 holds 21
  // to 40, and 41 moves to page (41 - 1) / 20 = 2.
  if (f.header_page * reader.headers_per_page + 1 <= v &&
      v <= (f.header_page + 1) * reader.headers_per_page)
    return 1;
  // Without rows there is no page to move to, and the division below would be by zero.
  if (reader.headers_per_page <= 0) return 1;
  f.header_page = (v - 1) / reader.headers_per_page;
  return 2;
}

}  // namespace orv
