#pragma once
// The PGP/MIME forms of an outgoing message (RFC 3156): the message's content (its Content-*
// fields and body) becomes the first part of a multipart/signed body or the encrypted part of a
// multipart/encrypted one; the other header fields stay outside. Text only: the signing and
// encrypting are GnuPG's (platform/crypto/openpgp_engine.h).
//
// Messages are LF-line texts, header, empty line, body, as the reader writes its data file.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct OpenPgpSplit {
  std::string outer;   // header fields that stay outside, each ended by LF
  std::string entity;  // the content: its Content-* fields, an empty line, the body (LF lines)
};

// Splits a message; a message without content fields gets "Content-Type: text/plain;
// charset=us-ascii". The content is made safe for signing on the way: a body (or a part of a
// multipart body) that holds 8-bit bytes, lines over 76 characters, blanks at a line's end or a
// line beginning "From " is re-encoded quoted-printable (text) or base64 (anything else), since
// a relay or a mailbox may change any of these and break the signature.
OpenPgpSplit split_for_openpgp(std::string_view message);

// LF lines as CR LF lines (the canonical form that is signed and encrypted).
std::string with_crlf(std::string_view lf_text);

// The text of `entity` that a multipart/signed signature covers: CR LF lines, the last one's
// line end too (signed_message puts the delimiter's own line end after it).
std::string signed_text(std::string_view entity);

// A boundary that none of `texts` holds.
std::string openpgp_boundary(const std::vector<std::string_view>& texts);

// The whole messages, LF lines.
std::string signed_message(const OpenPgpSplit& split, std::string_view signature,
                           std::string_view micalg, std::string_view boundary);
std::string encrypted_message(const OpenPgpSplit& split, std::string_view armored,
                              std::string_view boundary);

// The addresses of an address list ("a@b, Name <c@d>", or blank-separated words), each bare;
// a local name gets "@" and `domain`.
std::vector<std::string> list_addresses(std::string_view list, std::string_view domain);

}  // namespace orv
