#pragma once
// The label a text body's bytes get in its Content-Type (RFC 2045 5.1): what the text is, not
// what it ought to be.
//
// Text that is valid UTF-8 is UTF-8. Other 8-bit text is taken to be in the character set of
// the user's locale, when that is neither UTF-8 nor ASCII; failing that, ISO-8859-1, or
// windows-1252 when bytes 0x80-0x9F occur (they are printable there and controls in Latin-1):
// a guess, but one whose every byte is a character of the charset named.

#include <string>
#include <string_view>

namespace orv {

class BodyCharset {
 public:
  // Bytes of the text, in any number of pieces (a piece may cut a character).
  void feed(std::string_view bytes);
  bool eight_bit() const { return eight_bit_; }
  bool valid_utf8() const { return valid_ && needed_ == 0; }
  // What `other` found is true of this text too (another piece of it was looked at apart).
  void take(const BodyCharset& other) {
    eight_bit_ = eight_bit_ || other.eight_bit_;
    valid_ = valid_ && other.valid_utf8();
    c1_ = c1_ || other.c1_;
  }
  // "us-ascii" for 7-bit text, else the label as above; `locale_charset` as the locale names it.
  std::string label(std::string_view locale_charset) const;

 private:
  bool eight_bit_ = false;
  bool valid_ = true;
  bool c1_ = false;                         // a byte 0x80-0x9F
  int needed_ = 0;                          // continuation bytes still to come
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
};

// The label for `locale_charset` (from platform::text::locale_charset) when a text is not UTF-8.
std::string non_utf8_charset(std::string_view locale_charset, bool has_c1_bytes);

}  // namespace orv
