/*
 * Runs the OpenPGP functions for signing, verifying, encrypting and decrypting against real gpg
 * keys in throwaway home directories. The GNUPGHOME variable decides which keys a call sees, so a
 * test that makes a second home must point it back to the fixture's own before going on. The
 * functions return 1 when the operation ran, -1 when a named key stopped it and 0 for other
 * failures. What a signature is worth is told in the reports, not in the return value.
 */
#include "platform/crypto/openpgp_engine.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/gnupg_home.h"

namespace openpgp = platform::openpgp;
using openpgp::SignatureReport;
using openpgp::SignatureVerdict;

namespace {

constexpr const char* joe = "joe@h.example";
constexpr const char* ann = "ann@x.example";
constexpr const char* bob = "bob@y.example";

class OpenPgpEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the tests can count on home
    // being set.
    if (!orv_test::gnupg_available()) GTEST_SKIP() << "gpg is not installed";
    home = std::make_unique<orv_test::GnupgHome>();
    ASSERT_TRUE(home->make_key("Joe Bloggs", joe)) << home->log();
  }
  // Ann's key made in a home of her own, imported here and certified by Joe.
  void add_ann(bool certified) {
    // Lives outside the inner block, so the exported key outlasts the home it came from.
    std::string key;
    {
      orv_test::GnupgHome hers;
      ASSERT_TRUE(hers.make_key("Ann", ann)) << hers.log();
      key = hers.export_key(ann);
    }
    // Her home is gone; GNUPGHOME names Joe's again.
    ::setenv("GNUPGHOME", home->path().c_str(), 1);
    // A failed ASSERT leaves just this helper, not the test that called it, so callers look at
    // HasFatalFailure afterwards.
    ASSERT_TRUE(home->import_key(key)) << home->log();
    if (certified) {
      // Without this step the key is present but not valid, and encrypting to it is refused.
      ASSERT_TRUE(home->certify(ann)) << home->log();
    }
  }
  // Held by pointer so that no home is made before the check for gpg.
  std::unique_ptr<orv_test::GnupgHome> home;
};

TEST_F(OpenPgpEngine, DetachedSignatureVerifiesAndATamperedByteDoesNot) {
  const std::string text = "Content-Type: text/plain\r\n\r\nHello, world.\r\n";
  std::string signature, micalg, error, key;
  ASSERT_EQ(openpgp::sign_detached(text, joe, signature, micalg, error, key), 1) << error;
  EXPECT_TRUE(signature.starts_with("-----BEGIN PGP SIGNATURE-----")) << signature;
  // The micalg names the hash in the form that a multipart/signed header uses, such as pgp-sha256.
  EXPECT_TRUE(micalg.starts_with("pgp-sha")) << micalg;

  std::vector<SignatureReport> reports;
  ASSERT_EQ(openpgp::verify_detached(text, signature, reports, error), 1) << error;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].verdict, SignatureVerdict::good);
  EXPECT_EQ(reports[0].user_id, "Joe Bloggs <joe@h.example>");
  // A 64-bit key ID written as 16 hex digits.
  EXPECT_EQ(reports[0].key_id.size(), 16u);
  EXPECT_EQ(reports[0].validity, "full");  // a signature by a key of ultimate trust

  std::string tampered = text;
  // The text ends in "d." and CR LF, so the fourth byte from the end is the "d". Replacing it
  // keeps the length and the line ending as they were.
  tampered[tampered.size() - 4] = ',';
  // Emptied so that the count of one below cannot include the report from the first call.
  reports.clear();
  // Still 1: the check itself was carried out, and the mismatch appears as the verdict.
  ASSERT_EQ(openpgp::verify_detached(tampered, signature, reports, error), 1) << error;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].verdict, SignatureVerdict::bad);
}

TEST_F(OpenPgpEngine, ASignatureByAnUnknownKeyIsReportedAsSuch) {
  std::string signature, micalg, error, key;
  {
    // The block ends the other home once the signature is made, and the key that made it goes with
    // it.
    orv_test::GnupgHome other;
    ASSERT_TRUE(other.make_key("Stranger", "stranger@z.example")) << other.log();
    ASSERT_EQ(openpgp::sign_detached("text", "stranger@z.example", signature, micalg, error, key),
              1)
        << error;
  }
  ::setenv("GNUPGHOME", home->path().c_str(), 1);
  std::vector<SignatureReport> reports;
  ASSERT_EQ(openpgp::verify_detached("text", signature, reports, error), 1) << error;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].verdict, SignatureVerdict::no_public_key);
  // The signature itself tells which key made it, so the ID is known even though the key is not.
  EXPECT_EQ(reports[0].key_id.size(), 16u);
}

TEST_F(OpenPgpEngine, SigningWithoutASecretKeyNamesTheKey) {
  std::string signature, micalg, error, key;
  EXPECT_EQ(openpgp::sign_detached("text", "nobody@h.example", signature, micalg, error, key), -1);
  // The key is handed back apart from the error text, so a caller can say which address is at
  // fault.
  EXPECT_EQ(key, "nobody@h.example");
  EXPECT_EQ(error, "no secret key");
}

TEST_F(OpenPgpEngine, EncryptedToTwoAndSignedDecryptsWithAGoodSignature) {
  add_ann(true);
  // Stops here if add_ann failed, since the checks below would only add misleading failures.
  if (HasFatalFailure()) return;
  std::string cipher, error, key;
  // Only the second address is passed as a recipient; the signer's key is added by the call, as
  // the decryption below shows.
  ASSERT_EQ(openpgp::encrypt("secret words\r\n", {ann}, joe, true, cipher, error, key), 1)
      << error << " " << key;
  EXPECT_TRUE(cipher.starts_with("-----BEGIN PGP MESSAGE-----"));
  EXPECT_EQ(cipher.find("secret words"), std::string::npos);
  // Joe's own key is among the recipients: he reads it back.
  std::string plain;
  std::vector<SignatureReport> reports;
  ASSERT_EQ(openpgp::decrypt(cipher, plain, reports, error), 1) << error;
  EXPECT_EQ(plain, "secret words\r\n");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].verdict, SignatureVerdict::good);
}

TEST_F(OpenPgpEngine, ARecipientWithoutAValidKeyStopsEncryption) {
  add_ann(false);  // imported but never certified
  if (HasFatalFailure()) return;
  struct Row {
    // One address has no key in this home, the other has a key that nobody certified; each must
    // give its own reason.
    std::vector<std::string> recipients;
    const char* named;
    const char* why;
  } rows[] = {
      {{bob}, bob, "no public key"},
      {{ann}, ann, "its key is not valid (not certified, or its trust is unknown)"},
  };
  for (const Row& row : rows) {
    std::string cipher, error, key;
    EXPECT_EQ(openpgp::encrypt("text", row.recipients, joe, false, cipher, error, key), -1)
        << row.named;
    EXPECT_EQ(key, row.named);
    EXPECT_EQ(error, row.why);
    // A refused recipient leaves no output behind, not even a partial message.
    EXPECT_TRUE(cipher.empty());
  }
}

TEST_F(OpenPgpEngine, InlineClearSignedTextAndFailures) {
  // The first line begins with a dash on purpose: clear signing writes it as "- - a dashed line",
  // and verify_inline has to restore it.
  orv_test::write_file(home->path() + "/plain.txt", "- a dashed line\nHello.\n");
  ASSERT_EQ(home->gpg("--yes --clearsign --output " + home->path() + "/clear.asc --local-user " +
                      joe + " " + home->path() + "/plain.txt"),
            0)
      << home->log();
  std::string clear = orv_test::read_file(home->path() + "/clear.asc");
  std::string text, error;
  std::vector<SignatureReport> reports;
  ASSERT_EQ(openpgp::verify_inline(clear, text, reports, error), 1) << error;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].verdict, SignatureVerdict::good);
  EXPECT_EQ(text, "- a dashed line\nHello.\n");  // dash-escaping undone

  // Not a signature at all, and a message for nobody here.
  reports.clear();
  // 0 and not -1, because the input is no signature and no key can be named; the error text must
  // still say something.
  EXPECT_EQ(openpgp::verify_detached("text", "garbage", reports, error), 0);
  EXPECT_FALSE(error.empty());
  std::string plain;
  EXPECT_EQ(openpgp::decrypt("-----BEGIN PGP MESSAGE-----\n\nAAAA\n-----END PGP MESSAGE-----\n",
                             plain, reports, error),
            0);
  EXPECT_FALSE(error.empty());
}

}  // namespace
