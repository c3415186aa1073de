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
#include "reader/ops/message_lines.h"
#include "reader/ops/shown_text.h"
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

// The lower case of the letters of the Latin, Greek and Cyrillic alphabets, which is what a
// pattern typed by a European user needs; other characters stay as they are.
char32_t lower_letter(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

std::string folded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += lower_char(char(c));
      ++i;
      continue;
    }
    platform::text::DecodedChar d = platform::text::decode_at(s, i);
    if (d.valid)
      platform::text::append_utf8(out, lower_letter(d.code));
    else
      out.append(s.substr(i, size_t(d.length)));
    i += size_t(d.length);
  }
  return out;
}

bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A case-blind pattern: an ASCII one is looked for as it is (quickly), one with other letters
// in the folded text, and only in lines that hold its longest ASCII piece (ASCII letters fold
// to ASCII letters only) and some other byte.
class Matcher {
 public:
  explicit Matcher(std::string_view pattern)
      : ascii_(is_ascii(pattern)), pattern_(ascii_ ? lowered(pattern) : folded(pattern)) {
    if (ascii_) return;
    for (size_t i = 0; i < pattern_.size();) {
      size_t end = i;
      while (end < pattern_.size() && static_cast<unsigned char>(pattern_[end]) < 0x80) ++end;
      if (end - i > ascii_piece_.size()) ascii_piece_ = pattern_.substr(i, end - i);
      i = end + 1;
    }
  }
  bool ascii() const { return ascii_; }
  bool operator()(std::string_view text) const {
    if (ascii_) return contains_lowered(text, pattern_);
    if (is_ascii(text)) return false;
    if (!ascii_piece_.empty() && !contains_lowered(text, ascii_piece_)) return false;
    return contains_lowered(folded(text), pattern_);
  }

 private:
  bool ascii_;
  std::string pattern_;
  std::string ascii_piece_;
};

bool inside_limit(const MessageHeader& m) {
  return folder_state.selected == 0 || (m.status & VISIBLE);
}

bool sender_or_subject_contains(const MessageHeader& m, const Matcher& matches) {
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
  Matcher matches(pattern);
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
  } else if (key == 0 || key == -1 || key == ctrl('D')) {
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
  Matcher matches(pattern);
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
  Matcher matches(pattern);
  bool failed = false;
  std::vector<std::string> shown;
  auto message_matches = [&](int i) {
    if (failed) return false;
    const MessageHeader& m = *f.message(i);
    // What the pager shows: decoded header words, and bodies decoded.
    ShownText text(matches.ascii());
    bool found = false;
    auto look = [&] {
      for (const std::string& line : shown)
        if (matches(line)) return true;
      return false;
    };
    bool positioned =
        read_message_lines(*f.mail_file, m.offset, m.lines, [&](std::string_view line) {
          shown.clear();
          found = text.line(line, shown) ? matches(line) : look();
          return !found;
        });
    if (!positioned) {
      int err = errno;
      show_error("ORV [match] failed looking %ld bytes into file (%s).", long(m.offset),
                 platform::errno_description(err).c_str());
      failed = true;
      return false;
    }
    if (!found) {
      shown.clear();
      text.finish(shown);
      found = look();
    }
    return found;
  };
  // From the current message (itself included) to the last, then round from the top.
  bool wrapped = false;
  int found = search_round(std::max(f.current, 1), f.message_count, message_matches, wrapped);
  if (failed) return true;
  if (found == 0) return false;
  f.current = found;
  if (wrapped)
    set_error(wrapped_note);
  else
    clear_error();
  return true;
}

}  // namespace orv
