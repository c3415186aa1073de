/*
 * Finds where a reply should go by reading a message's header lines from the mail file and ranking
 * the senders they name. One pass over the joined lines collects the envelope sender, the From:
 * address and a "!" route, and ends at once at Reply-To:, which outranks them. What the pass
 * leaves is then completed with a host name and the name from the index, except for a message that
 * names its own recipients, whose header is read a second time.
 */
#include "reader/ops/return_address.h"

#include <vector>

#include "reader/ops/address_words.h"
#include "reader/ops/message_lines.h"

namespace orv {

namespace {

// Longest joined header line that is kept; text beyond 255 characters is dropped, however many
// continuation lines follow.
constexpr size_t joined_line_limit = 255;

std::string without_white(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

// The header lines of message `index` (0-based), each joined with its continuation lines.
std::vector<std::string> joined_header_lines(const FolderState& folder, int index, size_t limit) {
  std::vector<std::string> lines;
  const MessageHeader* m = folder.message(index + 1);
  if (!m || !folder.mail_file) return lines;
  read_message_lines(*folder.mail_file, m->offset, m->lines, [&](std::string_view line) {
    // The first empty line ends the headers, so text in the body that looks like a header is not
    // considered.
    if (line.empty()) return false;
    if ((line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
      // Only the room left is filled: with 250 characters held and a limit of 255, five more are
      // taken. The continuation's leading blank is kept and parts the words.
      if (lines.back().size() < limit)
        lines.back() += std::string(line).substr(0, limit - lines.back().size());
      return true;
    }
    lines.emplace_back(line.substr(0, limit));
    return true;
  });
  return lines;
}

// Hosts are added on the right, so "a" followed by "b" gives "a!b". The name "uucp" and a repeat
// of the host added just before are skipped.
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

// The To: (or Original-To:) text of message `index` (0-based), continuation lines joined.
std::string recipient_header(const FolderState& folder, int index) {
  std::string out;
  const MessageHeader* m = folder.message(index + 1);
  if (!m || !folder.mail_file) return out;
  bool in_recipients = false;
  read_message_lines(*folder.mail_file, m->offset, m->lines, [&](std::string_view line) {
    if (line.empty()) return false;
    if (line.starts_with("To: ")) {
      // A later To: or Original-To: line replaces the text of an earlier one.
      out = std::string(line.substr(4));
      in_recipients = true;
    } else if (line.starts_with("Original-To:")) {
      out = std::string(line.substr(12));
      in_recipients = true;
    } else if (in_recipients && (line[0] == ' ' || line[0] == '\t')) {
      out += " " + std::string(line);
    } else {
      // Another header ends the recipient list, so that its continuation lines are not added to
      // it.
      in_recipients = false;
    }
    return true;
  });
  return out;
}

// The address of a From: or Reply-To: text: inside <>, else the text without its comments,
// blanks removed.
std::string header_address(std::string_view rest) {
  size_t open = rest.find('<');
  if (open != std::string_view::npos) {
    // "Joe <joe@host>" gives "joe@host"; when the ">" is missing, everything after the "<" is
    // taken.
    size_t close = rest.find('>', open);
    return without_white(
        rest.substr(open + 1, close == std::string_view::npos ? rest.npos : close - open - 1));
  }
  return without_white(drop_comments(rest));
}

}  // namespace

ReturnAddress return_address(TextScreen& screen, const FolderState& folder,
                             const ReaderPaths& paths, int message_index) {
  ReturnAddress result;
  std::string& out_r = result.address;
  if (message_index < 0 || message_index >= folder.message_count) {
    screen.show_error("%d not a valid message number!", message_index + 1);
    return result;
  }
  std::string route, last_host, envelope, sender, last_user;
  for (const std::string& line : joined_header_lines(folder, message_index, joined_line_limit)) {
    if (line.starts_with("From ")) {
      std::vector<std::string> w = words(line);
      if (w.size() > 1) envelope = w[1];
    } else if (line.starts_with(">From")) {
      std::vector<std::string> w = words(line);
      if (w.size() > 1) last_user = w[1];
      // In ">From joe Tue Jan 2 10:00:00 2024 remote from a" the host is word 9, counted from 0. A
      // time zone after the year moves it to word 10 and puts "from" at 9, which is what the test
      // looks for.
      if (w.size() > 10)
        add_to_route(route, (w[9] == "from" || w[9] == "by") ? w[10] : w[9], last_host);
      else if (w.size() > 9)
        add_to_route(route, w[9], last_host);
    } else if (line.starts_with("From:")) {
      sender = header_address(std::string_view(line).substr(5));
      // The From: address replaces a route gathered from the ">From" lines above it.
      route.clear();
    } else if (line.starts_with("Reply-To:")) {
      out_r = header_address(std::string_view(line).substr(9));
      return result;
    }
  }
  if (!route.empty()) {
    // The user of the last ">From" line ends the route: hosts "b" and "a" with user "joe" give
    // "b!a!joe".
    add_to_route(route, last_user, last_host);
    out_r = route;
  } else {
    out_r = !sender.empty() ? sender : envelope;
  }
  // header_address has taken out the blanks, so "From: To: joe" arrives here as "To:joe". The
  // recipients are returned as the header has them, with no host or name added.
  if (out_r.starts_with("To:")) {
    out_r = recipient_header(folder, message_index);
    result.own_recipients = true;
    return result;
  }
  // A name without "@", "%" or "!" has no host part, so "joe" gets this host's full name after an
  // "@". An empty address is left without one.
  if (out_r.find_first_of("@%!") == std::string::npos && !out_r.empty())
    out_r += "@" + paths.host_full_name;
  if (const MessageHeader* m = folder.message(message_index + 1)) {
    // The index name is added when it reads as a name and not as an address: "Joe Smith" and "Joe"
    // qualify, while "joe@host" does not.
    std::string from(m->from());
    if (!from.empty() &&
        (from.find(' ') != std::string::npos || from.find_first_of("!@") == std::string::npos))
      out_r += " (" + from + ")";
  }
  return result;
}

}  // namespace orv
