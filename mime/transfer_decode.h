#pragma once
// Decoding a body from its transfer encoding, file to file, streaming through fixed buffers.
//
// The budget is the number of input bytes that belong to the body (the part's end minus the
// input position); nothing beyond it is read, so a group or "=" sequence that it cuts short is
// handled as at the end of the input. A negative budget runs to the end of the input. Each function
// returns the number of bytes written. A base64 body that ends inside a group is reported as
// "Premature EOF!" on the standard error stream; what was decoded so far stays. Write errors are
// left to the caller, who checks the closing of the output.

#include <cstdint>

#include "platform/text/transfer_encoding.h"

namespace platform {
class DosFile;
}

namespace mime {

// The body undone from `encoding` (identity: a plain copy).
int64_t decode_body(platform::DosFile& in, platform::DosFile& out,
                    platform::text::TransferEncoding encoding, int64_t budget);
int64_t copy_body(platform::DosFile& in, platform::DosFile& out, int64_t budget);
int64_t decode_base64(platform::DosFile& in, platform::DosFile& out, int64_t budget);
int64_t decode_quoted_printable(platform::DosFile& in, platform::DosFile& out, int64_t budget);

}  // namespace mime
