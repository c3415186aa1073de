#include "mime/base64_encode.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/fs/dos_file.h"

namespace mime {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineBytes = 54;  // 18 groups, 72 characters
constexpr size_t kLinesPerBlock = 4096;

// Two output characters for every 12 bits: a whole group is two lookups.
constexpr size_t kPairs = 4096;
const std::array<char, 2 * kPairs>& pair_table() {
  static const std::array<char, 2 * kPairs> table = [] {
    std::array<char, 2 * kPairs> t{};
    for (size_t i = 0; i < kPairs; ++i) {
      t[2 * i] = kAlphabet[i >> 6];
      t[2 * i + 1] = kAlphabet[i & 63];
    }
    return t;
  }();
  return table;
}

// Encodes `n` bytes (a whole number of groups, or the last ones of the input) as one line.
char* encode_line(const unsigned char* in, size_t n, char* out) {
  const char* pairs = pair_table().data();
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    size_t v = (size_t(in[i]) << 16) | (size_t(in[i + 1]) << 8) | in[i + 2];
    std::memcpy(out, pairs + 2 * (v >> 12), 2);
    std::memcpy(out + 2, pairs + 2 * (v & 0xFFF), 2);
    out += 4;
  }
  if (i < n) {
    unsigned b1 = in[i], b2 = i + 1 < n ? in[i + 1] : 0;
    *out++ = kAlphabet[b1 >> 2];
    *out++ = kAlphabet[((b1 & 3) << 4) | (b2 >> 4)];
    *out++ = i + 1 < n ? kAlphabet[(b2 & 0x0F) << 2] : '=';
    *out++ = '=';
  }
  *out++ = '\n';
  return out;
}

}  // namespace

bool encode_base64(platform::DosFile& in, platform::DosFile& out) {
  std::vector<unsigned char> buf(kLineBytes * kLinesPerBlock);
  std::vector<char> text((72 + 1) * kLinesPerBlock);
  bool ok = true;
  while (true) {
    // Fill whole lines so that line breaks fall every 54 input bytes.
    size_t have = 0;
    while (have < buf.size()) {
      size_t got = in.read(buf.data() + have, buf.size() - have);
      if (got == 0) break;
      have += got;
    }
    if (have == 0) break;
    char* end = text.data();
    for (size_t line = 0; line < have; line += kLineBytes)
      end = encode_line(buf.data() + line, std::min(kLineBytes, have - line), end);
    size_t size = static_cast<size_t>(end - text.data());
    ok = out.write(text.data(), size) == size && ok;
    if (have < buf.size()) break;
  }
  ok = out.flush() && ok;
  return ok && !in.error();
}

}  // namespace mime
