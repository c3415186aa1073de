#pragma once
// The weed list: header prefixes hidden when a message is displayed (the options' weedout).
// The defaults come first, then the marker "*end-of-defaults*", then the user's entries.
// Overflowing the 150 entries ends the program.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct Reader;

// True when the line begins with any entry (case-sensitive prefixes; the marker counts too).
bool weeded(const std::vector<std::string>& weeds, std::string_view line);
// Words split at tabs, blanks, commas and quotes; "*end-of-user-headers*" ends the text; '_'
// stands for a blank.
void add_weed_words(Reader& reader, std::vector<std::string>& weeds, std::string_view text);
void load_default_weeds(std::vector<std::string>& weeds);

}  // namespace orv
