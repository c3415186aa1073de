/*
 * Feeds whole mail messages as strings to find_openpgp_parts and compares the form it reports and
 * the pieces it cuts out. The form tells which fields a test then reads: signed_part and signature
 * for mime_signed, armored for mime_encrypted, and armored with the text on both sides for the
 * inline forms. The tests share no changing state, so they can run in any order.
 */
#include "reader/core/openpgp_structure.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Puts a CR before each LF. The input must have bare LF line ends, since a CR LF in it would come
// out as CR CR LF.
std::string crlf(std::string_view lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Holds several awkward but legal shapes at once: parameters folded with a tab and with a space,
// text before the first delimiter and after the last, and an empty line at the end of the signed
// part.
const std::string signed_message =
    "From: Ann <ann@x.example>\n"
    "Subject: signed\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/signed; micalg=pgp-sha256;\n"
    "\tprotocol=\"application/pgp-signature\";\n"
    " boundary=\"b1\"\n"
    "\n"
    "This is the preamble.\n"
    "--b1\n"
    "Content-Type: text/plain\n"
    "\n"
    "line one\n"
    "\n"
    "--b1 \t\n"
    "Content-Type: application/pgp-signature\n"
    "\n"
    "-----BEGIN PGP SIGNATURE-----\nabc\n-----END PGP SIGNATURE-----\n"
    "--b1--\n"
    "epilogue\n";

TEST(OpenPgpStructure, MultipartSignedGivesTheExactSignedBytesWhateverTheLineEnds) {
  for (const std::string& message : {signed_message, crlf(signed_message)}) {
    // "line one" is followed by two LFs. The second belongs to the delimiter, so one line end
    // stays, and it becomes CR LF because the signature is made over that form.
    OpenPgpParts parts = find_openpgp_parts(message);
    ASSERT_EQ(parts.form, OpenPgpForm::mime_signed);
    // CR LF lines; the line end before the delimiter (padded with blanks) is not signed.
    EXPECT_EQ(parts.signed_part, "Content-Type: text/plain\r\n\r\nline one\r\n");
    // The armor has LF ends even when the message came with CR LF.
    EXPECT_EQ(parts.signature, "-----BEGIN PGP SIGNATURE-----\nabc\n-----END PGP SIGNATURE-----");
  }
}

TEST(OpenPgpStructure, MultipartEncryptedGivesTheArmoredPart) {
  std::string message =
      "Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=e\n\n"
      "--e\nContent-Type: application/pgp-encrypted\n\nVersion: 1\n\n"
      "--e\nContent-Type: application/octet-stream\n\n"
      "-----BEGIN PGP MESSAGE-----\nxyz\n-----END PGP MESSAGE-----\n--e--\n";
  OpenPgpParts parts = find_openpgp_parts(message);
  ASSERT_EQ(parts.form, OpenPgpForm::mime_encrypted);
  // The line end after the END line belongs to the closing delimiter. The inline forms below have
  // no delimiter and keep theirs.
  EXPECT_EQ(parts.armored, "-----BEGIN PGP MESSAGE-----\nxyz\n-----END PGP MESSAGE-----");
}

// Shapes that must not be taken for PGP/MIME: they are shown as ordinary messages.
TEST(OpenPgpStructure, MalformedOrForeignShapesAreNone) {
  // In the longer-boundary row the header names b while the lines read --bb, so comparing only the
  // first three characters would wrongly find two parts.
  struct Row {
    const char* why;
    std::string message;
  } rows[] = {
      {"S/MIME protocol",
       "Content-Type: multipart/signed; protocol=\"application/pkcs7-signature\"; boundary=b\n\n"
       "--b\n\nx\n--b\nContent-Type: application/pkcs7-signature\n\ns\n--b--\n"},
      {"no closing delimiter",
       "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=b\n\n"
       "--b\n\nx\n--b\nContent-Type: application/pgp-signature\n\ns\n"},
      {"three parts",
       "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=b\n\n"
       "--b\n\nx\n--b\n\ny\n--b\nContent-Type: application/pgp-signature\n\ns\n--b--\n"},
      {"second part not a signature",
       "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=b\n\n"
       "--b\n\nx\n--b\nContent-Type: text/plain\n\ns\n--b--\n"},
      {"no boundary",
       "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"\n\nbody\n"},
      {"a boundary that only starts a longer one",
       "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=b\n\n"
       "--bb\n\nx\n--bb\nContent-Type: application/pgp-signature\n\ns\n--bb--\n"},
      {"armor in an HTML body",
       "Content-Type: text/html\n\n-----BEGIN PGP MESSAGE-----\nx\n-----END PGP MESSAGE-----\n"},
      {"armor without its end", "Subject: x\n\n-----BEGIN PGP SIGNED MESSAGE-----\nHash: x\n"},
      {"no body", "Subject: x\n"},
      {"empty", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(find_openpgp_parts(row.message).form, OpenPgpForm::none) << row.why;
  }
}

TEST(OpenPgpStructure, InlineBlocksWithTheTextAroundThemAndTransferEncodingUndone) {
  // The three pieces put end to end give the decoded body: =3D has become = and the CR LF pairs
  // inside the base64 text have become LF.
  struct Row {
    const char* why;
    std::string message;
    OpenPgpForm form;
    std::string before, armored, after;
  } rows[] = {
      {"clear-signed",
       "Subject: x\n\nHi\n-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\ntext\n"
       "-----BEGIN PGP SIGNATURE-----\nsig\n-----END PGP SIGNATURE-----\nBye\n",
       OpenPgpForm::inline_signed, "Hi\n",
       "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\ntext\n"
       "-----BEGIN PGP SIGNATURE-----\nsig\n-----END PGP SIGNATURE-----\n",
       "Bye\n"},
      {"encrypted, quoted-printable",
       "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\n"
       "-----BEGIN PGP MESSAGE-----\nab=3Dcd\n-----END PGP MESSAGE-----\n",
       OpenPgpForm::inline_encrypted, "",
       "-----BEGIN PGP MESSAGE-----\nab=cd\n-----END PGP MESSAGE-----\n", ""},
      {"encrypted, base64 with CR LF inside",
       "Content-Transfer-Encoding: base64\n\n"
       "LS0tLS1CRUdJTiBQR1AgTUVTU0FHRS0tLS0tDQp4DQotLS0tLUVORCBQR1AgTUVTU0FHRS0tLS0tDQo=\n",
       OpenPgpForm::inline_encrypted, "",
       "-----BEGIN PGP MESSAGE-----\nx\n-----END PGP MESSAGE-----\n", ""},
  };
  for (const Row& row : rows) {
    OpenPgpParts parts = find_openpgp_parts(row.message);
    EXPECT_EQ(parts.form, row.form) << row.why;
    EXPECT_EQ(parts.text_before, row.before) << row.why;
    EXPECT_EQ(parts.armored, row.armored) << row.why;
    EXPECT_EQ(parts.text_after, row.after) << row.why;
  }
}

TEST(OpenPgpStructure, HeaderFieldValuesAreUnfoldedAndCaseBlind) {
  // Unfolding removes the line end and keeps the blank after it, so "text/plain;" and "
  // charset=utf-8" join with one space. The blank before the colon is no part of the name.
  std::string header = "Subject: a\nCONTENT-TYPE : text/plain;\n charset=utf-8\nX: y\n";
  EXPECT_EQ(header_field_value(header, "content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(header_field_value(header, "Missing"), "");
}

}  // namespace
}  // namespace orv
