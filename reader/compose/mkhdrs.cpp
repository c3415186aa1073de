/*
 * Builds header values as strings from the arguments; the one thing kept between calls is
 * make_message_id's random generator. encode_header_words cuts text at blanks and gathers
 * neighbouring non-ASCII words into runs, which encoded_words escapes byte by byte and cuts into
 * pieces of limited length. format_address_header folds a list by counting bytes as columns, and
 * has_eight_bit only inspects its text.
 */
#include "reader/compose/mkhdrs.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/process/task_list.h"

namespace orv {

namespace {

// Fixed English names, because a header date must not follow the locale as strftime's names do.
constexpr const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_ascii_word(std::string_view word) {
  for (char c : word)
    if (static_cast<unsigned char>(c) > 127) return false;
  return true;
}

// One encoded word, Q encoding: "=?UTF-8?Q?...?=", kept under the 75 characters of RFC 2047
// by splitting between whole UTF-8 characters.
std::string encoded_words(std::string_view word) {
  std::string out, chunk;
  auto flush = [&] {
    // Pieces are joined by a blank, which a mail reader drops between two encoded words, so a word
    // cut in two is shown whole again.
    if (chunk.empty()) return;
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?Q?" + chunk + "?=";
    chunk.clear();
  };
  size_t i = 0;
  while (i < word.size()) {
    // The lead byte tells how many bytes the character has; a stray continuation byte counts as a
    // character of one.
    size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(word[i]);
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    std::string piece;
    // A whole character is gathered before it joins the chunk, so a flush cannot fall between its
    // bytes; the second test stops at a sequence cut short by the end of the word. The two bytes
    // C3 A9 become "=C3=A9".
    for (size_t k = i; k < i + length && k < word.size(); ++k) {
      unsigned char c = static_cast<unsigned char>(word[k]);
      // Anything outside this set is escaped, including '=', '?' and '_', which have a meaning of
      // their own in Q encoding, and the blank, which becomes "=20".
      bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                   c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
      if (plain) {
        piece += char(c);
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "=%02X", c);
        piece += hex;
      }
    }
    // The frame adds 10 characters before and 2 after, so a chunk of 60 makes an encoded word of
    // 72.
    if (chunk.size() + piece.size() > 60) flush();
    chunk += piece;
    i += length;
  }
  flush();
  return out;
}

}  // namespace

std::string date_text(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  long offset = local.tm_gmtoff / 60;
  // The sign is taken before the offset is made positive, so that division and remainder give
  // plain digits: -12600 seconds is -210 minutes and prints as "-0330".
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld",
                weekdays[local.tm_wday], local.tm_mday, months[local.tm_mon], local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec, sign, offset / 60, offset % 60);
  return text;
}

std::string format_address_header(std::string_view list, int name_length) {
  std::string out;
  // The 2 stands for the colon and blank after the name. With name_length 2 and items of 30 bytes,
  // the column goes from 4 to 34 and then 66; the third item would reach 96, so it starts a new
  // line and leaves the column at 38.
  int column = name_length + 2;
  bool first = true;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t comma = list.find(',', pos);
    std::string_view item =
        list.substr(pos, comma == std::string_view::npos ? list.npos : comma - pos);
    if (!item.empty() && item[0] == ' ') item.remove_prefix(1);
    int length = int(item.size());
    // The first item stays on the name's line however long it is.
    if (first) {
      column += length;
    } else if (column + length > 80) {
      out += ",\n\t";
      // The tab that opens a continuation line counts as 8 columns.
      column = length + 8;
    } else {
      out += ", ";
      column += 2 + length;
    }
    out += item;
    first = false;
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return out;
}

std::string make_message_id(std::string_view host) {
  // Seeded once, on the first call; later calls draw further numbers, so ids made within the same
  // second still differ in their random part.
  static std::mt19937_64 random{std::random_device{}()};
  platform::TaskEntry self;
  int process = platform::TaskFirst(self) ? self.process_id : 0;
  char id[160];
  std::snprintf(id, sizeof id, "<%lld.%d.%016llx@%.*s>", static_cast<long long>(std::time(nullptr)),
                process, static_cast<unsigned long long>(random()), int(host.size()), host.data());
  return id;
}

bool has_eight_bit(std::string_view text) {
  // Words at a time, four side by side: every body sent is looked through, and one may be 50 MB.
  constexpr uint64_t high_bits = 0x8080808080808080ull;
  // The bytes are only ORed together here and tested once at the end, which keeps branches out of
  // the loop. Byte order does not matter, since the mask is the same for each byte of a word.
  uint64_t seen[4] = {};
  size_t i = 0;
  for (; i + 32 <= text.size(); i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t word;
      std::memcpy(&word, text.data() + i + 8 * size_t(k), 8);
      seen[k] |= word;
    }
  }
  // The last 31 bytes or fewer go into the low byte of seen[0], which the mask covers too.
  for (; i < text.size(); ++i) seen[0] |= static_cast<unsigned char>(text[i]);
  return ((seen[0] | seen[1] | seen[2] | seen[3]) & high_bits) != 0;
}

std::string encode_header_words(std::string_view text) {
  if (is_ascii_word(text)) return std::string(text);
  // Words split at blanks; a run of words that are not ASCII is encoded as one, blanks and
  // all, since the blanks between two encoded words are not shown (RFC 2047 6.2).
  std::string out, run;
  auto end_run = [&] {
    if (run.empty()) return;
    if (!out.empty()) out += ' ';
    out += encoded_words(run);
    run.clear();
  };
  size_t pos = 0;
  // In "Re: für über uns" the word "Re:" is copied, "für über" is collected as one run with its
  // blank, and "uns" ends the run and is copied after it. An empty word between two blanks counts
  // as ASCII, so it ends a run as well.
  while (pos <= text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    if (!is_ascii_word(word)) {
      if (!run.empty()) run += ' ';
      run += word;
    } else {
      end_run();
      if (!out.empty()) out += ' ';
      out += word;
    }
    pos = end + 1;
  }
  // A run that reaches the end of the text has no ASCII word after it to write it out.
  end_run();
  return out;
}

}  // namespace orv
