#pragma once
// Streaming decoders for base64 and quoted-printable bodies, fed one buffer at a time.
//
// feed() decodes every byte it is given and appends the result to `out`; finish() is called
// once at the end of the body. Characters outside the base64 alphabet count as -1 (all bits
// set) and bad hexadecimal digits of quoted-printable as -1, without any report.

#include <cstddef>
#include <string>

namespace mime {

class Base64Decoder {
 public:
  void feed(const unsigned char* in, size_t n, std::string& out);
  // True when the body ended inside a group ("Premature EOF!"); that group is dropped.
  bool finish() const { return have_ > 0; }

 private:
  char* emit_group(char* w) const;  // returns the end of what it wrote

  int have_ = 0;  // characters of the current group read so far
  unsigned char group_[4] = {};
};

class QuotedPrintableDecoder {
 public:
  void feed(const unsigned char* in, size_t n, std::string& out);
  // Writes the byte of an "=" sequence cut short by the end of the body.
  void finish(std::string& out);

 private:
  enum class State { kText, kAfterEquals, kAfterEqualsCr, kAfterFirstDigit };
  State state_ = State::kText;
  unsigned char first_ = 0;
};

}  // namespace mime
