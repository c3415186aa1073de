/*
 * Encodes single lines as quoted-printable and decodes in two ways that differ on malformed input.
 * The line decoder keeps a bad escape as text, while QuotedPrintableDecoder turns it into a byte
 * with bits set. The latter carries state_ and first_ between feeds, so an escape may be split
 * across buffers, and finish must follow the last feed.
 */
#include "platform/text/quoted_printable.h"

#include <cstdio>
#include <cstring>

namespace platform::text {

namespace {

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// With -1 as the high digit the upper four bits are ones, so "=G1" gives 0xF1; with -1 as the low
// digit the byte is 0xFF whatever the high one is.
char hex_byte(int high, int low) { return static_cast<char>(((high * 16) | low) & 0xFF); }

}  // namespace

std::string encode_quoted_printable_line(std::string_view line) {
  std::string out;
  std::size_t column = 0;
  // Stopping at 75 leaves the 76th column for the '=' of a soft break. An escape comes as one
  // piece, so it is never split between lines.
  auto put = [&](std::string_view piece) {
    if (column + piece.size() > 75) {
      out += "=\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    bool trailing_blank = (c == ' ' || c == '\t') && i + 1 == line.size();
    if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !trailing_blank)) {
      put(std::string_view(&line[i], 1));
    } else {
      char hex[4];
      // The unsigned c keeps bytes above 127 at two digits, which with '=' and the NUL fill the
      // buffer exactly.
      std::snprintf(hex, sizeof hex, "=%02X", c);
      put(hex);
    }
  }
  return out + "\n";
}

void decode_quoted_printable_escapes(std::string_view text, bool underscore_blank,
                                     std::string& out_r) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '=' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out_r += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      // Skipping both digits keeps decoded output from being read again: "=3D41" gives "=41", not
      // "A".
      i += 2;
    } else if (c == '_' && underscore_blank) {
      out_r += ' ';
    } else {
      out_r += c;
    }
  }
}

void decode_quoted_printable_line(std::string_view line, std::string& out_r) {
  // Blanks at the end of a line were added in transport (RFC 2045 6.7, rule 3).
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  // Tested after the blanks are gone, so "abc= " still counts as a soft break.
  bool soft_break = !line.empty() && line.back() == '=';
  if (soft_break) line.remove_suffix(1);
  decode_quoted_printable_escapes(line, false, out_r);
  if (!soft_break) out_r += '\n';
}

void QuotedPrintableDecoder::feed(std::string_view text, std::string& out_r) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = in[i];
    switch (state_) {
      case State::kText: {
        // Runs of plain characters are copied in one piece.
        const void* eq = std::memchr(in + i, '=', n - i);
        std::size_t run = eq ? static_cast<const unsigned char*>(eq) - (in + i) : n - i;
        out_r.append(text.data() + i, run);
        i += run;
        if (i < n) {
          ++i;  // the "="
          state_ = State::kAfterEquals;
        }
        // i is already past the '=', so the shared increment below the switch must be skipped.
        continue;
      }
      case State::kAfterEquals:
        if (c == '\n') {
          state_ = State::kText;  // soft line break
        } else if (c == '\r') {
          state_ = State::kAfterEqualsCr;
        } else {
          first_ = c;
          state_ = State::kAfterFirstDigit;
        }
        break;
      case State::kAfterEqualsCr:
        // The CR was no line end after all and stands as a bad first digit: '=', CR, 'A' gives
        // 0xFA, and the 'A' is used up.
        if (c != '\n') out_r += hex_byte(hex_value('\r'), hex_value(c));
        state_ = State::kText;
        break;
      case State::kAfterFirstDigit:
        out_r += hex_byte(hex_value(first_), hex_value(c));
        state_ = State::kText;
        break;
    }
    ++i;
  }
}

// Each unfinished sequence lacks its low digit at least, so the byte written is 0xFF.
void QuotedPrintableDecoder::finish(std::string& out_r) {
  switch (state_) {
    case State::kText:
      return;
    case State::kAfterEquals:
    case State::kAfterEqualsCr:
      out_r += hex_byte(-1, -1);
      break;
    case State::kAfterFirstDigit:
      out_r += hex_byte(hex_value(first_), -1);
      break;
  }
  state_ = State::kText;
}

}  // namespace platform::text
