/*
 * Decodes, checks and writes UTF-8, and measures text in terminal columns so that it can be cut,
 * skipped and padded. decode_at is the base of the walks over text: it advances at least one byte,
 * even on malformed input, so the loops end. Bytes, characters and columns are separate counts
 * here, and the functions that cut or skip return byte offsets. Widths come from one shared locale
 * object, which ASCII bytes bypass in the width loops.
 */
#include "platform/text/utf8.h"

#include <locale.h>

#include <clocale>
#include <cwchar>

namespace platform::text {

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Used when the C.UTF-8 locale is missing: the combining marks and wide ranges that mail
// shows most.
int fallback_width(char32_t c) {
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
      (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
      (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF)
    return 0;
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD))
    return 2;
  return 1;
}

// The widths of glibc's C.UTF-8 locale, whatever locale the program runs in, so that column
// counts do not depend on the user's settings.
locale_t utf8_locale() {
  // Made once, on first use, and kept for the life of the program. A failure is kept too, so
  // char_width then uses the fallback table throughout.
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

}  // namespace

// `at` must lie inside `text`. A malformed sequence yields replacement_character with length 1, so
// decoding resumes at the very next byte: E2 followed by 'A' gives a replacement and then the 'A'.
DecodedChar decode_at(std::string_view text, std::size_t at) {
  auto b0 = static_cast<unsigned char>(text[at]);
  if (b0 < 0x80) return DecodedChar{b0, 1, true};
  int length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, code = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, code = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, code = b0 & 0x07, minimum = 0x10000;
  } else {
    return DecodedChar{replacement_character, 1, false};
  }
  if (at + length > text.size()) return DecodedChar{replacement_character, 1, false};
  for (int i = 1; i < length; ++i) {
    auto b = static_cast<unsigned char>(text[at + i]);
    if (!continuation(b)) return DecodedChar{replacement_character, 1, false};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (b & 0x3F);
  }
  // The minimum rejects overlong forms, such as E0 80 80 for 0. Surrogates and codes past
  // 0x10FFFF, which F4 90 80 80 would reach, have no valid encoding either.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return DecodedChar{replacement_character, 1, false};
  return DecodedChar{code, length, true};
}

// Surrogates and codes out of range are replaced first, so the output is valid UTF-8. U+00E9
// splits into 3 and 0x29 and gives C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement_character;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    DecodedChar d = decode_at(text, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

// Besides the C0 and C1 controls and DEL, this covers the Unicode direction marks, embeddings,
// overrides and isolates, which can reorder the text around them. Tab and line feed count as
// controls too.
bool is_terminal_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The result is 0, 1 or 2. Controls count as one column before wcwidth is asked, since it would
// give -1 for many of them.
int char_width(char32_t c) {
  if (c < 0x7F) return 1;
  if (is_terminal_control(c)) return 1;
  locale_t loc = utf8_locale();
  if (loc == static_cast<locale_t>(nullptr)) return fallback_width(c);
  // uselocale changes the calling thread only, and the previous locale must be put back before
  // returning.
  locale_t previous = uselocale(loc);
  int w = wcwidth(static_cast<wchar_t>(c));
  uselocale(previous);
  if (w < 0) return 1;
  return w > 2 ? 2 : w;
}

int text_width(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++width, ++i;
      continue;
    }
    DecodedChar d = decode_at(text, i);
    width += char_width(d.code);
    i += d.length;
  }
  return width;
}

namespace {

// The bytes and columns of the longest start of `text` within `columns` columns.
std::size_t fitting(std::string_view text, int columns, int& used_r) {
  int used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {  // most header text is ASCII
      if (used + 1 > columns) break;
      ++used, ++i;
      continue;
    }
    DecodedChar d = decode_at(text, i);
    int w = char_width(d.code);
    // A zero-width mark still fits when the columns are used up, so it stays with its character. A
    // wide character does not fit in one remaining column, and used then ends one short.
    if (used + w > columns) break;
    used += w;
    i += d.length;
  }
  used_r = used;
  return i;
}

}  // namespace

std::size_t prefix_fitting(std::string_view text, int columns) {
  int used = 0;
  return fitting(text, columns, used);
}

// A wide character across the boundary is skipped whole: skipping 1 column of a two-column
// character sets the overshoot to 1. With `columns` at 0 or below, marks at the start of the text
// are still skipped.
std::size_t skip_columns(std::string_view text, int columns, int* overshoot_r) {
  int used = 0;
  std::size_t i = 0;
  while (i < text.size() && used < columns) {
    DecodedChar d = decode_at(text, i);
    used += char_width(d.code);
    i += d.length;
  }
  // Marks that belong to the last character skipped go with it.
  while (i < text.size()) {
    DecodedChar d = decode_at(text, i);
    if (char_width(d.code) != 0 || d.code < 0x300) break;
    i += d.length;
  }
  if (overshoot_r) *overshoot_r = used > columns ? used - columns : 0;
  return i;
}

std::string fit_columns(std::string_view text, int columns) {
  // Returning here also keeps columns - used from going negative, which would become a huge size
  // below.
  if (columns <= 0) return std::string();
  int used = 0;
  std::size_t n = fitting(text, columns, used);
  std::string out;
  out.reserve(n + static_cast<std::size_t>(columns - used));
  out.append(text.substr(0, n));
  // Fills the columns left over, including the one a wide character could not use, so the result
  // is `columns` wide.
  out.append(static_cast<std::size_t>(columns - used), ' ');
  return out;
}

// Counts the bytes that are not continuation bytes, which equals the characters of valid text. A
// stray continuation byte adds nothing here but takes up one character in prefix_characters.
std::size_t count_characters(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += continuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return n;
}

// A `count` beyond the end of the text gives its full size.
std::size_t prefix_characters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n) i += decode_at(text, i).length;
  return i;
}

}  // namespace platform::text
