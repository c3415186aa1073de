#pragma once
// A forward in Extended Mode: the MIME composer writes the message file anew, so the message
// being forwarded waits in a file of its own and is joined to the composed body afterwards as
// a message/rfc822 part (RFC 2046 5.2.1), as mail programs forward "as attachment".
//
// Contract: true when `body_path` holds the joined body. `body_path` holds what the composer
// wrote (header lines, an empty line, the body), or nothing when it wrote nothing; the body is
// then the forwarded message alone. False (the files as they were, errno set) when a file
// could not be read or the result could not be written whole.

#include <string>

namespace orv {

bool attach_forwarded_message(const std::string& body_path, const std::string& forwarded_path);

}  // namespace orv
