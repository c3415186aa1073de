// The base64 and quoted-printable decoders: fed whole or in two pieces cut where the first
// input byte says, they must give the same bytes; and what the composer's encoder writes, the
// viewer's base64 decoder gives back exactly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mime/base64_encode.h"
#include "mime/body_decoders.h"
#include "mime/transfer_decode.h"
#include "platform/fs/dos_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Feeds in[0, cut) and then in[cut, n) to one fresh decoder and returns everything it wrote. With
// cut == n the second piece is empty, which gives the whole-input result that the cut run is
// compared with.
template <typename Decoder>
std::string decode(const unsigned char* in, size_t n, size_t cut, bool* premature = nullptr) {
  Decoder d;
  std::string out;
  d.feed(in, cut, out);
  d.feed(in + cut, n - cut, out);
  // Chosen at compile time by the decoder's finish: one that takes the output string can still add
  // bytes at the end, while one without that argument returns a flag, which is kept only when the
  // caller passed a pointer for it.
  if constexpr (requires { d.finish(out); }) {
    d.finish(out);
  } else {
    if (premature) *premature = d.finish();
  }
  return out;
}

void base64_round_trip(std::string_view bytes) {
  const std::string plain = orv_fuzz::scratch_file("plain");
  const std::string encoded = orv_fuzz::scratch_file("encoded");
  const std::string decoded = orv_fuzz::scratch_file("decoded");
  orv_fuzz::write_file(plain, bytes);
  {
    auto in = platform::DosFile::open(plain, "rb");
    auto out = platform::DosFile::open(encoded, "wb");
    // The close is part of the check, so an error that shows up only on closing counts as a failed
    // encoding, and the file is closed before the next block opens it for reading.
    ORV_FUZZ_CHECK(in && out && mime::encode_base64(*in, *out) && out->close(), "encoding failed");
  }
  {
    auto in = platform::DosFile::open(encoded, "rb");
    auto out = platform::DosFile::open(decoded, "wb");
    ORV_FUZZ_CHECK(in && out, "cannot open the encoded file");
    int64_t written = mime::decode_base64(*in, *out, -1);
    ORV_FUZZ_CHECK(out->close(), "decoding failed");
    ORV_FUZZ_CHECK(written == int64_t(bytes.size()), "the decoded size differs");
  }
  ORV_FUZZ_CHECK(orv_fuzz::read_file(decoded) == bytes, "base64 did not round-trip");
  std::string lines = orv_fuzz::read_file(encoded);
  // The length leaves out the newline, so 72 characters pass and 73 fail, and the last line needs
  // its newline too. The npos test has to come before the step to end + 1, which would wrap to 0
  // and start over.
  for (size_t at = 0, end; at < lines.size(); at = end + 1) {
    end = lines.find('\n', at);
    ORV_FUZZ_CHECK(end != std::string::npos && end - at <= 72,
                   "an encoded line over 72 characters");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned char* in = data + 1;
  size_t n = size - 1;
  // The cut ranges over 0 to n, both ends included: with n = 4, a first byte of 9 gives 9 % 5 = 4,
  // so the second piece is empty.
  size_t cut = n == 0 ? 0 : data[0] % (n + 1);
  bool premature_whole = false, premature_cut = false;
  ORV_FUZZ_CHECK(decode<mime::Base64Decoder>(in, n, n, &premature_whole) ==
                     decode<mime::Base64Decoder>(in, n, cut, &premature_cut),
                 "base64 decoding depends on where the input was cut");
  ORV_FUZZ_CHECK(premature_whole == premature_cut, "base64 end differs with the cut");
  ORV_FUZZ_CHECK(decode<mime::QuotedPrintableDecoder>(in, n, n) ==
                     decode<mime::QuotedPrintableDecoder>(in, n, cut),
                 "quoted-printable decoding depends on where the input was cut");
  base64_round_trip(std::string_view(reinterpret_cast<const char*>(in), n));
  return 0;
}
