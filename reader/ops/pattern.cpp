#include "reader/ops/pattern.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fs/dos_fs.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/reader_state.h"
#include "reader/ops/message_lines.h"
#include "reader/screen/keys.h"
#include "reader/screen/line_input.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"

namespace orv {

namespace {

constexpr size_t pattern_limit = 256;

std::string last_header_pattern;
std::string last_text_pattern;
std::string last_mark_pattern;

char lower_char(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_char(c);
  return out;
}

// `p` is lower case and not empty. The first character is looked for with memchr in both
// cases, which keeps the whole-text search near the speed of reading the folder.
bool contains_lowered(std::string_view text, std::string_view p) {
  if (p.empty() || p.size() > text.size()) return false;
  char lo = p[0];
  char up = lo >= 'a' && lo <= 'z' ? char(lo - 'a' + 'A') : lo;
  const char* base = text.data();
  size_t last = text.size() - p.size();
  size_t i = 0;
  while (i <= last) {
    const char* a = static_cast<const char*>(std::memchr(base + i, lo, last - i + 1));
    const char* b =
        up == lo ? nullptr : static_cast<const char*>(std::memchr(base + i, up, last - i + 1));
    const char* hit = a && b ? std::min(a, b) : a ? a : b;
    if (hit == nullptr) return false;
    size_t at = size_t(hit - base);
    size_t j = 1;
    while (j < p.size() && lower_char(base[at + j]) == p[j]) ++j;
    if (j == p.size()) return true;
    i = at + 1;
  }
  return false;
}

bool inside_limit(const MessageHeader& m) {
  return folder_state.selected == 0 || (m.status & VISIBLE);
}

// `pattern` is already lower case.
bool sender_or_subject_contains(const MessageHeader& m, std::string_view pattern) {
  return contains_lowered(m.from(), pattern) || contains_lowered(m.subject(), pattern);
}

void keep(std::string& slot, const std::string& value) { slot = value.substr(0, pattern_limit); }

}  // namespace

bool contains_ignoring_case(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return false;
  return contains_lowered(text, lowered(pattern));
}

bool mark_by_pattern(int action) {
  FolderState& f = folder_state;
  const char* verb = action == TAGGED ? "Tag" : action == DELETED ? "Delete" : "Undelete";
  put_line_fmt(LINES - 3, 9, "%s messages that match pattern...", verb);
  if (action == TAGGED) {
    int tagged = 0;
    for (int i = 1; i <= f.message_count; ++i)
      if (f.message(i)->status & TAGGED) ++tagged;
    if (tagged > 0) {
      put_line(LINES - 2, 0,
               tagged > 1 ? "Some messages are already tagged." : "A message is already tagged.");
      write_at_cursor(" Remove tag%s? y%c", tagged == 1 ? "" : "s", '\b');
      int key = read_key();
      if (key == 'n' || key == 'N') {
        write_at_cursor("No.");
      } else {
        write_at_cursor("Yes.");
        for (int i = 1; i <= f.message_count; ++i) {
          MessageHeader* m = f.message(i);
          if (m->status & TAGGED) {
            m->status &= uint16_t(~TAGGED);
            front_end().redraw_index_line(i);
          }
        }
      }
    }
  }
  put_line(LINES - 2, 0, "Enter pattern: ");
  clear_to_eol();
  std::string pattern = last_mark_pattern;
  // End of input leaves the last pattern in place: it abandons, it does not repeat it.
  if (line_input(pattern, LINES - 2, 15, false, false) != 0) pattern.clear();
  if (pattern.empty()) {
    move_cursor(LINES - 2, 0);
    clear_to_eol();
    return false;
  }
  keep(last_mark_pattern, pattern);
  pattern = lowered(pattern);
  int count = 0;
  bool current_changed = false;
  for (int i = 1; i <= f.message_count; ++i) {
    MessageHeader* m = f.message(i);
    if (!inside_limit(*m) || !sender_or_subject_contains(*m, pattern)) continue;
    if (action == TAGGED) {
      m->status |= TAGGED;
    } else if (action == DELETED) {
      m->status |= DELETED;
    } else {
      m->status &= uint16_t(~DELETED);
    }
    front_end().redraw_index_line(i);
    ++count;
    if (i == f.current) current_changed = true;
  }
  move_cursor(LINES - 2, 0);
  clear_to_eol();
  const char* done = action == TAGGED    ? "Tagged"
                     : action == DELETED ? "Marked for deletion"
                                         : "Undeleted";
  const char* none = action == TAGGED    ? "tagged"
                     : action == DELETED ? "marked for deletion"
                                         : "undeleted";
  if (count > 0) {
    show_error("%s %d messsage%s.", done, count, count == 1 ? "" : "s");
  } else {
    show_error("No matches. No messages %s.", none);
  }
  return current_changed;
}

bool search_pattern() {
  FolderState& f = folder_state;
  put_line(LINES - 3, 40, "/ = Match anywhere in messages.");
  put_line(LINES - 1, 0, "Match pattern:");
  clear_to_eol();
  // The first key decides: '/' turns this into the whole-text search.
  put_line(LINES - 1, 16, last_header_pattern);
  clear_to_eol();
  move_cursor(LINES - 1, 16);
  int key = read_key();
  std::string pattern;
  if (key == '/') {
    put_line(LINES - 1, 0, "Match pattern (in entire folder):");
    clear_to_eol();
    pattern = last_text_pattern;
    if (line_input(pattern, LINES - 1, 34, false, false) != 0) return false;
    if (pattern.empty()) return true;
    keep(last_text_pattern, pattern);
    return search_text(lowered(pattern));
  }
  if (key == '\n' || key == '\r') {
    pattern = last_header_pattern;
  } else if (key == 0 || key == -1 || key == ctrl('D') || key == escape_key || key == ctrl('C')) {
    return false;
  } else {
    // Any other key starts a new answer, taken through the line editor from there.
    pattern.clear();
    move_cursor(LINES - 1, 16);
    clear_to_eol();
    if (key == screen_state.erase_char || key == screen_state.kill_char) {
      if (line_input(pattern, LINES - 1, 16, true, false) != 0) pattern.clear();
    } else {
      pattern.assign(1, char(key));
      if (line_input(pattern, LINES - 1, 16, true, false) != 0) pattern.clear();
    }
  }
  if (pattern.empty()) return false;
  keep(last_header_pattern, pattern);
  pattern = lowered(pattern);
  for (int i = f.current + 1; i <= f.message_count; ++i) {
    const MessageHeader& m = *f.message(i);
    if (inside_limit(m) && sender_or_subject_contains(m, pattern)) {
      f.current = i;
      return true;
    }
  }
  return false;
}

bool search_text(std::string_view pattern) {
  FolderState& f = folder_state;
  set_error("Searching folder for pattern...");
  if (!f.mail_file) return false;
  std::string p = lowered(pattern);
  for (int i = std::max(f.current, 1); i <= f.message_count; ++i) {
    const MessageHeader& m = *f.message(i);
    bool found = false;
    bool positioned =
        read_message_lines(*f.mail_file, m.offset, m.lines, [&](std::string_view line) {
          found = contains_lowered(line, p);
          return !found;
        });
    if (!positioned) {
      int err = errno;
      show_error("ORV [match] failed looking %ld bytes into file (%s).", long(m.offset),
                 platform::errno_description(err).c_str());
      return true;
    }
    if (found) {
      f.current = i;
      clear_error();
      return true;
    }
  }
  return false;
}

}  // namespace orv
