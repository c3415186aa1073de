#pragma once
// Writing a body part's decoded data to a file.
//
// The engine's input must stand at the part's start and its header's encoding be the part's. The
// budget is the part's end minus that position (a part running to the end of the file has no
// limit). A file that cannot be made or closed ends the program through fatal_error ("Can't
// create temporary file", "Can't write temporary file"). Returns true when the file came out
// empty.

#include <memory>
#include <string_view>

#include "mime/tarvo.h"

namespace mime {

// Creates (or truncates) `file_name` and writes the part into it: "File As".
bool write_part_file(Tarvo& engine, const BodyPart& part, std::string_view file_name);

// Writes the part into a file already created, then closes it.
bool write_part_file(Tarvo& engine, const BodyPart& part, std::unique_ptr<platform::DosFile> out);

// Places a fresh engine's input on the part: opens the part's file at its start and takes its
// encoding. False when the file cannot be opened.
bool open_part_input(Tarvo& engine, const BodyPart& part);

}  // namespace mime
