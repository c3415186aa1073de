#include "reader/ops/pattern.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fs/dos_fs.h"
#include "platform/text/utf8.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/reader_state.h"
#include "reader/ops/case_blind_match.h"
#include "reader/ops/message_lines.h"
#include "reader/ops/text_search.h"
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

bool inside_limit(const MessageHeader& m) {
  return folder_state.selected == 0 || (m.status & VISIBLE);
}

bool sender_or_subject_contains(const MessageHeader& m, const CaseBlindMatcher& matches) {
  return matches(m.from()) || matches(m.subject());
}

// The first message from `first` on, going round to the top after the last and stopping
// before `first` again, for which `found` is true; 0 when there is none. `wrapped_r` tells
// whether the search went round.
template <typename Found>
int search_round(int first, int count, Found found, bool& wrapped_r) {
  wrapped_r = false;
  for (int k = 0; k < count; ++k) {
    int i = (first - 1 + k) % count + 1;
    if (found(i)) {
      wrapped_r = i < first;
      return i;
    }
  }
  return 0;
}

constexpr const char* wrapped_note = "Search wrapped to top.";

void keep(std::string& slot, const std::string& value) { slot = value.substr(0, pattern_limit); }

}  // namespace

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
  CaseBlindMatcher matches(pattern);
  int count = 0;
  bool current_changed = false;
  for (int i = 1; i <= f.message_count; ++i) {
    MessageHeader* m = f.message(i);
    if (!inside_limit(*m) || !sender_or_subject_contains(*m, matches)) continue;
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
    return search_text(pattern);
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
  CaseBlindMatcher matches(pattern);
  // From the message after the current one, round to the current one itself.
  bool wrapped = false;
  int found = search_round(
      f.current + 1 > f.message_count ? 1 : f.current + 1, f.message_count,
      [&](int i) {
        const MessageHeader& m = *f.message(i);
        return inside_limit(m) && sender_or_subject_contains(m, matches);
      },
      wrapped);
  if (found == 0) return false;
  if (found <= f.current) wrapped = true;
  f.current = found;
  if (wrapped) set_error(wrapped_note);
  return true;
}

bool search_text(std::string_view pattern) {
  FolderState& f = folder_state;
  set_error("Searching folder for pattern...");
  if (!f.mail_file || f.message_count == 0) return false;
  // From the current message (itself included) to the last, then round from the top.
  int first = std::max(f.current, 1);
  TextSearchOutcome outcome = find_in_text(f, CaseBlindMatcher(pattern), first);
  if (outcome.failed != 0) {
    const MessageHeader& m = *f.message(outcome.failed);
    show_error("ORV [match] failed looking %ld bytes into file (%s).", long(m.offset),
               platform::errno_description(EINVAL).c_str());
    return true;
  }
  if (outcome.found == 0) return false;
  f.current = outcome.found;
  if (outcome.found < first)
    set_error(wrapped_note);
  else
    clear_error();
  return true;
}

}  // namespace orv
