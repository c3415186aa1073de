#pragma once
// The time zone of a message's date as a person reads it: the folder keeps a numeric zone as
// its minutes east of UTC ("60"), which is shown in the form of the Date: header ("+0100"); a
// zone name ("est", "gmt") is shown as the name, in capitals.

#include <string>
#include <string_view>

namespace orv {

std::string zone_text(std::string_view stored_zone);

}  // namespace orv
