#pragma once
// OpenPGP through GnuPG (GPGME): signing, encrypting, verifying and decrypting texts held in
// memory, with the user's own keyring (GNUPGHOME or ~/.gnupg). No cryptography is done here and
// no passphrase passes through us: gpg-agent asks for it with its own pinentry.
//
// Contract: every operation returns 1 when done, 0 when GnuPG failed (error_r says why, in
// GnuPG's words), and -1 when a key is missing or unusable (key_r names the address or key
// that has none). Verifying and decrypting report each signature found in reports_r.

#include <string>
#include <string_view>
#include <vector>

namespace platform::openpgp {

enum class SignatureVerdict { good, bad, no_public_key, expired, revoked, failed };

struct SignatureReport {
  SignatureVerdict verdict = SignatureVerdict::failed;
  std::string key_id;    // 16 hex digits; empty when GnuPG gave none
  std::string user_id;   // the key's first user id, when the key is known
  std::string validity;  // "ultimate", "full", "marginal", "never", "unknown"
  std::string detail;    // GnuPG's words for what failed, else empty
};

// A detached, armored signature of `data` by the secret key that `signer` names (an address,
// a key id or fingerprint); micalg_r is the hash for multipart/signed ("pgp-sha256").
int sign_detached(std::string_view data, const std::string& signer, std::string& signature_r,
                  std::string& micalg_r, std::string& error_r, std::string& key_r);

// `data` encrypted, armored, to the public key of every address of `recipients` and to the key
// `self` names; signed by that key too when `sign` is set. An address with no valid encryption
// key gives -1 before anything is encrypted.
int encrypt(std::string_view data, const std::vector<std::string>& recipients,
            const std::string& self, bool sign, std::string& cipher_r, std::string& error_r,
            std::string& key_r);

// A detached signature checked over `signed_data`.
int verify_detached(std::string_view signed_data, std::string_view signature,
                    std::vector<SignatureReport>& reports_r, std::string& error_r);

// An inline signed text (clear-signed or armored): the text it signs goes to text_r.
int verify_inline(std::string_view armored, std::string& text_r,
                  std::vector<SignatureReport>& reports_r, std::string& error_r);

// An encrypted text decrypted (and its signatures checked, when it is signed).
int decrypt(std::string_view cipher, std::string& plain_r, std::vector<SignatureReport>& reports_r,
            std::string& error_r);

}  // namespace platform::openpgp
