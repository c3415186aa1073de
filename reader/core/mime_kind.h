#pragma once
// Whether a Content-Type needs the MIME viewer: everything but plain US-ASCII text does.

#include <string_view>

namespace orv {

bool needs_mime_viewer(std::string_view type);

}  // namespace orv
