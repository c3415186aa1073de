#include "mime/base64_encode.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fs/dos_file.h"

namespace mime {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineBytes = 54;  // 18 groups, 72 characters
}  // namespace

bool encode_base64(platform::DosFile& in, platform::DosFile& out) {
  std::vector<unsigned char> buf(kLineBytes * 2048);
  std::string text;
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
    text.clear();
    for (size_t line = 0; line < have; line += kLineBytes) {
      size_t end = std::min(have, line + kLineBytes);
      for (size_t i = line; i < end; i += 3) {
        unsigned b1 = buf[i];
        bool has2 = i + 1 < end, has3 = i + 2 < end;
        unsigned b2 = has2 ? buf[i + 1] : 0, b3 = has3 ? buf[i + 2] : 0;
        text += kAlphabet[b1 >> 2];
        text += kAlphabet[((b1 & 3) << 4) | (b2 >> 4)];
        text += has2 ? kAlphabet[((b2 & 0x0F) << 2) | (b3 >> 6)] : '=';
        text += has3 ? kAlphabet[b3 & 0x3F] : '=';
      }
      text += '\n';
    }
    ok = out.write(text.data(), text.size()) == text.size() && ok;
    if (have < buf.size()) break;
  }
  ok = out.flush() && ok;
  return ok && !in.error();
}

}  // namespace mime
