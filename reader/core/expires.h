#pragma once
// The value of an "Expires:" header: day month year [time], the month-first forms, or the
// compact digits yymmddhhmm. Sets EXPIRED in `status_r` when the local date and time now has
// reached that date; a value that is not a date changes nothing.

#include <cstdint>
#include <ctime>
#include <string_view>

namespace orv {

void parse_expires(std::string_view text, uint16_t& status_r);
// The same against a given local time (for tests and for callers that already know the time).
void parse_expires(std::string_view text, uint16_t& status_r, const std::tm& now);

}  // namespace orv
