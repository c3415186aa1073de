#pragma once
// Base64 (RFC 2045 6.8) both ways: the one encoder and the one decoder of the package.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// Characters of the encoding of `n` bytes, padding included, without line breaks.
constexpr std::size_t base64_encoded_size(std::size_t n) { return (n + 2) / 3 * 4; }

// Encodes `n` bytes at `in` into `out` (room for base64_encoded_size(n)), the last group padded
// with '='; no line breaks. Returns the end of what it wrote.
char* encode_base64_into(const unsigned char* in, std::size_t n, char* out);

// `bytes` encoded on one line, padded.
std::string encode_base64(std::string_view bytes);

// How a decoder reads what is not a whole group of alphabet characters.
enum class Base64Reading {
  // Only alphabet characters fill groups of four; anything else is skipped; '=' ends the group
  // held, and so does the end of the text: a short group gives the bytes it holds. For text
  // shown to the user, where broken input is kept as far as it goes.
  alphabet_only,
  // Every character but white space takes a place in a group of four: one outside the alphabet
  // counts as -1 (all bits set), '=' in the third or fourth place shortens its group, and a
  // short group at the end of the text is dropped. The MIME engine's reading.
  every_character,
};

// The bytes of a base64 text fed in any pieces.
class Base64Decoder {
 public:
  explicit Base64Decoder(Base64Reading reading = Base64Reading::alphabet_only)
      : reading_(reading) {}

  void feed(std::string_view text, std::string& out_r);
  // The end of the text (see Base64Reading for what a short group gives). True when the text
  // ended inside a group.
  bool finish(std::string& out_r);

 private:
  char* emit_group(char* w) const;        // a group of four; returns the end of what it wrote
  char* emit_short_group(char* w) const;  // the bytes of two or three alphabet characters

  Base64Reading reading_;
  int have_ = 0;  // characters of the current group read so far
  unsigned char group_[4] = {};
};

}  // namespace platform::text
