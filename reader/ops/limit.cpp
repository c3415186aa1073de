/*
 * Limits the folder display to messages whose subject, sender or recipient contains a pattern. The
 * prompt loop splits the answer into a criterion and a pattern, and a selection pass then records
 * the result in two places that must agree: the VISIBLE bit of each message and the folder's count
 * of selected messages. A count of 0 means that no limit is in force, whatever the bits say.
 * Afterwards the current message is moved if the limit has hidden it.
 */
#include "reader/ops/limit.h"

#include <string>

#include "reader/core/folder_state.h"
#include "reader/core/reader.h"
#include "reader/ops/case_blind_match.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string_view field_of(const MessageHeader& m, LimitField field) {
  switch (field) {
    case LimitField::subject:
      return m.subject();
    case LimitField::from:
      return m.from();
    case LimitField::to:
      return m.to();
  }
  return {};
}

// The first word of `answer` and the rest, both lower-cased, leading white space skipped.
void split_answer(const std::string& answer, std::string& word_r, std::string& rest_r) {
  // "  From Bob Lee" gives the word "from" and the rest "bob lee"; a word alone leaves the rest
  // empty, and blanks at the end of the rest stay.
  std::string s = lowered(answer);
  size_t start = s.find_first_not_of(" \t");
  if (start == std::string::npos) {
    word_r.clear();
    rest_r.clear();
    return;
  }
  size_t end = s.find_first_of(" \t", start);
  word_r = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t rest = end == std::string::npos ? std::string::npos : s.find_first_not_of(" \t", end);
  rest_r = rest == std::string::npos ? std::string() : s.substr(rest);
}

// Messages are numbered from 1, so 0 can stand for none visible.
int first_visible(const FolderState& folder) {
  for (int i = 1; i <= folder.message_count; ++i)
    if (folder.message(i)->status & VISIBLE) return i;
  return 0;
}

}  // namespace

int select_messages(FolderState& folder, LimitField field, std::string_view pattern, bool adding) {
  int count = 0;
  for (int i = 1; i <= folder.message_count; ++i) {
    MessageHeader* m = folder.message(i);
    // When adding, the old VISIBLE bit is read before it is rewritten below, so each pass can only
    // narrow the selection: 10 visible messages of which 3 match leave 3.
    bool inside =
        contains_ignoring_case(field_of(*m, field), pattern) && (!adding || (m->status & VISIBLE));
    if (inside) {
      m->status |= VISIBLE;
      ++count;
    } else {
      m->status &= uint16_t(~VISIBLE);
    }
  }
  return count;
}

bool limit_messages(Reader& reader) {
  FolderState& f = reader.folder;
  // Kept because a "no" below clears the count before the new criterion is known.
  int old = f.selected;
  if (f.selected != 0) {
    reader.screen.put_line_fmt(reader.screen.lines - 2, 0,
                               "Already have selection criteria - add more? (y/n) n%c", '\b');
    int key = reader.screen.read_key();
    if (key == 'y' || key == 'Y') {
      reader.screen.write_at_cursor("Yes.");
      reader.screen.put_line(reader.screen.lines - 3, reader.screen.columns - 30,
                             "Adding criteria...");
    } else {
      reader.screen.write_at_cursor("No.");
      f.selected = 0;
      reader.screen.put_line(reader.screen.lines - 3, reader.screen.columns - 30,
                             "Change criteria...");
    }
  }
  bool removed = false;
  for (;;) {
    reader.screen.put_line(reader.screen.lines - 2, 0, "Enter criteria or '?' for help: ");
    reader.screen.clear_to_eol();
    std::string answer;
    if (reader.screen.line_input(answer, reader.screen.lines - 2, 32, false, false) != 0)
      answer.clear();
    reader.screen.clear_error();
    if (answer.empty()) {
      // No VISIBLE bit has been touched yet, so putting the count back restores the earlier limit
      // in full.
      f.selected = old;
      return false;
    }
    std::string word, rest;
    split_answer(answer, word, rest);
    if (word == "?") {
      reader.screen.set_error(old != 0 ? "Enter: {\"subject\",\"to\",\"from\"} [pattern] OR \"all\""
                                       : "Enter: {\"subject\",\"to\",\"from\"} [pattern]");
      continue;
    }
    if (word == "all") {
      // The bits may stay as they are: the next selection starts with a count of 0 and so ignores
      // them.
      f.selected = 0;
      removed = true;
      break;
    }
    if (word == "subj" || word == "subject") {
      f.selected = select_messages(f, LimitField::subject, rest, f.selected != 0);
      break;
    }
    if (word == "from") {
      f.selected = select_messages(f, LimitField::from, rest, f.selected != 0);
      break;
    }
    if (word == "to") {
      f.selected = select_messages(f, LimitField::to, rest, f.selected != 0);
      break;
    }
    reader.screen.show_error("\"%s\" not a valid criterion.", word.c_str());
  }
  if (removed && old != 0) {
    reader.screen.set_error("Returned to unlimited display.");
  } else if (f.selected != 0) {
    reader.screen.show_error("%d message%s selected.", f.selected, f.selected == 1 ? "" : "s");
  } else {
    reader.screen.set_error("No messages selected.");
  }
  // With no limit before or after, the caller is told that nothing changed; a limit that ended
  // with no match still returns true.
  if (old == 0 && f.selected == 0) return false;
  if (f.selected != 0) {
    MessageHeader* cur = f.message(f.current);
    // A nonzero count means at least one message is visible, so this cannot yield 0.
    if (cur == nullptr || !(cur->status & VISIBLE)) f.current = first_visible(f);
  }
  return true;
}

}  // namespace orv
