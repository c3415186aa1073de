#pragma once
// Quoted-printable (RFC 2045 6.7) both ways: the one encoder and the decoders of the package.

#include <string>
#include <string_view>

namespace platform::text {

// One line (without its line end) encoded, ended by a line feed: '=', control characters,
// bytes above 126 and a blank at the end of the line as "=XX"; soft line breaks keep every
// encoded line within 76 characters.
std::string encode_quoted_printable_line(std::string_view line);

// One body line (without its line end) decoded for display into `out_r`: blanks at its end are
// dropped, an '=' not followed by two hex digits stands for itself, and the line end is
// appended except after a soft line break ('=' at the end).
void decode_quoted_printable_line(std::string_view line, std::string& out_r);

// The "=XX" escapes of `text` decoded into `out_r`, an '=' not followed by two hex digits kept;
// `underscore_blank` reads '_' as a blank (the "Q" form of an encoded word, RFC 2047 4.2).
void decode_quoted_printable_escapes(std::string_view text, bool underscore_blank,
                                     std::string& out_r);

// A quoted-printable body fed one buffer at a time, as the MIME engine reads it: a bad
// hexadecimal digit counts as -1 (all bits set), without any report.
class QuotedPrintableDecoder {
 public:
  void feed(std::string_view text, std::string& out_r);
  // Writes the byte of an "=" sequence cut short by the end of the body.
  void finish(std::string& out_r);

 private:
  enum class State { kText, kAfterEquals, kAfterEqualsCr, kAfterFirstDigit };
  State state_ = State::kText;
  unsigned char first_ = 0;
};

}  // namespace platform::text
