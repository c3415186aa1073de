#pragma once
// The texts of an outgoing message's header block: the date, the wrapped address headers, the
// In-Reply-To text, the Message-ID, and RFC 2047 words for header text that is not ASCII.

#include <ctime>
#include <string>
#include <string_view>

namespace orv {

// "Thu, 24 Dec 2026 11:05:09 +0100": four-digit year and the numeric offset of local time
// (RFC 5322), for `when` in the machine's time zone.
std::string date_text(std::time_t when);
inline std::string date_text() { return date_text(std::time(nullptr)); }

// The comma-separated `list` as a header value after a name of `name_length` characters:
// items joined by ", ", and a line that would pass column 80 continued on a new line after a
// tab.
std::string format_address_header(std::string_view list, int name_length);

// A unique message id "<time.pid.random@host>" for `host`.
std::string make_message_id(std::string_view host);

// `text` as it may stand in a header: unchanged when it is ASCII, else each word that is not
// ASCII as an RFC 2047 encoded word (UTF-8, Q encoding).
std::string encode_header_words(std::string_view text);

// Whether `text` holds a byte above 127.
bool has_eight_bit(std::string_view text);

}  // namespace orv
