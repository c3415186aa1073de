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
// items joined by ", ", and a line that would pass column 78 continued on a new line after a
// tab (RFC 5322 2.1.1).
std::string format_address_header(std::string_view list, int name_length);

// A unique message id "<time.pid.random@host>" for `host`.
std::string make_message_id(std::string_view host);

// What a header text is: typed text (a subject) is sent so that it arrives as typed, so a word
// that a mail reader would take for an encoded word ("=?...") is encoded too; address lists
// may carry encoded words of the headers they were taken from, which are left to be decoded.
enum class HeaderText { typed, addresses };

// `text` as it may stand in a header: unchanged when it is plain ASCII, else each word that is
// not ASCII (or, in typed text, looks like an encoded word) as RFC 2047 encoded words (UTF-8,
// Q encoding, at most 60 characters each). Punctuation around a word
// ("(", ")", ",", "<", ">", '"') stays outside its encoded words, so comments and lists keep
// their shape.
std::string encode_header_words(std::string_view text, HeaderText kind = HeaderText::typed);

// A header line "Name: value" (which may hold folds already) folded at blanks so that no line
// passes 78 characters where a blank allows it (RFC 5322 2.1.1, 2.2.3); no line end added.
std::string fold_header_line(std::string_view line);

// The From: value "Full Name <address>": the name quoted when it holds specials, encoded when
// it is not ASCII; the bare address when the name is empty.
std::string from_header_value(std::string_view full_name, std::string_view address);

// The References: of a reply (RFC 5322 3.6.4): the parent's References, else its In-Reply-To
// id, then the parent's Message-ID; only message ids ("<...@...>") are kept, each once.
std::string reply_references(std::string_view parent_references,
                             std::string_view parent_in_reply_to, std::string_view parent_id);

// Whether `text` holds a byte above 127.
bool has_eight_bit(std::string_view text);

}  // namespace orv
