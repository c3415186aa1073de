#pragma once
// Walking a MIME message into the flat list of its playable body parts.
//
// Every header block is matched against the mailcap database first; an enclosed message is
// walked in place (one in base64 or quoted-printable from a decoded copy); a multipart body
// pushes its delimiter and walks its parts until a closing delimiter lowers the depth again.
// A part that no entry matches is listed through the "text/plain" entry with its own header
// block as data, or skipped to its delimiter when there is no such entry.
//
// Mail that is not quite right still walks: the end of the input, or a delimiter line of an
// enclosing multipart, closes every multipart still open (the engine notes the message as
// incomplete); a header block that runs into a delimiter line ends there, with an empty body.
// A message that cannot be walked at all (its own header block running into the end of the
// file, or nesting beyond any real message) ends the program through fatal_error.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mime/tarvo.h"

namespace mime {

inline constexpr int kMaxNesting = 1000;

// Walks from the input position; returns the engine's parts list.
std::vector<BodyPart>& walk_message(Tarvo& engine,
                                    std::optional<std::string_view> default_type = std::nullopt);

// True when `line` is a delimiter line of an open multipart; it closes every level inside its
// own, and a closing delimiter its own level too.
bool match_boundary(std::string_view line, Tarvo& engine);

// Reads past the rest of the current body and the delimiter line after it; returns the offset
// of the line break before that line (where the body ends), the end-of-file offset when none
// comes, or -1 outside any multipart.
int64_t skip_to_boundary(Tarvo& engine);

}  // namespace mime
