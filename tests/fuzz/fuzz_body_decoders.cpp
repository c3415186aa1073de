// The base64 and quoted-printable decoders: fed whole or in two pieces cut where the first
// input byte says, they must give the same bytes; and what the encoders write (the composer's
// base64, the reader's quoted-printable lines), the decoders give back exactly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "mime/base64_encode.h"
#include "mime/transfer_decode.h"
#include "platform/fs/dos_file.h"
#include "platform/text/base64.h"
#include "platform/text/quoted_printable.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The decoder is taken by value, so every call works on its own copy and no state carries over to
// the next. The cut may be anything from 0 to in.size(); past that, the second substr() throws. At
// either end one of the two feeds is empty, which is how callers ask for a reading in one piece.
template <typename Decoder>
std::string decode(Decoder d, std::string_view in, size_t cut, bool* premature = nullptr) {
  std::string out;
  d.feed(in.substr(0, cut), out);
  d.feed(in.substr(cut), out);
  // Only for base64 is the result of finish() passed on; with the other decoder, premature is left
  // untouched.
  if constexpr (std::is_same_v<Decoder, platform::text::Base64Decoder>) {
    bool inside = d.finish(out);
    if (premature) *premature = inside;
  } else {
    d.finish(out);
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
    // Closing is part of the check, so a failed close counts as a failed encoding, and it comes
    // before the next block reopens the file to read it.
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
  for (size_t at = 0, end; at < lines.size(); at = end + 1) {
    end = lines.find('\n', at);
    // A last line without its newline must fail here: npos + 1 wraps to 0 and would start the loop
    // over. The newline is not counted in the 72.
    ORV_FUZZ_CHECK(end != std::string::npos && end - at <= 72,
                   "an encoded line over 72 characters");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t n = in.size();
  // The remainder by n + 1 lets the cut fall at both ends too: with n = 4, a first byte of 7 cuts
  // at 2. One byte reaches no further than position 255.
  size_t cut = n == 0 ? 0 : data[0] % (n + 1);
  using platform::text::Base64Decoder;
  using platform::text::Base64Reading;
  for (Base64Reading reading : {Base64Reading::every_character, Base64Reading::alphabet_only}) {
    bool premature_whole = false, premature_cut = false;
    ORV_FUZZ_CHECK(decode(Base64Decoder(reading), in, n, &premature_whole) ==
                       decode(Base64Decoder(reading), in, cut, &premature_cut),
                   "base64 decoding depends on where the input was cut");
    ORV_FUZZ_CHECK(premature_whole == premature_cut, "base64 end differs with the cut");
  }
  ORV_FUZZ_CHECK(decode(platform::text::QuotedPrintableDecoder(), in, n) ==
                     decode(platform::text::QuotedPrintableDecoder(), in, cut),
                 "quoted-printable decoding depends on where the input was cut");
  // Without a newline the whole input is the line. From "ab\ncd" only "ab" is encoded, and "ab\n"
  // must come back.
  std::string line(in.substr(0, in.find('\n')));
  ORV_FUZZ_CHECK(decode(platform::text::QuotedPrintableDecoder(),
                        platform::text::encode_quoted_printable_line(line), 0) == line + "\n",
                 "quoted-printable did not round-trip");
  base64_round_trip(in);
  return 0;
}
