#pragma once
// Opening a folder and building its message index in the reader's folder. The incoming mailbox is
// copied, under the mailbox lock, into a private copy that the reader then works on; new mail
// is read by scanning only what was appended since the last scan. A full scan of a large
// folder reads it in parts on several threads (parallel_scan.h), with the same result.
//
// Contract: newmbox always returns 0 (failures end the program through the exits, a file that
// is not a folder is reported and the previous folder read again). read_headers returns the
// message count, or -1 when the file is not a folder.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

struct Reader;
struct ReaderPaths;
struct TextScreen;

int newmbox(Reader& reader, std::string_view name, bool add_new_only);
int read_headers(Reader& reader, bool add_new_only);

int folder_type_of(const ReaderPaths& paths, std::string_view name);
// Name of the private copy of the incoming mailbox `name`.
std::string private_copy_name(Reader& reader, std::string_view name);

// Size of a file by name; a file that cannot be examined ends the program.
int64_t file_size(Reader& reader, std::string_view name);

}  // namespace orv
