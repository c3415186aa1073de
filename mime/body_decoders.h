#pragma once
// Streaming decoders for base64 and quoted-printable bodies, fed one buffer at a time.
//
// The byte budget counts input bytes: before each step (a base64 group or a white-space byte
// between groups; a quoted-printable character) one byte is taken, and decoding stops when the
// budget was already 0 before that step. Bytes read later within the step are taken only while
// the budget is above 0, so a step that has begun always completes. A negative budget never
// runs out.
//
// feed() consumes bytes of `in` and appends decoded bytes to `out`; it returns how many input
// bytes it consumed, fewer than given only when the budget has stopped the decoder (then
// stopped() is true). finish() is called at the end of the input.

#include <cstddef>
#include <cstdint>
#include <string>

namespace mime {

class Base64Decoder {
 public:
  explicit Base64Decoder(int64_t budget) : budget_(budget) {}
  size_t feed(const unsigned char* in, size_t n, std::string& out);
  // True when the input ended inside a group ("Premature EOF!"); that group is dropped.
  bool finish() const { return have_ > 0; }
  bool stopped() const { return stopped_; }

 private:
  bool take_step();
  void take_within_step() {
    if (budget_ > 0) --budget_;
  }
  void emit_group(std::string& out) const;

  int64_t budget_;
  bool stopped_ = false;
  int have_ = 0;  // characters of the current group read so far
  unsigned char group_[4] = {};
};

class QuotedPrintableDecoder {
 public:
  explicit QuotedPrintableDecoder(int64_t budget) : budget_(budget) {}
  size_t feed(const unsigned char* in, size_t n, std::string& out);
  // Writes the byte of an "=" sequence cut short by the end of input.
  void finish(std::string& out);
  bool stopped() const { return stopped_; }

 private:
  enum class State { kText, kAfterEquals, kAfterEqualsCr, kAfterFirstDigit };
  int64_t budget_;
  bool stopped_ = false;
  State state_ = State::kText;
  unsigned char first_ = 0;
};

}  // namespace mime
