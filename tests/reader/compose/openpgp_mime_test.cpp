/*
 * Splits messages into the header fields that stay outside and the entity to be signed or
 * encrypted, wraps that entity in a multipart message, and has the reader's own search find the
 * parts again. The order is fixed: split_for_openpgp first, then openpgp_boundary with the texts
 * the boundary will enclose, then signed_message or encrypted_message, then find_openpgp_parts. No
 * cryptography takes part, so only structure and exact bytes are compared. The last tests cover
 * boundaries, line ends and address lists on their own.
 */
#include "reader/compose/openpgp_mime.h"

#include <gtest/gtest.h>

#include "reader/core/openpgp_structure.h"

namespace orv {
namespace {

TEST(OpenPgpMime, ContentFieldsGoInsideTheOthersStayOutside) {
  OpenPgpSplit split = split_for_openpgp(
      "From: Joe <joe@h.example>\nTo: ann@x.example\nMIME-Version: 1.0\n"
      "Content-Type: text/plain;\n charset=us-ascii\nSubject: hi\n\nbody\n");
  // MIME-Version ends up in neither half: signed_message writes its own, and keeping the old one
  // would give the message two.
  EXPECT_EQ(split.outer, "From: Joe <joe@h.example>\nTo: ann@x.example\nSubject: hi\n");
  // The folded charset line moves with its field, fold intact, and the blank line that ends the
  // fields is part of the entity, so the signature covers it too.
  EXPECT_EQ(split.entity, "Content-Type: text/plain;\n charset=us-ascii\n\nbody\n");

  // A plain message without content fields is labelled as what it is.
  split = split_for_openpgp("Subject: plain\n\nbody\n");
  EXPECT_EQ(split.entity, "Content-Type: text/plain; charset=us-ascii\n\nbody\n");
}

// What a relay or a mailbox might change is encoded before it is signed.
TEST(OpenPgpMime, BodiesAreMadeSafeForSigning) {
  // A quoted-printable line holds at most 76 characters, so these 100 come out as 75 and the "="
  // of a soft break, then the other 25.
  const std::string long_line(100, 'x');
  // Only the entity is compared, not the outer fields. An encoding field already there is
  // rewritten in its place, and a missing one is added after Content-Type.
  struct Row {
    const char* why;
    std::string message, entity;
  } rows[] = {
      {"7-bit text stays as it is", "Content-Type: text/plain\n\nplain text\n.\n",
       "Content-Type: text/plain\n\nplain text\n.\n"},
      {"8-bit text",
       "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
       "8bit\n\nGr\xc3\xbc\xc3\x9f"
       "e\n",
       "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
       "Gr=C3=BC=C3=9Fe\n"},
      {"a From_ line and a blank at the end", "Subject: x\n\nFrom here on\ntrailing \n",
       "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: quoted-printable\n\n"
       "=46rom here on\ntrailing=20\n"},
      {"a long line is broken softly", "Subject: x\n\n" + long_line + "\n",
       "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: "
       "quoted-printable\n\n" +
           std::string(75, 'x') + "=\n" + std::string(25, 'x') + "\n"},
      {"\"From \" after a soft line break", "Subject: x\n\n" + std::string(75, 'x') + "From y\n",
       "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: "
       "quoted-printable\n\n" +
           std::string(75, 'x') + "=\n=46rom y\n"},
      {"already quoted-printable",
       "Content-Transfer-Encoding: quoted-printable\nContent-Type: text/plain\n\na=3Db\n",
       "Content-Transfer-Encoding: quoted-printable\nContent-Type: text/plain\n\na=3Db\n"},
      {"8-bit in one part of a multipart body",
       "Content-Type: multipart/mixed; boundary=\"m\"\n\npre\n--m\nContent-Type: text/plain\n\n"
       "caf\xc3\xa9\n--m\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: "
       "8bit\n\n"
       "\x01\xff\n--m\nContent-Type: text/plain\n\nascii\n--m--\n",
       "Content-Type: multipart/mixed; boundary=\"m\"\n\npre\n--m\nContent-Type: text/plain\n"
       "Content-Transfer-Encoding: quoted-printable\n\ncaf=C3=A9\n--m\n"
       "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\nAf8=\n\n"
       "--m\nContent-Type: text/plain\n\nascii\n--m--\n"},
  };
  // "From " has to be looked for in the lines as written out, not as read: in the row with 75 x's
  // it starts a line only because the soft break falls before it. In the multipart row each part
  // is judged alone: the text part becomes quoted-printable, the two octet-stream bytes 01 ff
  // become Af8= in base64, and the ASCII part and the multipart's own header stay untouched.
  for (const Row& row : rows) {
    EXPECT_EQ(split_for_openpgp(row.message).entity, row.entity) << row.why;
  }
}

// What the sender builds, the reader finds again: the signed bytes are the ones signed.
TEST(OpenPgpMime, SignedAndEncryptedMessagesAreFoundByTheReader) {
  // The body ends in an empty line on purpose: trailing line ends are the easiest bytes to lose
  // between signing and reading, and losing one spoils the signature.
  OpenPgpSplit split = split_for_openpgp(
      "From: joe@h.example\nSubject: s\nContent-Type: text/plain; charset=utf-8\n"
      "Content-Transfer-Encoding: 8bit\n\nM\xc3\xbcller\n\nlast line\n\n");
  const std::string signature = "-----BEGIN PGP SIGNATURE-----\nsig\n-----END PGP SIGNATURE-----\n";
  // Both enclosed texts are passed, since a boundary found inside either would end its part early.
  std::string boundary = openpgp_boundary({split.entity, signature});
  std::string message = signed_message(split, signature, "pgp-sha256", boundary);
  EXPECT_TRUE(
      message.starts_with("From: joe@h.example\nSubject: s\nMIME-Version: 1.0\n"
                          "Content-Type: multipart/signed; micalg=pgp-sha256;\n"
                          " protocol=\"application/pgp-signature\";\n boundary=\"" +
                          boundary + "\"\n\n"))
      << message;
  OpenPgpParts parts = find_openpgp_parts(message);
  ASSERT_EQ(parts.form, OpenPgpForm::mime_signed) << message;
  // The reader hands back the signed part with CRLF line ends, the form a signature is made over,
  // so it is compared with signed_text and not with the entity itself.
  EXPECT_EQ(parts.signed_part, signed_text(split.entity));
  // The body keeps its last line end; only the one before the delimiter is the delimiter's.
  EXPECT_TRUE(parts.signed_part.ends_with("last line\r\n\r\n")) << parts.signed_part;
  // The signature comes back without its last line end, which counts as the delimiter's, so one is
  // added for the comparison.
  EXPECT_EQ(parts.signature + "\n", signature);

  const std::string armored = "-----BEGIN PGP MESSAGE-----\nxyz\n-----END PGP MESSAGE-----\n";
  message = encrypted_message(split, armored, openpgp_boundary({armored}));
  parts = find_openpgp_parts(message);
  ASSERT_EQ(parts.form, OpenPgpForm::mime_encrypted) << message;
  EXPECT_EQ(parts.armored + "\n", armored);
  // encrypted_message is given the whole split, clear entity included, but only the outer fields
  // may reach the message beside the armored text.
  EXPECT_EQ(message.find("M\xc3\xbcller"), std::string::npos);
}

TEST(OpenPgpMime, BoundariesAvoidTheTextAndLineEndsBecomeCrLf) {
  std::string a = openpgp_boundary({}), b = openpgp_boundary({});
  EXPECT_NE(a, b);
  // The new boundary neither equals nor contains the text it was told to avoid.
  EXPECT_EQ(openpgp_boundary({a}).find(a), std::string::npos);
  EXPECT_EQ(with_crlf("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(signed_text("a\nb\n"), "a\r\nb\r\n");
}

TEST(OpenPgpMime, AddressesOfALists) {
  struct Row {
    const char* list;
    std::vector<std::string> addresses;
  } rows[] = {
      {"ann@x.example", {"ann@x.example"}},
      {"Ann Smith <ann@x.example>, bob@y.example", {"ann@x.example", "bob@y.example"}},
      {"\"Smith, Ann\" <ann@x.example>", {"ann@x.example"}},
      {"ann@x.example (Ann) bob@y.example", {"ann@x.example", "bob@y.example"}},
      {"joe, ann@x.example, joe", {"joe@h.example", "ann@x.example"}},
      {"", {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(list_addresses(row.list, "h.example"), row.addresses) << row.list;
  }
}

}  // namespace
}  // namespace orv
