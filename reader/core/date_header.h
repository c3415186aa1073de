#pragma once
// The value of a "Date:" header (RFC 822 style, day first, or month first as on a separator
// line). On success sets dayname, month ("Feb"), day ("%d"), year ("%02d" of the full year),
// time ("%02d:%02d:%02d"), time_zone (minutes as "%d", or the zone name) and time_sent.
//
// Contract: returns false and changes nothing when the value is not a date.

#include <string_view>

#include "reader/core/header_draft.h"
#include "reader/core/message_header.h"

namespace orv {

bool parse_date_header(std::string_view value, MessageHeader& header, HeaderDraft& texts_r);
bool parse_date_header(std::string_view value, MessageHeader& header);

}  // namespace orv
