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
#include "reader/compose/strings.h"
#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/reader_state.h"
#include "reader/ops/copy_message.h"
#include "reader/ops/message_lines.h"
#include "reader/screen/keys.h"
#include "reader/screen/line_input.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"

namespace orv {

bool forward_in_progress = false;

namespace {

constexpr size_t joined_line_limit = 255;
constexpr size_t max_hops = 34;

std::string without_white(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

bool starts_with_any(std::string_view line, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view p : prefixes)
    if (line.starts_with(p)) return true;
  return false;
}

// The header lines of message `index` (0-based), each joined with its continuation lines.
std::vector<std::string> joined_header_lines(int index, size_t limit) {
  std::vector<std::string> lines;
  const MessageHeader* m = folder_state.message(index + 1);
  if (!m || !folder_state.mail_file) return lines;
  bool seek_failed = false;
  read_message_lines(*folder_state.mail_file, m->offset, m->lines, [&](std::string_view line) {
    if (line.empty()) return false;
    if ((line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
      if (lines.back().size() < limit)
        lines.back() += std::string(line).substr(0, limit - lines.back().size());
      return true;
    }
    lines.emplace_back(line.substr(0, limit));
    return true;
  });
  if (seek_failed) lines.clear();
  return lines;
}

void add_to_route(std::string& route, std::string_view raw_host, std::string& last_host) {
  std::string host = trim_white(drop_comments(raw_host));
  if (host == "uucp" || host == last_host) return;
  route = route.empty() ? host : route + "!" + host;
  last_host = host;
}

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

std::string recipient_header(int index) {
  std::string out;
  const MessageHeader* m = folder_state.message(index + 1);
  if (!m || !folder_state.mail_file) return out;
  bool in_recipients = false;
  read_message_lines(*folder_state.mail_file, m->offset, m->lines, [&](std::string_view line) {
    if (line.empty()) return false;
    if (line.starts_with("To: ")) {
      out = std::string(line.substr(4));
      in_recipients = true;
    } else if (line.starts_with("Original-To:")) {
      out = std::string(line.substr(12));
      in_recipients = true;
    } else if (in_recipients && (line[0] == ' ' || line[0] == '\t')) {
      out += " " + std::string(line);
    } else {
      in_recipients = false;
    }
    return true;
  });
  return out;
}

// The next address of a To: or Cc: text from `position`; false when none is left.
bool next_header_address(std::string_view text, size_t& position, std::string& address_r,
                         std::string& comment_r) {
  while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;
  size_t comma = text.find(',', position);
  size_t end = comma == std::string_view::npos ? text.size() : comma;
  std::string item = trim_white(text.substr(position, end - position));
  if (item.empty()) return false;
  comment_r.clear();
  if (item.back() == ')' && item.find('(') != std::string::npos) {
    size_t open = item.find('(');
    address_r = trim_white(item.substr(0, open));
    comment_r = item.substr(open);
    position = comma == std::string_view::npos ? text.size() : comma + 1;
  } else if (item.back() == '>' && item.find('<') != std::string::npos) {
    size_t open = item.rfind('<');
    comment_r = "(" + trim_white(item.substr(0, open)) + ")";
    address_r = item.substr(open + 1, item.size() - open - 2);
    position = comma == std::string_view::npos ? text.size() : comma + 1;
  } else {
    size_t blank = item.find_first_of(" \t");
    address_r = item.substr(0, blank);
    if (blank == std::string::npos)
      position = comma == std::string_view::npos ? text.size() : comma + 1;
    else
      position = text.find(address_r, position) + address_r.size();
  }
  return true;
}

int simplify_route_parts(std::string& part) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= part.size(); ++i) {
    if (i == part.size() || part[i] == '%' || part[i] == '@') {
      std::string piece = part.substr(start, i - start);
      bool cut = false;
      for (size_t k = 0; k < parts.size(); ++k)
        if (parts[k] == piece) {
          parts.resize(k + 1);
          cut = true;
          break;
        }
      if (!cut) {
        if (parts.size() >= max_hops) {
          set_error("Can't build return address - hit MAX_HOPS limit!");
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

std::string shortened(const std::string& text, size_t n) {
  size_t first_word = text.find(' ');
  if (first_word == std::string::npos) first_word = text.size();
  if (first_word < n) return text.substr(0, n - 2) + "...";
  size_t from = first_word > n - 4 ? first_word - (n - 4) : 0;
  return "..." + text.substr(from, first_word - from);
}

void show_to_line(const std::string& expanded) {
  std::string text = expanded;
  bool names = false;
  if (options.names) {
    size_t open = text.find('('), close = text.rfind(')');
    if (open != std::string::npos && close != std::string::npos && open < close) {
      std::string only;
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
  int row = LINES - 3, column = COLUMNS - 50;
  put_line(row, column, line);
  clear_to_eol();
}

}  // namespace

std::string header_address(std::string_view rest) {
  size_t open = rest.find('<');
  if (open != std::string_view::npos) {
    size_t close = rest.find('>', open);
    return without_white(
        rest.substr(open + 1, close == std::string_view::npos ? rest.npos : close - open - 1));
  }
  return without_white(drop_comments(rest));
}

int get_return_address(std::string& out_r, int message_index) {
  out_r.clear();
  if (message_index < 0 || message_index >= folder_state.message_count) {
    show_error("%d not a valid message number!", message_index + 1);
    return 0;
  }
  std::string route, last_host, envelope, sender, last_user;
  for (const std::string& line : joined_header_lines(message_index, joined_line_limit)) {
    if (line.starts_with("From ")) {
      std::vector<std::string> w = words(line);
      if (w.size() > 1) envelope = w[1];
    } else if (line.starts_with(">From")) {
      std::vector<std::string> w = words(line);
      if (w.size() > 1) last_user = w[1];
      if (w.size() > 10)
        add_to_route(route, (w[9] == "from" || w[9] == "by") ? w[10] : w[9], last_host);
      else if (w.size() > 9)
        add_to_route(route, w[9], last_host);
    } else if (starts_with_any(line, {"From:"})) {
      sender = header_address(std::string_view(line).substr(5));
      route.clear();
    } else if (line.starts_with("Reply-To:")) {
      out_r = header_address(std::string_view(line).substr(9));
      return 0;
    }
  }
  if (!route.empty()) {
    add_to_route(route, last_user, last_host);
    out_r = route;
  } else {
    out_r = !sender.empty() ? sender : envelope;
  }
  if (out_r.starts_with("To:")) {
    out_r = recipient_header(message_index);
    return 1;
  }
  if (out_r.find_first_of("@%!") == std::string::npos && !out_r.empty())
    out_r += "@" + reader_paths.host_full_name;
  if (const MessageHeader* m = folder_state.message(message_index + 1)) {
    std::string from(m->from());
    if (!from.empty() &&
        (from.find(' ') != std::string::npos || from.find_first_of("!@") == std::string::npos))
      out_r += " (" + from + ")";
  }
  return 0;
}

std::string route_format(std::string_view address) {
  size_t at = address.find('@'), percent = address.find('%');
  if (at != std::string_view::npos && percent != std::string_view::npos) {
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

bool should_include(std::string_view address, std::string_view return_address) {
  const ReaderPaths& p = reader_paths;
  std::vector<std::string> own = {
      std::string(return_address),     p.user_name,
      p.host_name + "!" + p.user_name, p.host_full_name + "!" + p.user_name,
      p.user_name + "@" + p.host_name, p.user_name + "@" + p.host_full_name};
  for (const std::string& a : options.alternatives) own.push_back(a);
  for (const std::string& o : own)
    if (!o.empty() && address_in_list(address, o)) return false;
  return true;
}

int add_to_list(std::string_view address, std::string& list_r) {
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
      set_error("Can't build return address. Hit MAX_HOPS limit!");
      return 1;
    }
    hops.push_back(hop);
  }
  if (hops.back().find('@') != std::string::npos) simplify_route_parts(hops.back());
  std::string joined;
  for (const std::string& h : hops) joined += (joined.empty() ? "" : "!") + h;
  if (!list_r.empty()) list_r += ", ";
  list_r += joined;
  return 0;
}

std::string collect_recipients(int message_index, std::string_view return_address) {
  std::string list;
  std::string format = route_format(return_address);
  std::vector<std::string> lines;
  const MessageHeader* m = folder_state.message(message_index + 1);
  if (!m || !folder_state.mail_file) return list;
  bool first = true, in_recipients = false;
  std::string text;
  auto take = [&](std::string_view t) {
    size_t position = 0;
    std::string address, comment;
    while (next_header_address(t, position, address, comment)) {
      if (!should_include(address, return_address)) continue;
      std::string formatted = format;
      size_t mark = formatted.find("%s");
      formatted.replace(mark, 2, address);
      for (size_t k = 0; (k = formatted.find("%%", k)) != std::string::npos; ++k)
        formatted.erase(k, 1);
      add_to_list(formatted, list);
    }
  };
  read_message_lines(*folder_state.mail_file, m->offset, m->lines, [&](std::string_view raw) {
    std::string line(raw.substr(0, joined_line_limit));
    bool was_first = first;
    first = false;
    if (line.empty() || (!was_first && line.starts_with("From "))) return false;
    if (starts_with_any(line, {"To:", "Cc:", "CC:", "cc:"})) {
      take(std::string_view(line).substr(line.find(':') + 1));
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

std::string reply_subject(std::string_view subject) {
  if (subject.empty()) return "Re: your mail";
  if (starts_with_any(subject, {"Re:", "RE:", "re:"})) return std::string(subject);
  return "Re: " + std::string(subject);
}

std::string forward_subject(std::string_view subject) {
  if (subject.empty()) return "Forwarded mail...";
  if (subject.size() < 6 || !subject.ends_with("(fwd)")) return std::string(subject) + " (fwd)";
  return std::string(subject);
}

int reply() {
  FolderState& f = folder_state;
  const MessageHeader* m = f.message(f.current);
  if (!m) return 0;
  std::string to;
  int own = get_return_address(to, f.current - 1);
  std::string subject = own ? std::string(m->subject()) : reply_subject(m->subject());
  if (m->status & FORM_LETTER) return form_reply(to, subject);
  return send_message(to, "", subject, true, true);
}

int group_reply() {
  FolderState& f = folder_state;
  const MessageHeader* m = f.message(f.current);
  if (!m) return 0;
  std::string to;
  get_return_address(to, f.current - 1);
  std::string return_address = to.substr(0, to.find(' '));
  std::string cc = collect_recipients(f.current - 1, return_address);
  return send_message(to, cc, reply_subject(m->subject()), true, true);
}

int forward() {
  FolderState& f = folder_state;
  const MessageHeader* m = f.message(f.current);
  if (!m) return 0;
  forward_in_progress = true;
  int result = send_message("", "", forward_subject(m->subject()), false, false);
  forward_in_progress = false;
  return result;
}

int bounce() {
  std::string typed, expanded;
  if (startup_flags.send_only > 0 && !startup_flags.address_list.empty()) {
    typed = startup_flags.address_list;
  } else {
    bool expert = options.userlevel >= 2;
    put_line(LINES - 2, 0, expert ? "To: " : "Send the message to: ");
    if (line_input(typed, LINES - 2, expert ? 4 : 21, false, false) != 0) typed.clear();
  }
  if (!typed.empty()) expand_address_list(typed, expanded);
  if (expanded.empty()) {
    move_cursor(LINES - 2, 0);
    clear_to_eol();
    return 0;
  }
  show_to_line(expanded);
  static int counter = 0;
  std::string name = options.tmpdir.expanded;
  if (!name.empty() && name.back() != '/' && name.back() != '\\') name += '\\';
  name += "snd." + std::to_string(counter++);
  platform::remove_file(name);
  auto out = platform::DosFile::create_exclusive(name, false);
  if (!out) {
    show_error("Sorry - couldn't open file %s for writing (%s).",
               platform::native_path(name).c_str(), platform::errno_description(errno).c_str());
  } else {
    copy_message(shared_reader(), "", *out, false, true, false);
    out->close();
  }
  for (int row : {LINES - 1, LINES}) {
    move_cursor(row, 0);
    clear_to_eol();
  }
  put_line(LINES - 1, 0, "Are you sure you want to remail this message (y/n)? y");
  int key = read_key();
  if (key == 'n' || key == 'N' || key == -1) {
    put_line(screen_state.row, screen_state.column, "No.");
    set_error("Bounce of message cancelled.");
    platform::remove_file(name);
  } else {
    put_line(screen_state.row, screen_state.column, "Yes.");
    put_line(LINES, 0, "Resending mail...");
    set_error("Remail not working yet. Sorry!");
    platform::remove_file(name);  // nothing will read it
  }
  return 1;
}

}  // namespace orv
