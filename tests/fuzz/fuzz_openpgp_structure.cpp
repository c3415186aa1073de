// A message through the PGP/MIME structure finder, and through the PGP/MIME builder and back:
// whatever the input, the signed part found is in CR LF form, the finder reads a message the
// same with LF and CR LF lines, and what the builder makes of a message the finder finds again
// with the very bytes that were signed. No GnuPG here: only the structure is read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reader/compose/openpgp_mime.h"
#include "reader/core/openpgp_structure.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using orv::OpenPgpForm;

bool crlf_only(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return true;
}

std::string with_crlf(std::string_view lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The body of a leaf entity as the builder left it: nothing a relay or a mailbox would change.
void check_safe_leaf(std::string_view message, const std::string& entity) {
  std::string header(message.substr(0, message.find("\n\n")));
  for (char& c : header) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (header.find("content-") != std::string::npos) return;  // only the builder's own labels
  size_t body = entity.find("\n\n");
  ORV_FUZZ_CHECK(body != std::string::npos, "an entity without its empty line");
  std::string_view rest = std::string_view(entity).substr(body + 2);
  size_t column = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(rest[i]);
    if (c == '\n') {
      ORV_FUZZ_CHECK(i == 0 || (rest[i - 1] != ' ' && rest[i - 1] != '\t'),
                     "a signed line ends in a blank");
      column = 0;
      continue;
    }
    ORV_FUZZ_CHECK(c < 0x80 && c != '\r' && c != 0, "an 8-bit or control byte in a signed body");
    ORV_FUZZ_CHECK(++column <= 76, "a signed line over 76 characters");
    ORV_FUZZ_CHECK(column != 1 || !rest.substr(i).starts_with("From "),
                   "a signed line begins \"From \"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string message(reinterpret_cast<const char*>(data), size);

  orv::OpenPgpParts found = orv::find_openpgp_parts(message);
  if (found.form == OpenPgpForm::mime_signed)
    ORV_FUZZ_CHECK(crlf_only(found.signed_part), "a signed part with a bare line feed");
  if (message.find('\r') == std::string::npos) {
    orv::OpenPgpParts again = orv::find_openpgp_parts(with_crlf(message));
    ORV_FUZZ_CHECK(again.form == found.form, "CR LF lines read as another form");
    ORV_FUZZ_CHECK(again.signed_part == found.signed_part, "CR LF lines give other signed bytes");
  }

  // The builder over the input as an outgoing message (the reader writes LF lines).
  std::string lf;
  for (char c : message)
    if (c != '\r') lf += c;
  orv::OpenPgpSplit split = orv::split_for_openpgp(lf);
  if (lf.find("\n\n") != std::string::npos) check_safe_leaf(lf, split.entity);
  const std::string signature = "-----BEGIN PGP SIGNATURE-----\nx\n-----END PGP SIGNATURE-----\n";
  std::string boundary = orv::openpgp_boundary({split.entity, split.outer});
  std::string built = orv::signed_message(split, signature, "pgp-sha256", boundary);
  orv::OpenPgpParts back = orv::find_openpgp_parts(built);
  // An outer field that folds a Content-Type of its own into the header could not be told
  // apart; the builder keeps only non-content fields outside, so the form must be found.
  ORV_FUZZ_CHECK(back.form == OpenPgpForm::mime_signed, "a built signed message is not found");
  ORV_FUZZ_CHECK(back.signed_part == orv::signed_text(split.entity),
                 "the signed bytes found are not the ones signed");
  const std::string armored = "-----BEGIN PGP MESSAGE-----\nx\n-----END PGP MESSAGE-----\n";
  built = orv::encrypted_message(split, armored, orv::openpgp_boundary({split.outer, armored}));
  back = orv::find_openpgp_parts(built);
  ORV_FUZZ_CHECK(back.form == OpenPgpForm::mime_encrypted,
                 "a built encrypted message is not found");
  return 0;
}
