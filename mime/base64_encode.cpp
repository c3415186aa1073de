#include "mime/base64_encode.h"

#include <algorithm>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/text/base64.h"

namespace mime {

namespace {

constexpr size_t kLineBytes = 54;  // 18 groups, 72 characters
constexpr size_t kLinesPerBlock = 4096;

// Encodes `n` bytes (a whole number of groups, or the last ones of the input) as one line.
char* encode_line(const unsigned char* in, size_t n, char* out) {
  out = platform::text::encode_base64_into(in, n, out);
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
