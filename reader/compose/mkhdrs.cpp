/*
 * Builds the header texts of an outgoing message as strings; the only state kept between calls is
 * the random source of the message ids. Text that may not stand raw in a header ends up in
 * encoded_words: encode_header_words hands it a quoted name whole and sends the rest through
 * encode_plain_words, while from_header_value encodes a full name directly. Encoded words hold no
 * blanks and are joined by one, so fold_header_line, which breaks only at blanks, can break
 * between them but never inside one. The reply's References are picked out of the parent's header
 * values by message_ids.
 */
#include "reader/compose/mkhdrs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/process/task_list.h"

namespace orv {

namespace {

// Fixed English names, as the mail date format wants; strftime would follow the locale.
constexpr const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_ascii_word(std::string_view word) {
  for (char c : word)
    if (static_cast<unsigned char>(c) > 127) return false;
  return true;
}

// Encoded words, Q encoding: "=?UTF-8?Q?...?=", split between whole UTF-8 characters. Each is
// at most 60 characters, under the 75 of RFC 2047, so that one fits on a header line after its
// field name within 78.
std::string encoded_words(std::string_view word) {
  // `chunk` is the text of the encoded word being filled and `out` the finished ones. An empty
  // chunk writes nothing, so an empty `word` gives an empty result.
  std::string out, chunk;
  auto flush = [&] {
    if (chunk.empty()) return;
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?Q?" + chunk + "?=";
    chunk.clear();
  };
  size_t i = 0;
  while (i < word.size()) {
    // The lead byte tells how many bytes belong to one character, so that all of them land in the
    // same encoded word. A stray continuation byte counts as one, and the inner loop stops at the
    // end of `word` when the last character is cut short.
    size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(word[i]);
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    std::string piece;
    for (size_t k = i; k < i + length && k < word.size(); ++k) {
      unsigned char c = static_cast<unsigned char>(word[k]);
      // Everything outside this set is written as hex, among it the blank (=20) and the characters
      // with a meaning in Q encoding: "=" (=3D), "?" (=3F) and "_" (=5F).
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
    // The frame "=?UTF-8?Q?" and "?=" takes 12 characters, so 48 of text make 60. A piece is at
    // most 12 characters (four bytes as "=XX"), so it fits an empty chunk.
    if (chunk.size() + piece.size() > 48) flush();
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
  // Seconds east of UTC become minutes, and the sign is taken off before the division into hours
  // and minutes, or both parts would carry it: -12600 gives -210, then '-' and 210, printed as
  // "-0330".
  long offset = local.tm_gmtoff / 60;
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
  // The name, its colon and one blank stand before the first item.
  int column = name_length + 2;
  bool first = true;
  size_t pos = 0;
  // With <= an empty list still makes one pass, which adds nothing, and a comma at the end yields
  // a last empty item.
  while (pos <= list.size()) {
    size_t comma = list.find(',', pos);
    std::string_view item =
        list.substr(pos, comma == std::string_view::npos ? list.npos : comma - pos);
    // One blank after the comma is dropped because the join puts its own there, so "a,b" and "a,
    // b" come out alike.
    if (!item.empty() && item[0] == ' ') item.remove_prefix(1);
    int length = int(item.size());
    if (first) {
      column += length;
    } else if (column + length > 78) {
      out += ",\n\t";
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
  // The process's random source, seeded once: nothing of the reader depends on its sequence,
  // only that two ids of one second and one process differ.
  static std::mt19937_64 random{std::random_device{}()};
  platform::TaskEntry self;
  // Without a task entry the process part is 0, and the time and the random number alone tell ids
  // apart.
  int process = platform::TaskFirst(self) ? self.process_id : 0;
  char id[160];
  std::snprintf(id, sizeof id, "<%lld.%d.%016llx@%.*s>", static_cast<long long>(std::time(nullptr)),
                process, static_cast<unsigned long long>(random()), int(host.size()), host.data());
  return id;
}

bool has_eight_bit(std::string_view text) {
  // Words at a time, four side by side: every body sent is looked through, and one may be 50 MB.
  constexpr uint64_t high_bits = 0x8080808080808080ull;
  uint64_t seen[4] = {};
  size_t i = 0;
  for (; i + 32 <= text.size(); i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t word;
      // memcpy, since the text may start at any address and a direct 64-bit read could be
      // misaligned.
      std::memcpy(&word, text.data() + i + 8 * size_t(k), 8);
      seen[k] |= word;
    }
  }
  // The last bytes, fewer than 32, go into the lowest byte of seen[0], whose top bit the mask
  // covers as well.
  for (; i < text.size(); ++i) seen[0] |= static_cast<unsigned char>(text[i]);
  return ((seen[0] | seen[1] | seen[2] | seen[3]) & high_bits) != 0;
}

namespace {

bool looks_encoded(std::string_view word) { return word.find("=?") != std::string_view::npos; }

bool needs_encoding(std::string_view word, HeaderText kind) {
  return !is_ascii_word(word) || (kind == HeaderText::typed && looks_encoded(word));
}

bool is_wrapping(char c) {
  return c == '(' || c == ')' || c == ',' || c == '<' || c == '>' || c == '"';
}

// The ids "<...@...>" of a header value, in order.
std::vector<std::string> message_ids(std::string_view text) {
  std::vector<std::string> ids;
  for (size_t open = text.find('<'); open != std::string_view::npos;
       open = text.find('<', open + 1)) {
    size_t close = text.find('>', open);
    if (close == std::string_view::npos) break;
    std::string_view id = text.substr(open, close - open + 1);
    // Both ends must enclose an "@" and no blank, line end or second "<": "<a b@c> <d@e>" yields
    // only "<d@e>". The search goes on after the ">" either way.
    if (id.find('@') != std::string_view::npos && id.find_first_of(" \t\r\n<", 1) == id.npos)
      ids.emplace_back(id);
    open = close;
  }
  return ids;
}

}  // namespace

namespace {

std::string encode_plain_words(std::string_view text, HeaderText kind) {
  std::string out, run, blanks;
  // A run of words to encode, with the blanks between them, becomes one run of encoded words,
  // since the blanks between two encoded words are not shown (RFC 2047 6.2). A fold ends a run.
  auto end_run = [&] {
    if (run.empty()) return;
    out += encoded_words(run);
    run.clear();
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of(" \t\r\n", pos);
    // `pos` stands on a blank. The whole stretch is held back in `blanks`, since the next word
    // decides whether it belongs inside a run of encoded words or between words.
    if (end == pos) {
      end = text.find_first_not_of(" \t\r\n", pos);
      if (end == std::string_view::npos) end = text.size();
      blanks = text.substr(pos, end - pos);
      pos = end;
      continue;
    }
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    pos = end;
    size_t lead = 0, trail = word.size();
    while (lead < trail && is_wrapping(word[lead])) ++lead;
    while (trail > lead && is_wrapping(word[trail - 1])) --trail;
    // Only the core is tested and encoded: of "(Jörg)," the "(" and the ")," are copied as they
    // are.
    std::string_view core = word.substr(lead, trail - lead);
    // A plain word, or one of punctuation alone, ends the run. The run has to be written first, as
    // it stands before these blanks.
    if (core.empty() || !needs_encoding(core, kind)) {
      end_run();
      out += blanks;
      out += word;
    } else {
      // Blanks between two encoded words would vanish when shown, so they are taken into the run:
      // "Zoë Müller" becomes "=?UTF-8?Q?Zo=C3=AB=20M=C3=BCller?=". Leading punctuation, a tab or a
      // line end in between starts a new run instead.
      if (!run.empty() && lead == 0 && blanks.find_first_not_of(' ') == std::string::npos) {
        run += blanks;
      } else {
        end_run();
        out += blanks;
        out += word.substr(0, lead);
      }
      run += core;
      // Punctuation after the core must follow its encoded words, so the run ends here and the
      // next word cannot join it.
      if (trail < word.size()) {
        end_run();
        out += word.substr(trail);
      }
    }
    blanks.clear();
  }
  end_run();
  out += blanks;
  return out;
}

}  // namespace

std::string encode_header_words(std::string_view text, HeaderText kind) {
  bool any = false;
  for (size_t pos = 0; pos < text.size() && !any; ++pos)
    any = static_cast<unsigned char>(text[pos]) > 127 ||
          (kind == HeaderText::typed && text.compare(pos, 2, "=?") == 0);
  if (!any) return std::string(text);
  // A quoted name ("Müller, Jörg") is encoded whole, quotes and all: an encoded word inside
  // quotes is never decoded (RFC 2047 5).
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find('"', pos);
    // Looks for the closing quote, stepping over escaped characters. Without one, the quote is
    // ordinary text and the rest is handled word by word.
    size_t close = open;
    while (close != std::string_view::npos) {
      close = text.find_first_of("\\\"", close + 1);
      if (close == std::string_view::npos || text[close] == '"') break;
      ++close;  // a backslash keeps the next character
    }
    if (open == std::string_view::npos || close == std::string_view::npos) {
      out += encode_plain_words(text.substr(pos), kind);
      break;
    }
    out += encode_plain_words(text.substr(pos, open - pos), kind);
    std::string content;
    for (size_t i = open + 1; i < close; ++i) {
      // The backslashes belong to the quoting, which an encoded word does not have, so they are
      // dropped. "Müller, Jörg" in quotes becomes "=?UTF-8?Q?M=C3=BCller=2C=20J=C3=B6rg?=", its
      // comma no longer visible as a list separator.
      if (text[i] == '\\' && i + 1 < close) ++i;
      content += text[i];
    }
    if (needs_encoding(content, kind))
      out += encoded_words(content);
    else
      out += text.substr(open, close - open + 1);
    pos = close + 1;
  }
  return out;
}

std::string fold_header_line(std::string_view line) {
  constexpr size_t limit = 78;
  std::string out;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = line.find('\n', start);
    if (end == std::string_view::npos) end = line.size();
    std::string_view physical = line.substr(start, end - start);
    // A fold goes before a blank, never at the start of a line nor right after the field name.
    size_t first_cut = 1;
    // For "Subject: text" the colon is at 7 and the first cut allowed at 9, which rules out the
    // blank at 8. Lines after an existing fold have no field name and start with 1.
    if (start == 0 && physical.find(':') != std::string_view::npos)
      first_cut = physical.find(':') + 2;
    while (physical.size() > limit) {
      // A blank at index 78 still serves, as the 78 characters before it fill the line. Failing
      // that, the first blank beyond is taken and the line runs long; with no blank at all the
      // rest stays whole.
      size_t cut = physical.find_last_of(" \t", limit);
      if (cut == std::string_view::npos || cut < first_cut)
        cut = physical.find_first_of(" \t", std::max(limit, first_cut));
      if (cut == std::string_view::npos || cut < first_cut) break;
      // The remainder now begins with the blank cut at. Cutting there again would remove nothing
      // and the loop would not end, so the next cut is at 1 or later.
      first_cut = 1;
      out += physical.substr(0, cut);
      out += '\n';
      physical.remove_prefix(cut);
    }
    out += physical;
    if (end < line.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

std::string from_header_value(std::string_view full_name, std::string_view address) {
  std::string name(full_name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  if (name.empty()) return std::string(address);
  std::string phrase;
  // Encoding is tried before quoting because the two exclude each other. A name containing "=?" is
  // encoded too, so that it arrives as typed.
  if (!is_ascii_word(name) || looks_encoded(name)) {
    phrase = encoded_words(name);
  } else if (name.find_first_of("()<>[]:;@\\,.\"") != std::string::npos) {
    phrase = "\"";
    for (char c : name) {
      // The name J. "Joe" Doe is written as "J. \"Joe\" Doe", outer quotes included.
      if (c == '"' || c == '\\') phrase += '\\';
      phrase += c;
    }
    phrase += '"';
  } else {
    phrase = name;
  }
  return phrase + " <" + std::string(address) + ">";
}

std::string reply_references(std::string_view parent_references,
                             std::string_view parent_in_reply_to, std::string_view parent_id) {
  std::vector<std::string> ids = message_ids(parent_references);
  // In-Reply-To may name several messages; only the first id stands in for the missing References.
  if (ids.empty()) {
    std::vector<std::string> replied = message_ids(parent_in_reply_to);
    if (!replied.empty()) ids.push_back(replied.front());
  }
  std::vector<std::string> own = message_ids(parent_id);
  if (!own.empty()) ids.push_back(own.front());
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    bool seen = false;
    // The first occurrence keeps its place: References "<a@x> <b@x>" with the parent id "<a@x>"
    // stay as they are.
    for (size_t k = 0; k < i && !seen; ++k) seen = ids[k] == ids[i];
    if (seen) continue;
    if (!out.empty()) out += ' ';
    out += ids[i];
  }
  return out;
}

}  // namespace orv
