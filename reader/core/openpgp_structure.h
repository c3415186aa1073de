#pragma once
// Finds the OpenPGP pieces of a message: the two parts of a PGP/MIME multipart/signed or
// multipart/encrypted body (RFC 3156), or an inline armored block in a plain text body. Only the
// structure is read here; nothing is verified or decrypted.
//
// The message is given whole (header, empty line, body), its lines ended by LF or CR LF. The
// signed part of multipart/signed comes back exactly as it was signed: every line ended by
// CR LF, without the line end that belongs to the delimiter after it.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class OpenPgpForm {
  none,
  mime_signed,     // signed_part, signature
  mime_encrypted,  // armored (the application/octet-stream part)
  inline_signed,   // armored: from "-----BEGIN PGP SIGNED MESSAGE-----" to the signature's end
  inline_encrypted,
};

struct OpenPgpParts {
  OpenPgpForm form = OpenPgpForm::none;
  std::string signed_part;
  std::string signature;
  std::string armored;
  // Inline forms: the text of the body before and after the armored block (LF lines).
  std::string text_before, text_after;
};

// The lines of a text without their line ends (LF, CR LF); a last line without one counts.
std::vector<std::string_view> lines_of(std::string_view text);

// The first value of header field `name` (case-blind) of a header block, unfolded; empty when
// absent.
std::string header_field_value(std::string_view header, std::string_view name);

OpenPgpParts find_openpgp_parts(std::string_view message);

}  // namespace orv
