/*
 * Works out the addresses and subject for a reply, group reply or forward of the current message
 * and opens the composer with them. For a group reply, collect_recipients reads the To and Cc
 * lines from the mail file, drops the user's own names, routes each address along the path of the
 * return address and adds it to the list without duplicates. Two loop-cutting steps, add_to_list
 * for '!' hops and simplify_route_parts for '%' and '@' pieces, keep such paths short. Folder
 * messages are numbered from 1, while return_address and collect_recipients take an index from 0.
 */
#include "reader/compose/returnadd.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "reader/compose/aliasdb.h"
#include "reader/compose/compose.h"
#include "reader/compose/forms.h"
#include "reader/ops/address_words.h"
#include "reader/ops/copy_message.h"
#include "reader/ops/message_lines.h"
#include "reader/ops/return_address.h"

namespace orv {

namespace {

// Longer lines are cut here before their addresses are looked at.
constexpr size_t joined_line_limit = 255;  // of a header line read
// Applies separately to the '!' hops of an address and to the '%' and '@' pieces of its last hop.
constexpr size_t max_hops = 34;

bool starts_with_any(std::string_view line, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view p : prefixes)
    if (line.starts_with(p)) return true;
  return false;
}

// The next address of a To: or Cc: text from `position`; false when none is left.
bool next_header_address(std::string_view text, size_t& position, std::string& address_r,
                         std::string& comment_r) {
  while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;
  // Works on the text up to the next comma and moves `position` past what it used, so repeated
  // calls walk the whole list.
  size_t comma = text.find(',', position);
  size_t end = comma == std::string_view::npos ? text.size() : comma;
  std::string item = trim_white(text.substr(position, end - position));
  if (item.empty()) return false;
  comment_r.clear();
  // "joe@x (Joe Doe)" gives the address "joe@x" and the comment "(Joe Doe)", parentheses included.
  if (item.back() == ')' && item.find('(') != std::string::npos) {
    size_t open = item.find('(');
    address_r = trim_white(item.substr(0, open));
    comment_r = item.substr(open);
    position = comma == std::string_view::npos ? text.size() : comma + 1;
  } else if (item.back() == '>' && item.find('<') != std::string::npos) {
    // "Joe <joe@x>" has 11 characters with '<' at 4, so 11 - 4 - 2 = 5 characters are taken:
    // "joe@x". The name becomes "(Joe)", the same shape as in the other form.
    size_t open = item.rfind('<');
    comment_r = "(" + trim_white(item.substr(0, open)) + ")";
    address_r = item.substr(open + 1, item.size() - open - 2);
    position = comma == std::string_view::npos ? text.size() : comma + 1;
  } else {
    // Bare words are returned one at a time. When more words follow in the item, `position` stops
    // just after this one, so the next call finds the next word.
    size_t blank = item.find_first_of(" \t");
    address_r = item.substr(0, blank);
    if (blank == std::string::npos)
      position = comma == std::string_view::npos ? text.size() : comma + 1;
    else
      position = text.find(address_r, position) + address_r.size();
  }
  return true;
}

// Splits at '%' and '@' and, when a piece turns up again, goes back to its first place, dropping
// the detour between. "joe%a%b%a@c" becomes "joe%a@c". The last piece is always joined with '@',
// the middle ones with '%'. Returns 1 with the error set and `part` unchanged when the pieces
// exceed max_hops.
int simplify_route_parts(TextScreen& screen, std::string& part) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Runs one step past the end so that the last piece is stored too; `parts` therefore has at
  // least one entry for front() below.
  for (size_t i = 0; i <= part.size(); ++i) {
    if (i == part.size() || part[i] == '%' || part[i] == '@') {
      std::string piece = part.substr(start, i - start);
      bool cut = false;
      for (size_t k = 0; k < parts.size(); ++k)
        if (parts[k] == piece) {
          // Keeps the earlier occurrence and drops everything after it; the repeated piece is not
          // added again.
          parts.resize(k + 1);
          cut = true;
          break;
        }
      if (!cut) {
        if (parts.size() >= max_hops) {
          screen.set_error("Can't build return address - hit MAX_HOPS limit!");
          return 1;
        }
        parts.push_back(piece);
      }
      start = i + 1;
    }
  }
  std::string out = parts.front();
  for (size_t k = 1; k + 1 < parts.size(); ++k) out += "%" + parts[k];
  if (parts.size() > 1) out += "@" + parts.back();
  part = out;
  return 0;
}

// Fits a long recipient text into about `n` characters; the text must be longer than that. If the
// first word is shorter than `n`, the start is shown: 38 characters and dots for 40. Otherwise the
// end of the first word is shown, its last 36 characters after the dots, since a long path names
// its user at the end.
std::string shortened(const std::string& text, size_t n) {
  size_t first_word = text.find(' ');
  if (first_word == std::string::npos) first_word = text.size();
  if (first_word < n) return text.substr(0, n - 2) + "...";
  size_t from = first_word > n - 4 ? first_word - (n - 4) : 0;
  return "..." + text.substr(from, first_word - from);
}

// Shows the expanded recipients in the right-hand 50 columns, three rows above the bottom one.
void show_to_line(Reader& reader, const std::string& expanded) {
  std::string text = expanded;
  bool names = false;
  if (reader.options.names) {
    size_t open = text.find('('), close = text.rfind(')');
    if (open != std::string::npos && close != std::string::npos && open < close) {
      std::string only;
      // Collects what stands in the outermost parentheses, separated by commas: "a@x (Ann), b@y
      // (Bob)" shows "Ann, Bob". Nested parentheses are kept as text.
      int depth = 0;
      for (char c : text) {
        if (c == '(') {
          if (depth++ == 0 && !only.empty()) only += ", ";
          if (depth == 1) continue;
        } else if (c == ')') {
          if (--depth == 0) continue;
        }
        if (depth > 0) only += c;
      }
      text = only.substr(0, 55);
      names = true;
    }
  }
  std::string line;
  size_t limit = names ? 50 : 45;
  if (text.size() <= limit)
    line = text.size() > 30 ? "To: " + text : "          To: " + text;
  else
    line = "To: (" + shortened(text, 40) + ")";
  TextScreen& screen = reader.screen;
  int row = screen.lines - 3, column = screen.columns - 50;
  screen.put_line(row, column, line);
  screen.clear_to_eol();
}

}  // namespace

// Turns a return address into a pattern where "%s" marks the place of the user, so other
// recipients can be reached by the same route. "a!b!joe" gives "a!b!%s" and "joe@d" gives "%s".
std::string route_format(std::string_view address) {
  size_t at = address.find('@'), percent = address.find('%');
  if (at != std::string_view::npos && percent != std::string_view::npos) {
    // With both '%' and '@' the user ends at the first of them, and the rest is kept as a suffix.
    // Its '%' signs are doubled to tell them from the mark: "a!joe%c@d" gives "a!%s%%c@d".
    size_t cut = std::min(at, percent);
    size_t bang = address.substr(0, cut).rfind('!');
    std::string format(address.substr(0, bang == std::string_view::npos ? 0 : bang + 1));
    format += "%s";
    for (char c : address.substr(cut)) {
      format += c;
      if (c == '%') format += '%';
    }
    return format;
  }
  size_t bang = address.rfind('!');
  return std::string(address.substr(0, bang == std::string_view::npos ? 0 : bang + 1)) + "%s";
}

// False for the return address, which the reply already goes to, and for the user's own name in
// its plain, '!' and '@' forms or any configured alternative.
bool should_include(const Reader& reader, std::string_view address,
                    std::string_view return_address) {
  const ReaderPaths& p = reader.paths;
  std::vector<std::string> own = {
      std::string(return_address),     p.user_name,
      p.host_name + "!" + p.user_name, p.host_full_name + "!" + p.user_name,
      p.user_name + "@" + p.host_name, p.user_name + "@" + p.host_full_name};
  for (const std::string& a : reader.options.alternatives) own.push_back(a);
  for (const std::string& o : own)
    if (!o.empty() && address_in_list(address, o)) return false;
  return true;
}

// Appends the address with loops in its path removed: "a!b!a!joe" is added as "a!joe". Returns 0
// when it was added, and 1 when the list already has it or the path has too many hops; the list is
// then unchanged.
int add_to_list(TextScreen& screen, std::string_view address, std::string& list_r) {
  if (address_in_list(list_r, address)) return 1;
  std::vector<std::string> hops;
  size_t start = 0;
  for (size_t i = 0; i <= address.size(); ++i) {
    if (i < address.size() && address[i] != '!') continue;
    std::string hop(address.substr(start, i - start));
    start = i + 1;
    bool cut = false;
    for (size_t k = 0; k < hops.size(); ++k)
      if (hops[k] == hop) {
        hops.resize(k + 1);
        cut = true;
        break;
      }
    if (cut) continue;
    if (hops.size() >= max_hops) {
      screen.set_error("Can't build return address. Hit MAX_HOPS limit!");
      return 1;
    }
    hops.push_back(hop);
  }
  // Only the last hop can hold the '%' and '@' part of a mixed address. The loop above runs at
  // least once without a cut, so back() is valid.
  if (hops.back().find('@') != std::string::npos) simplify_route_parts(screen, hops.back());
  std::string joined;
  for (const std::string& h : hops) joined += (joined.empty() ? "" : "!") + h;
  if (!list_r.empty()) list_r += ", ";
  list_r += joined;
  return 0;
}

// Gives an empty list when the message or the mail file is not there.
std::string collect_recipients(Reader& reader, int message_index, std::string_view return_address) {
  std::string list;
  std::string format = route_format(return_address);
  const FolderState& folder = reader.folder;
  const MessageHeader* m = folder.message(message_index + 1);
  if (!m || !folder.mail_file) return list;
  bool first = true, in_recipients = false;
  std::string text;
  auto take = [&](std::string_view t) {
    size_t position = 0;
    std::string address, comment;
    while (next_header_address(t, position, address, comment)) {
      if (!should_include(reader, address, return_address)) continue;
      std::string formatted = format;
      // route_format puts exactly one mark in, so the search finds it. The doubled '%' signs
      // become single only after the address is in place: "%s%%c@d" with "ann" ends as "ann%c@d".
      size_t mark = formatted.find("%s");
      formatted.replace(mark, 2, address);
      for (size_t k = 0; (k = formatted.find("%%", k)) != std::string::npos; ++k)
        formatted.erase(k, 1);
      add_to_list(reader.screen, formatted, list);
    }
  };
  read_message_lines(*folder.mail_file, m->offset, m->lines, [&](std::string_view raw) {
    std::string line(raw.substr(0, joined_line_limit));
    // The message may begin with its own "From " line, so such a line ends the reading only from
    // the second line on. An empty line ends the header.
    bool was_first = first;
    first = false;
    if (line.empty() || (!was_first && line.starts_with("From "))) return false;
    if (starts_with_any(line, {"To:", "Cc:", "CC:", "cc:"})) {
      take(std::string_view(line).substr(line.find(':') + 1));
      // Remembered so that the continuation lines of a To or Cc field are read as well, until
      // another field starts.
      in_recipients = true;
    } else if (in_recipients && (line[0] == ' ' || line[0] == '\t')) {
      take(line);
    } else {
      in_recipients = false;
    }
    return true;
  });
  return list;
}

// An existing "Re:" is not doubled, in the three spellings listed.
std::string reply_subject(std::string_view subject) {
  if (subject.empty()) return "Re: your mail";
  if (starts_with_any(subject, {"Re:", "RE:", "re:"})) return std::string(subject);
  return "Re: " + std::string(subject);
}

// Adds the mark once: "Hello" becomes "Hello (fwd)", and a subject that already ends so stays as
// it is.
std::string forward_subject(std::string_view subject) {
  if (subject.empty()) return "Forwarded mail...";
  if (subject.size() < 6 || !subject.ends_with("(fwd)")) return std::string(subject) + " (fwd)";
  return std::string(subject);
}

bool reply(Reader& reader) {
  const FolderState& f = reader.folder;
  const MessageHeader* m = f.message(f.current);
  if (!m) return false;
  ReturnAddress to = return_address(reader.screen, f, reader.paths, f.current - 1);
  // When the address was taken from the user's own recipients, the message is not answered but
  // followed up, so its subject stays unchanged.
  std::string subject = to.own_recipients ? std::string(m->subject()) : reply_subject(m->subject());
  // A form letter is answered by filling in its form rather than in the ordinary composer.
  if (m->status & FORM_LETTER) return form_reply(reader, to.address, subject);
  return send_message(reader, to.address, "", subject, true, true) !=
         ComposeResult::nothing_attempted;
}

bool group_reply(Reader& reader) {
  const FolderState& f = reader.folder;
  const MessageHeader* m = f.message(f.current);
  if (!m) return false;
  std::string to = return_address(reader.screen, f, reader.paths, f.current - 1).address;
  // The first word is the bare address, without the name that may follow it; it serves both as the
  // route and as a name to leave out of the copies.
  std::string own_address = to.substr(0, to.find(' '));
  std::string cc = collect_recipients(reader, f.current - 1, own_address);
  return send_message(reader, to, cc, reply_subject(m->subject()), true, true) !=
         ComposeResult::nothing_attempted;
}

// Starts with no recipients, so only the subject is filled in here.
bool forward(Reader& reader) {
  const FolderState& f = reader.folder;
  const MessageHeader* m = f.message(f.current);
  if (!m) return false;
  return send_message(reader, "", "", forward_subject(m->subject()), false, false,
                      ComposeKind::forward) != ComposeResult::nothing_attempted;
}

bool bounce(Reader& reader) {
  TextScreen& screen = reader.screen;
  const StartupFlags& flags = reader.startup_flags;
  std::string typed, expanded;
  // An address list given at startup is used without asking.
  if (flags.send_only > 0 && !flags.address_list.empty()) {
    typed = flags.address_list;
  } else {
    bool expert = reader.options.userlevel >= 2;
    screen.put_line(screen.lines - 2, 0, expert ? "To: " : "Send the message to: ");
    // The input column is the length of the prompt: 4 for "To: " and 21 for the long one.
    if (screen.line_input(typed, screen.lines - 2, expert ? 4 : 21, false, false) != 0)
      typed.clear();
  }
  if (!typed.empty()) expand_address_list(reader, typed, expanded);
  // Covers an aborted input, an empty one and a list that expands to nothing: the prompt is wiped
  // and false tells the caller that nothing was done.
  if (expanded.empty()) {
    screen.move_cursor(screen.lines - 2, 0);
    screen.clear_to_eol();
    return false;
  }
  show_to_line(reader, expanded);
  std::string name = reader.options.tmpdir.expanded;
  if (!name.empty() && name.back() != '/' && name.back() != '\\') name += '\\';
  // The counter gives each call in this session its own file name. A leftover of that name is
  // removed first, because the file is created exclusively.
  name += "snd." + std::to_string(reader.bounce_file_count++);
  platform::remove_file(name);
  auto out = platform::DosFile::create_exclusive(name, false);
  if (!out) {
    screen.show_error("Sorry - couldn't open file %s for writing (%s).",
                      platform::native_path(name).c_str(),
                      platform::errno_description(errno).c_str());
  } else {
    copy_message(reader, "", *out, false, true, false);
    out->close();
  }
  for (int row : {screen.lines - 1, screen.lines}) {
    screen.move_cursor(row, 0);
    screen.clear_to_eol();
  }
  screen.put_line(screen.lines - 1, 0, "Are you sure you want to remail this message (y/n)? y");
  int key = screen.read_key();
  // Only 'n', 'N' and a failed read (-1) cancel; any other key, Enter included, counts as the "y"
  // already shown.
  if (key == 'n' || key == 'N' || key == -1) {
    screen.put_line(screen.state.row, screen.state.column, "No.");
    screen.set_error("Bounce of message cancelled.");
    platform::remove_file(name);
  } else {
    screen.put_line(screen.state.row, screen.state.column, "Yes.");
    screen.put_line(screen.lines, 0, "Resending mail...");
    screen.set_error("Remail not working yet. Sorry!");
    platform::remove_file(name);  // nothing will read it
  }
  return true;
}

}  // namespace orv
