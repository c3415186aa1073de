/*
 * Watches the bytes of a text go by and keeps just enough state to name its character set at the
 * end. The state lives on between calls of feed(), so label() is asked after the last piece. One
 * broken sequence rules out UTF-8 for the whole text, and the choice then falls to the locale's
 * character set or a Latin one.
 */
#include "common/body_charset.h"

#include <cctype>

#include "platform/text/ascii_case.h"

namespace orv {

namespace {

using platform::text::ascii_lower;

bool names_utf8_or_ascii(std::string_view charset) {
  std::string name = ascii_lower(charset);
  // An empty name counts too: a locale that tells nothing leads to the Latin guess.
  return name.empty() || name == "utf-8" || name == "utf8" || name == "ansi_x3.4-1968" ||
         name == "us-ascii" || name == "ascii";
}

}  // namespace

void BodyCharset::feed(std::string_view bytes) {
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      if (needed_ != 0) valid_ = false;
      needed_ = 0;
      continue;
    }
    eight_bit_ = true;
    // Noted before the validity test below, since it matters just when the text proves not to be
    // UTF-8.
    if (c <= 0x9F) c1_ = true;
    if (!valid_) continue;
    if (needed_ > 0) {
      if (c < low_ || c > high_) {
        valid_ = false;
        continue;
      }
      --needed_;
      // Only the first continuation byte has a narrowed range: after 0xE0 0xA0 the next may be
      // 0x80.
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    // A lead byte, with the range of its first continuation byte (RFC 3629 4: no overlong
    // forms, no surrogates, nothing above U+10FFFF).
    if (c >= 0xC2 && c <= 0xDF) {
      needed_ = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      needed_ = 2;
      if (c == 0xE0) low_ = 0xA0;
      if (c == 0xED) high_ = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      needed_ = 3;
      if (c == 0xF0) low_ = 0x90;
      if (c == 0xF4) high_ = 0x8F;
    } else {
      valid_ = false;
    }
  }
}

std::string BodyCharset::label(std::string_view locale_charset) const {
  if (!eight_bit_) return "us-ascii";
  if (valid_utf8()) return "UTF-8";
  return non_utf8_charset(locale_charset, c1_);
}

std::string non_utf8_charset(std::string_view locale_charset, bool has_c1_bytes) {
  if (!names_utf8_or_ascii(locale_charset)) return std::string(locale_charset);
  return has_c1_bytes ? "windows-1252" : "ISO-8859-1";
}

}  // namespace orv
