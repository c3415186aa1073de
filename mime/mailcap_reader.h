#pragma once
// Reading mailcap entries in this package's dialect of RFC 1524.
//
// Lines are read 255 characters at a time; a trailing backslash joins the next line on with
// nothing between; a line starting with "#" is a comment entry; the first ";" ends the type,
// later unescaped ";" separate fields; "\x" stands for x, and "\%" for "%%" so that command
// expansion later gives one literal "%". A joined entry longer than 2000 characters ends the
// program ("Mailcap entry to long!").

#include <optional>
#include <string>
#include <string_view>

#include "mime/mailcap_entry.h"

namespace platform {
class DosFile;
}

namespace mime {

inline constexpr size_t kMailcapLineMax = 255;
inline constexpr size_t kMailcapEntryMax = 2000;

// One logical entry from `in` (opened as text). Nothing for a blank or invalid entry; the
// caller goes on until in.eof(). An entry without ";" is reported on the standard error stream.
std::optional<MailcapEntry> read_mailcap_entry(platform::DosFile& in);

// The same for the gathered text of one entry (continuations already joined).
std::optional<MailcapEntry> parse_mailcap_entry(std::string_view text);

// Copies `text` up to its first unescaped ";" into field_r, resolving escapes. Returns what
// follows that ";", or nothing when the text ended first.
std::optional<std::string_view> split_mailcap_field(std::string_view text, std::string& field_r);

}  // namespace mime
