#pragma once
// MD5 message digest (RFC 1321), used for the login password digest.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

class Md5 {
 public:
  Md5();
  void update(const void* data, size_t n);
  void update(std::string_view s) { update(s.data(), s.size()); }
  // The digest of everything given so far; the object may not be updated afterwards.
  std::array<uint8_t, 16> finish();

 private:
  void transform(const uint8_t block[64]);
  uint32_t state_[4];
  uint64_t length_ = 0;  // bytes
  uint8_t buffer_[64];
  size_t buffered_ = 0;
};

// The digest of `text` as 32 lower-case hexadecimal digits ("%02x" per byte).
std::string md5_hex(std::string_view text);

}  // namespace orv
