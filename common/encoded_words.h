#pragma once
// Header text with RFC 2047 encoded words ("=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=") shown as UTF-8:
// the sender and subject in the reader's index, its pager and its dialogs.
//
// A word's bytes that are not valid in its character set come out as U+FFFD (a character set
// the system does not know is read as UTF-8); a malformed word is left as it stands. Blanks between
// two encoded words are dropped (RFC 2047 6.2), and neighbouring words of one character set are
// joined before conversion, so a character split over two words comes out whole. Nothing else of
// the text changes.

#include <string>
#include <string_view>

namespace orv {

std::string decode_encoded_words(std::string_view text);

// Quick test, so that plain headers cost nothing.
inline bool has_encoded_words(std::string_view text) {
  return text.find("=?") != std::string_view::npos;
}

}  // namespace orv
