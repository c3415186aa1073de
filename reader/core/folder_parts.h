#pragma once
// Where a large folder can be cut so that its parts can be scanned at the same time.
//
// A part starts at a line that begins with "From " and parses as a From_ line: such a line
// starts a new message whatever the scanner's state before it, so a part's index does not
// depend on the parts before it (MMDF separators aside, which the scanner reports).

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/fs/dos_file.h"

namespace orv {

// True when the raw line at the start of `bytes` (the bytes from a line start on) is read by
// the folder reader as a separator that starts a message. A line whose end is not within
// `bytes` is not taken.
bool starts_message_anywhere(std::string_view bytes);

// Start offsets of up to `parts` parts of the first `size` bytes of `folder`, the first being 0.
// Part k is looked for from size * k / parts up to the next such point; where none is found
// there the part is left out, so fewer starts come back (just {0} when none is found).
std::vector<int64_t> folder_part_starts(const platform::DosFile& folder, int64_t size, int parts);

}  // namespace orv
