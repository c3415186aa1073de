#pragma once
// Writing a mailcap database back to a file, one line per entry, comments included.
//
// Commands, tests and field values are written with ";" and "\" escaped, and the fields in
// their original order, and fields follow "; " with no space before the ";" (the reader keeps
// values untrimmed), so that the reader gives back the same entries. An entry whose command
// is empty is written as "type;" rather than as an empty line that would lose its type.
// A line longer than one read of the reader is continued with "\" on the next.

#include "mime/mailcap_database.h"

namespace platform {
class DosFile;
}

namespace mime {

// One entry as its line (without the line end).
std::string mailcap_line(const MailcapEntry& entry);

// One entry as written to the file: its line, continued with "\" where it is longer than one
// read of the reader, with its line end.
std::string mailcap_text(const MailcapEntry& entry);

// Writes every entry of `db` to `out`. False when a write failed.
bool write_mailcap(const MailcapDatabase& db, platform::DosFile& out);

}  // namespace mime
