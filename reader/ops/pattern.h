#pragma once
// Tagging, deleting and undeleting by pattern (Ctrl-T, Ctrl-D, Ctrl-U) and the '/' search of
// the sender and subject or, after a second '/', of the whole text as the pager shows it
// (decoded header words and bodies). Matching is a case-insensitive substring test (Latin,
// Greek and Cyrillic letters too); an empty pattern never matches. Both searches go round to
// the top after the last message, with "Search wrapped to top." as the error text.
//
// mark_by_pattern: true when the current message was among those changed. search_pattern:
// true when a message was found (it is then current) or an empty whole-text pattern given.
// search_text: true when found (or the folder could not be positioned, which is reported).

#include <string_view>

#include "reader/core/reader.h"

namespace orv {

// action: TAGGED, DELETED, or 0 for undelete.
bool mark_by_pattern(Reader& reader, int action);
bool search_pattern(Reader& reader);
bool search_text(Reader& reader, std::string_view pattern);

}  // namespace orv
