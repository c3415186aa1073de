#pragma once
// The mailcap command that shows a content type as text inside a pager: the first entry for the
// type marked "copiousoutput" in the first usable mailcap file (mailcap_files.h), the entry mail
// readers run to show a part inline. Entries are read as RFC 1524 writes them: a trailing
// backslash joins the next line, "#" starts a comment line, fields are separated by ";" that
// no backslash escapes, and a pattern "major/*" matches every subtype.

#include <optional>
#include <string>
#include <string_view>

namespace orv {

// The command template of the entry for `content_type` (lower case, no parameters), or nothing.
std::optional<std::string> auto_view_command(std::string_view content_type);

// The same, looked up in the text of one mailcap file.
std::optional<std::string> auto_view_command_in(std::string_view mailcap_text,
                                                std::string_view content_type);

// True when `text` holds at least one entry (a comment counts), as the search order asks.
bool mailcap_has_entries(std::string_view text);

}  // namespace orv
