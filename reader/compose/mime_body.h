#pragma once
// The message file of "Extended Mode": the MIME composer writes it as the rest of the header
// block (its MIME header lines and an empty line) followed by the body.

#include <string>

#include "reader/screen/text_screen.h"

namespace orv {

// True when the file begins with header lines ("Name: value", continued by lines that start
// with a blank or tab) ended by an empty line.
bool begins_with_header_block(const std::string& path);

// Before sending in Extended Mode: true when the composer wrote the file. Otherwise (it was
// cancelled, or could not run) the file's text would be sent as header lines; the error line
// says so and false is returned.
bool mime_body_ready(TextScreen& screen, const std::string& message_path);

}  // namespace orv
