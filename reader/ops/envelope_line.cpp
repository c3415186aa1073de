/*
 * Builds the sender-and-date line that opens a message in one folder form, and copies a message
 * into either form through FolderCopy. copy_in_form decides: the 0x01 form gets a separator line
 * before and after the message, while the other form first asks has_own_from_line and has
 * made_from_line write a line only when there is none. made_from_line reads the header for a
 * sender, using envelope_address to pick the address and fit_for_from_line to accept or refuse it.
 */
#include "reader/ops/envelope_line.h"

#include "reader/ops/message_lines.h"

namespace orv {

namespace {

bool starts_with_nocase(std::string_view s, std::string_view p) {
  if (s.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i) {
    char a = s[i], b = p[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

// The fifth byte decides: a header line "From: ann" differs from "From " there and does not count.
// A message with fewer than five bytes left to read gives false.
bool has_own_from_line(const MessageHeader& m, const platform::DosFile& folder) {
  char start[5] = {};
  return folder.read_at(start, sizeof start, m.offset) == sizeof start &&
         std::string_view(start, sizeof start) == "From ";
}

// An address fit for a From_ line: one word of visible ASCII characters, none of which the
// line's readers would take for something else.
bool fit_for_from_line(std::string_view address) {
  if (address.empty()) return false;
  for (char c : address) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || c == '<' || c == '>' || c == '(' || c == ')' || c == ',' ||
        c == '"')
      return false;
  }
  return true;
}

// " Ann Lee <ann@host>" gives "ann@host", and "root ann@host" also gives "ann@host", since a plain
// first word is only held back until the scan ends. The null path "<>" gives an empty string: its
// brackets hold nothing, and the word itself is barred from being the fallback.
std::string envelope_address(std::string_view value) {
  size_t open = value.find('<');
  if (open != std::string_view::npos) {
    size_t close = value.find('>', open);
    if (close != std::string_view::npos) {
      std::string_view inner = value.substr(open + 1, close - open - 1);
      if (!inner.empty() && inner.find_first_of(" \t") == std::string_view::npos)
        return std::string(inner);
    }
  }
  std::string first;
  size_t at = 0;
  while (at < value.size()) {
    size_t start = value.find_first_not_of(" \t,", at);
    if (start == std::string_view::npos) break;
    size_t end = value.find_first_of(" \t,", start);
    std::string_view word = value.substr(start, end == std::string_view::npos ? end : end - start);
    if (word.find('@') != std::string_view::npos && word.find('"') == std::string_view::npos)
      return std::string(word);
    if (first.empty() && word.find_first_of("\"(<>") == std::string_view::npos) first = word;
    if (end == std::string_view::npos) break;
    at = end;
  }
  return first;
}

std::string made_from_line(const MessageHeader& m, platform::DosFile& folder,
                           std::time_t fallback) {
  std::string return_path, from;
  bool first = true;
  read_message_lines(folder, m.offset, m.lines, [&](std::string_view line) {
    if (first) {
      first = false;
      if (line.starts_with("\x01\x01") || line.starts_with("From ")) return true;
    }
    if (line.empty()) return false;  // the end of the header
    // An address that comes out empty leaves the string empty, so a later header of the same name
    // may still fill it. The two are kept apart because Return-Path: wins over From: whichever
    // comes first in the header.
    if (return_path.empty() && starts_with_nocase(line, "Return-Path:"))
      return_path = envelope_address(line.substr(12));
    else if (from.empty() && starts_with_nocase(line, "From:"))
      from = envelope_address(line.substr(5));
    return true;
  });
  std::string sender = fit_for_from_line(return_path) ? return_path
                       : fit_for_from_line(from)      ? from
                                                      : "MAILER-DAEMON";
  // A date the line's four-digit year cannot hold is no date.
  constexpr int64_t year_10000 = 253402300800;
  std::time_t when =
      m.time_sent > 0 && m.time_sent < year_10000 ? std::time_t(m.time_sent) : fallback;
  char date[40] = {0};
  // %e pads a one-digit day with a blank, so the 5th takes as many columns as the 15th.
  std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", std::localtime(&when));
  return "From " + sender + " " + date + "\n";
}

// Message `m` of `folder` as a folder of `form` holds it: between 0x01 lines, or after its
// own From_ line (or one made for it) with body lines quoted.
bool copy_in_form(FolderCopy& copy, platform::DosFile& folder, const MessageHeader& m,
                  FolderForm form, const std::string& line_end, std::time_t now) {
  if (form == FolderForm::two_control_a) {
    std::string separator = "\x01\x01" + line_end;
    return copy.put(separator) &&
           copy.copy(m, "", false, false, true) != CopyResult::write_failed && copy.put(separator);
  }
  bool ok = true;
  if (!has_own_from_line(m, folder)) {
    std::string made = made_from_line(m, folder, now);
    // The made line ends in exactly one "\n", which is swapped here for the folder's own line end,
    // such as "\r\n".
    made.replace(made.size() - 1, 1, line_end);
    ok = copy.put(made);
  }
  // With `kept`, the copier writes the message's own From_ line itself, which is why nothing is
  // put before it in that case.
  return ok && copy.copy(m, "", false, false, true, FromLines::kept) != CopyResult::write_failed;
}

}  // namespace orv
