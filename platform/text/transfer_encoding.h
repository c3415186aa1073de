#pragma once
// The content transfer encodings of MIME (RFC 2045 6) that need undoing; 7bit, 8bit and binary
// are all identity.

namespace platform::text {

enum class TransferEncoding { identity, quoted_printable, base64 };

}  // namespace platform::text
