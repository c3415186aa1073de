#pragma once
// The engine's line reader, for boundary detection and mailcap lines.

#include <cstddef>
#include <string>

namespace platform {
class DosFile;
}

namespace mime {

// Reads one line of at most n - 1 bytes into line_r, stopping after a line feed. The end is
// normalised: a line ending in CR LF comes back ending in "\n", one ending in LF alone comes
// back without a line end, and a trailing CR without LF is dropped.
// Returns false at end of input (nothing read).
bool read_text_line(std::string& line_r, size_t n, platform::DosFile& in);

}  // namespace mime
