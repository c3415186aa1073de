/*
 * Picks the decoder that a transfer-encoding name or an encoded word's letter calls for; the
 * decoding itself is done by the platform codecs.
 */
#include "common/transfer_text.h"

#include "platform/text/ascii_case.h"

namespace orv {

TransferEncoding transfer_encoding_named(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  // A trailing ';' goes with the blanks, in whatever order they stand, so "base64 ;" still reads
  // as base64.
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == ';'))
    name.remove_suffix(1);
  std::string lowered = platform::text::ascii_lower(name);
  if (lowered == "quoted-printable") return TransferEncoding::quoted_printable;
  if (lowered == "base64") return TransferEncoding::base64;
  return TransferEncoding::identity;
}

bool decode_word_text(char encoding, std::string_view text, std::string& out_r) {
  switch (platform::text::ascii_lower(encoding)) {
    case 'q':
      platform::text::decode_quoted_printable_escapes(text, true, out_r);
      return true;
    case 'b': {
      // A new decoder for each word, so no unfinished group carries over into the next one.
      Base64Decoder decoder;
      decoder.feed(text, out_r);
      decoder.finish(out_r);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace orv
