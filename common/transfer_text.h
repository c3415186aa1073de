#pragma once
// Undoing the transfer encodings of text for display: quoted-printable (RFC 2045 6.7) and
// base64 (6.8), fed line by line as a body is read, and the "Q" and "B" forms of encoded
// words (RFC 2047 4). Broken input is kept as far as it goes: an '=' not followed by two hex
// digits stands for itself, characters outside the base64 alphabet are skipped.

#include <string>
#include <string_view>

#include "platform/text/base64.h"
#include "platform/text/quoted_printable.h"
#include "platform/text/transfer_encoding.h"

namespace orv {

using platform::text::TransferEncoding;

// "quoted-printable" and "base64", in any case and with blanks around; anything else
// (7bit, 8bit, binary, none) is identity.
TransferEncoding transfer_encoding_named(std::string_view name);

// The display decoders themselves live with the other transfer codecs.
using platform::text::decode_quoted_printable_line;
using Base64Decoder = platform::text::Base64Decoder;  // reads Base64Reading::alphabet_only

// The encoded text of an encoded word: 'Q' (underscore is a blank) or 'B'. False for another
// encoding letter.
[[nodiscard]] bool decode_word_text(char encoding, std::string_view text, std::string& out_r);

}  // namespace orv
