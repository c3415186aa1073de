/*
 * Copies or decodes a body from one open file to another in chunks, starting where the input
 * stands. decode_body picks the routine for the encoding, and the two decoding ones share
 * run_decoder. There a single decoder object sees all the chunks, so a group or "=" sequence may
 * be split between two reads, and at_end finishes what is still pending.
 */
#include "mime/transfer_decode.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/text/base64.h"
#include "platform/text/quoted_printable.h"

namespace mime {

namespace {

constexpr size_t kChunk = 256 * 1024;

// Feeds the body through `decoder` chunk by chunk. The budget is a hard limit: nothing past
// the end of the part (its delimiter line) is ever decoded into it.
template <typename Decoder, typename AtEnd>
int64_t run_decoder(platform::DosFile& in, platform::DosFile& out, int64_t budget, Decoder& decoder,
                    AtEnd at_end) {
  std::vector<unsigned char> buf(kChunk);
  std::string decoded;
  decoded.reserve(kChunk);
  int64_t written = 0;
  // A budget of 0 reads nothing. A negative one is never changed, so only a read that returns
  // nothing ends the loop.
  while (budget != 0) {
    size_t want = buf.size();
    // The last read is cut to what is left: a budget of 300000 is read as 262144 and then 37856
    // bytes.
    if (budget > 0 && static_cast<uint64_t>(budget) < want) want = static_cast<size_t>(budget);
    size_t got = in.read(buf.data(), want);
    if (got == 0) break;
    if (budget > 0) budget -= static_cast<int64_t>(got);
    decoded.clear();
    decoder.feed(std::string_view(reinterpret_cast<const char*>(buf.data()), got), decoded);
    out.write(decoded.data(), decoded.size());
    written += static_cast<int64_t>(decoded.size());
  }
  // The buffer still holds the last chunk, already written, so it is emptied before the decoder's
  // closing output goes in.
  decoded.clear();
  at_end(decoded);
  out.write(decoded.data(), decoded.size());
  return written + static_cast<int64_t>(decoded.size());
}

}  // namespace

int64_t copy_body(platform::DosFile& in, platform::DosFile& out, int64_t budget) {
  std::vector<char> buf(kChunk);
  int64_t written = 0;
  while (budget != 0) {
    size_t want = buf.size();
    if (budget > 0 && static_cast<uint64_t>(budget) < want) want = static_cast<size_t>(budget);
    size_t got = in.read(buf.data(), want);
    if (got == 0) break;
    out.write(buf.data(), got);
    // Counts the bytes handed to write(), whose result is not looked at here.
    written += static_cast<int64_t>(got);
    if (budget > 0) budget -= static_cast<int64_t>(got);
  }
  return written;
}

int64_t decode_base64(platform::DosFile& in, platform::DosFile& out, int64_t budget) {
  platform::text::Base64Decoder decoder(platform::text::Base64Reading::every_character);
  return run_decoder(in, out, budget, decoder, [&decoder](std::string& tail) {
    // finish() returns true when the input stopped inside a group; the tail it gives is written by
    // run_decoder all the same.
    if (decoder.finish(tail)) std::fputs("Premature EOF!\n", stderr);
  });
}

int64_t decode_quoted_printable(platform::DosFile& in, platform::DosFile& out, int64_t budget) {
  platform::text::QuotedPrintableDecoder decoder;
  return run_decoder(in, out, budget, decoder,
                     [&decoder](std::string& tail) { decoder.finish(tail); });
}

int64_t decode_body(platform::DosFile& in, platform::DosFile& out,
                    platform::text::TransferEncoding encoding, int64_t budget) {
  switch (encoding) {
    case platform::text::TransferEncoding::base64:
      return decode_base64(in, out, budget);
    case platform::text::TransferEncoding::quoted_printable:
      return decode_quoted_printable(in, out, budget);
    case platform::text::TransferEncoding::identity:
      // Identity leaves the switch for the plain copy below.
      break;
  }
  return copy_body(in, out, budget);
}

}  // namespace mime
