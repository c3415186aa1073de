#pragma once
// A typed address list as it goes into the header block: expanded through the aliases.

#include <string>
#include <string_view>

#include "reader/core/reader.h"

namespace orv {

// Commas count as blanks; empty for an empty list.
std::string expanded_address_list(Reader& reader, std::string_view typed);

}  // namespace orv
