#pragma once
// Header blocks of a message or body part: Content-Type with its parameters and
// Content-Transfer-Encoding.
//
// Header values are unfolded (RFC 5322 2.2.3) before they are parsed; the header text keeps
// the block as it stood. Unparsable parameters and unknown encodings are reported on the
// standard error stream only.

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/transfer_encoding.h"

namespace mime {

struct Tarvo;
using platform::text::TransferEncoding;

enum class HeaderEnd {
  kBody,        // the empty line, or a line that is no header line (the body's first): the
                // input stands at the first body byte
  kDelimiter,   // a delimiter line of an open multipart, now read: the engine's
                // position.last_delimiter
  kEndOfInput,  // the input ended inside the block, inside a multipart or a decoded message
};

// Reads the header block at the input position and fills the engine's header text, content
// type, parameters and encoding name. Without a Content-Type header the type is
// `default_type`, or "text/plain" when none is given. When the input ends inside the block
// and no multipart is open, outside any decoded message, the program ends through
// fatal_error ("Could not find end of mail headers").
HeaderEnd read_header_block(Tarvo& engine, std::optional<std::string_view> default_type);

// The same on a block already in memory (carriage returns removed, closing empty line not
// included).
void parse_header_block(Tarvo& engine, std::string_view block,
                        std::optional<std::string_view> default_type);

// Splits the parameters off a Content-Type value into the engine's list; returns the type part.
std::string_view parse_content_parameters(Tarvo& engine, std::string_view value);

// Sets the header's encoding from its encoding name (base64, quoted-printable, else identity).
TransferEncoding transfer_encoding(Tarvo& engine);

// The newest parameter of exactly this (lower-case) name, or nothing.
[[nodiscard]] std::optional<std::string> content_parameter(const Tarvo& engine,
                                                           std::string_view name);

// A value in double quotes without its quotes and backslashes; any other value unchanged.
std::string unquote_value(std::string_view value);

}  // namespace mime
