#pragma once
// The recipient list an outgoing message is handed to the spool writer with, and the
// bounce-back copy of a message sent along a bang path.

#include <string>
#include <string_view>

namespace orv {

// Removes "host!" and "host.domain!" (`host`, `full_host`) from the start of every word.
std::string strip_own_host(std::string_view list, std::string_view host,
                           std::string_view full_host);

// Every word in double quotes, one blank between words; a quoted part inside a word stays
// together and its quote marks become \".
std::string quote_words(std::string_view text);

// The recipients file: one recipient a line, split at blanks, newlines and commas; a quoted
// part is copied with its quotes.
std::string recipients_file_text(std::string_view list);

// The '!' hops of the first word of `text`; 0 when that word holds '@', '%' or ':'.
int count_bang_hops(std::string_view text);

// The way back over the hops of the first word of `text` and on to `host`!`user`.
std::string bounce_address(std::string_view text, std::string_view host, std::string_view user);

}  // namespace orv
