#pragma once
// Base64 encoding for the composer: 72 characters a line, each line ended by a line feed.
// An empty input gives no output at all. Returns false when reading or writing failed.

namespace platform {
class DosFile;
}

namespace mime {

bool encode_base64(platform::DosFile& in, platform::DosFile& out);

}  // namespace mime
