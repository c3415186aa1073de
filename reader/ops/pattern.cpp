/*
 * Looks for a pattern in the sender and subject of messages, either to set or clear a status bit
 * on the matches or to move to the next match. mark_by_pattern walks the folder once from the top,
 * while search_pattern starts after the current message and goes round, or hands over to
 * search_text when the first key is '/'. They share reader.folder, whose messages are numbered
 * from 1, so 0 can stand for "none found". The reader keeps separate last patterns for marking,
 * header search and text search.
 */
#include "reader/ops/pattern.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fs/dos_fs.h"
#include "platform/text/utf8.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/reader.h"
#include "reader/ops/case_blind_match.h"
#include "reader/ops/message_lines.h"
#include "reader/ops/text_search.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

constexpr size_t pattern_limit = 256;

// With `selected` at 0 no limit is in force and every message counts as inside; otherwise the
// VISIBLE bit decides.
bool inside_limit(const FolderState& folder, const MessageHeader& m) {
  return folder.selected == 0 || (m.status & VISIBLE);
}

bool sender_or_subject_contains(const MessageHeader& m, const CaseBlindMatcher& matches) {
  return matches(m.from()) || matches(m.subject());
}

// The first message from `first` on, going round to the top after the last and stopping
// before `first` again, for which `found` is true; 0 when there is none. `wrapped_r` tells
// whether the search went round.
template <typename Found>
int search_round(int first, int count, Found found, bool& wrapped_r) {
  // With `first` 4 and `count` 5 the order is 4, 5, 1, 2, 3, and a hit at 2 counts as wrapped
  // since 2 is below 4. A count of 0 never enters the loop, so the remainder is never taken by
  // zero.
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

// Only the remembered copy is cut; the caller goes on matching with the full pattern.
void keep(std::string& slot, const std::string& value) { slot = value.substr(0, pattern_limit); }

// Before tagging by pattern: the tags already set are removed unless the user says no.
void offer_to_untag(Reader& reader) {
  // Tags are counted first so that nothing is asked when there are none. The count and the removal
  // cover the whole folder, also messages outside the limit, and any key but 'n' or 'N' removes
  // the tags.
  FolderState& f = reader.folder;
  int tagged = 0;
  for (int i = 1; i <= f.message_count; ++i)
    if (f.message(i)->status & TAGGED) ++tagged;
  if (tagged == 0) return;
  reader.screen.put_line(
      reader.screen.lines - 2, 0,
      tagged > 1 ? "Some messages are already tagged." : "A message is already tagged.");
  reader.screen.write_at_cursor(" Remove tag%s? y%c", tagged == 1 ? "" : "s", '\b');
  int key = reader.screen.read_key();
  if (key == 'n' || key == 'N') {
    reader.screen.write_at_cursor("No.");
    return;
  }
  reader.screen.write_at_cursor("Yes.");
  for (int i = 1; i <= f.message_count; ++i) {
    MessageHeader* m = f.message(i);
    if (m->status & TAGGED) {
      m->status &= uint16_t(~TAGGED);
      reader.front_end().redraw_index_line(i);
    }
  }
}

}  // namespace

// An action other than TAGGED and DELETED undeletes. The result tells whether the current message
// was among the matches; it is false when no pattern was given.
bool mark_by_pattern(Reader& reader, int action) {
  FolderState& f = reader.folder;
  const char* verb = action == TAGGED ? "Tag" : action == DELETED ? "Delete" : "Undelete";
  reader.screen.put_line_fmt(reader.screen.lines - 3, 9, "%s messages that match pattern...", verb);
  if (action == TAGGED) offer_to_untag(reader);
  reader.screen.put_line(reader.screen.lines - 2, 0, "Enter pattern: ");
  reader.screen.clear_to_eol();
  std::string pattern = reader.last_mark_pattern;
  // End of input leaves the last pattern in place: it abandons, it does not repeat it.
  if (reader.screen.line_input(pattern, reader.screen.lines - 2, 15, false, false) != 0)
    pattern.clear();
  if (pattern.empty()) {
    reader.screen.move_cursor(reader.screen.lines - 2, 0);
    reader.screen.clear_to_eol();
    return false;
  }
  keep(reader.last_mark_pattern, pattern);
  CaseBlindMatcher matches(pattern);
  int count = 0;
  bool current_changed = false;
  for (int i = 1; i <= f.message_count; ++i) {
    MessageHeader* m = f.message(i);
    if (!inside_limit(f, *m) || !sender_or_subject_contains(*m, matches)) continue;
    if (action == TAGGED) {
      m->status |= TAGGED;
    } else if (action == DELETED) {
      m->status |= DELETED;
    } else {
      m->status &= uint16_t(~DELETED);
    }
    reader.front_end().redraw_index_line(i);
    // Counts matches, including messages whose status already was what the action asks for.
    ++count;
    if (i == f.current) current_changed = true;
  }
  reader.screen.move_cursor(reader.screen.lines - 2, 0);
  reader.screen.clear_to_eol();
  const char* done = action == TAGGED    ? "Tagged"
                     : action == DELETED ? "Marked for deletion"
                                         : "Undeleted";
  const char* none = action == TAGGED    ? "tagged"
                     : action == DELETED ? "marked for deletion"
                                         : "undeleted";
  if (count > 0) {
    reader.screen.show_error("%s %d messsage%s.", done, count, count == 1 ? "" : "s");
  } else {
    reader.screen.show_error("No matches. No messages %s.", none);
  }
  return current_changed;
}

bool search_pattern(Reader& reader) {
  FolderState& f = reader.folder;
  reader.screen.put_line(reader.screen.lines - 3, 40, "/ = Match anywhere in messages.");
  reader.screen.put_line(reader.screen.lines - 1, 0, "Match pattern:");
  reader.screen.clear_to_eol();
  // The first key decides: '/' turns this into the whole-text search.
  reader.screen.put_line(reader.screen.lines - 1, 16, reader.last_header_pattern);
  reader.screen.clear_to_eol();
  reader.screen.move_cursor(reader.screen.lines - 1, 16);
  // Read by itself, before the line editor, so that '/' can switch to the text search and Enter
  // can repeat the pattern shown.
  int key = reader.screen.read_key();
  std::string pattern;
  if (key == '/') {
    reader.screen.put_line(reader.screen.lines - 1, 0, "Match pattern (in entire folder):");
    reader.screen.clear_to_eol();
    pattern = reader.last_text_pattern;
    if (reader.screen.line_input(pattern, reader.screen.lines - 1, 34, false, false) != 0)
      return false;
    if (pattern.empty()) return true;
    keep(reader.last_text_pattern, pattern);
    return search_text(reader, pattern);
  }
  if (key == '\n' || key == '\r') {
    pattern = reader.last_header_pattern;
  } else if (key == 0 || key == -1 || key == ctrl('D') || key == escape_key || key == ctrl('C')) {
    return false;
  } else {
    // Any other key starts a new answer, taken through the line editor from there.
    pattern.clear();
    reader.screen.move_cursor(reader.screen.lines - 1, 16);
    reader.screen.clear_to_eol();
    if (key == reader.screen.state.erase_char || key == reader.screen.state.kill_char) {
      if (reader.screen.line_input(pattern, reader.screen.lines - 1, 16, true, false) != 0)
        pattern.clear();
    } else {
      // The key has already been read, so it is put in the buffer as the first character of the
      // answer.
      pattern.assign(1, char(key));
      if (reader.screen.line_input(pattern, reader.screen.lines - 1, 16, true, false) != 0)
        pattern.clear();
    }
  }
  if (pattern.empty()) return false;
  keep(reader.last_header_pattern, pattern);
  CaseBlindMatcher matches(pattern);
  // From the message after the current one, round to the current one itself.
  bool wrapped = false;
  int found = search_round(
      f.current + 1 > f.message_count ? 1 : f.current + 1, f.message_count,
      [&](int i) {
        const MessageHeader& m = *f.message(i);
        return inside_limit(f, m) && sender_or_subject_contains(m, matches);
      },
      wrapped);
  if (found == 0) return false;
  // search_round measures wrapping from its own start, which is 1 when the last message is
  // current. With 5 of 5 current and a hit at 2 it reports no wrap, yet the search did go back to
  // the top, and this test catches it.
  if (found <= f.current) wrapped = true;
  f.current = found;
  if (wrapped) reader.screen.set_error(wrapped_note);
  return true;
}

bool search_text(Reader& reader, std::string_view pattern) {
  FolderState& f = reader.folder;
  reader.screen.set_error("Searching folder for pattern...");
  if (!f.mail_file || f.message_count == 0) return false;
  // From the current message (itself included) to the last, then round from the top.
  int first = std::max(f.current, 1);
  // `current` may be 0, so the start is raised to 1, the first valid message number.
  TextSearchOutcome outcome = find_in_text(f, CaseBlindMatcher(pattern), first);
  // A failure is tested before the result: `failed` is the number of the message that couldn't be
  // read, and the current message stays where it is.
  if (outcome.failed != 0) {
    const MessageHeader& m = *f.message(outcome.failed);
    reader.screen.show_error("ORV [match] failed looking %ld bytes into file (%s).", long(m.offset),
                             platform::errno_description(EINVAL).c_str());
    return true;
  }
  if (outcome.found == 0) return false;
  f.current = outcome.found;
  // The search begins at the current message itself, so a hit equal to `first` is no wrap. Without
  // a wrap the "Searching" text set above has to be cleared.
  if (outcome.found < first)
    reader.screen.set_error(wrapped_note);
  else
    reader.screen.clear_error();
  return true;
}

}  // namespace orv
