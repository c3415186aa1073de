/*
 * Wraps GPGME operations on in-memory text, each in a context of its own. An operation makes the
 * context, finds the keys it needs, copies its input into a data object, runs GnuPG and takes the
 * output text out. Signature results are read from that same context after the run, so
 * report_signatures must come before the context goes. Smart pointers release contexts, data and
 * keys on every return path.
 */
#include "platform/crypto/openpgp_engine.h"

#include <gpgme.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <memory>

#include "platform/text/ascii_case.h"

namespace platform::openpgp {

namespace {

// Once per program: GPGME wants its version check before anything else, and gpg-agent's
// pinentry needs to know the terminal when the program has one.
bool engine_ready(std::string& error_r) {
  // The static initialiser runs once and its outcome is kept, failure included: a gpg installed
  // while the program runs is not noticed. The error text is set again on each failed call.
  static bool ready = [] {
    if (gpgme_check_version(nullptr) == nullptr) return false;
    gpgme_set_locale(nullptr, LC_CTYPE, std::setlocale(LC_CTYPE, nullptr));
    if (std::getenv("GPG_TTY") == nullptr && isatty(STDIN_FILENO)) {
      if (const char* tty = ttyname(STDIN_FILENO)) setenv("GPG_TTY", tty, 0);
    }
    return gpgme_engine_check_version(GPGME_PROTOCOL_OpenPGP) == GPG_ERR_NO_ERROR;
  }();
  if (!ready) error_r = "GnuPG (gpg) is not available";
  return ready;
}

std::string words_of(gpgme_error_t err) { return gpgme_strerror(err); }

// GPGME handles are pointer typedefs, so the aliases strip the pointer and let unique_ptr call the
// matching release function.
struct ContextDeleter {
  void operator()(gpgme_ctx_t c) const { gpgme_release(c); }
};
using Context = std::unique_ptr<std::remove_pointer_t<gpgme_ctx_t>, ContextDeleter>;

struct DataDeleter {
  void operator()(gpgme_data_t d) const { gpgme_data_release(d); }
};
using Data = std::unique_ptr<std::remove_pointer_t<gpgme_data_t>, DataDeleter>;

struct KeyDeleter {
  void operator()(gpgme_key_t k) const { gpgme_key_unref(k); }
};
using Key = std::unique_ptr<std::remove_pointer_t<gpgme_key_t>, KeyDeleter>;

// Null means failure, with error_r already filled in, so callers just return 0.
Context new_context(std::string& error_r) {
  if (!engine_ready(error_r)) return nullptr;
  gpgme_ctx_t c = nullptr;
  if (gpgme_error_t err = gpgme_new(&c)) {
    error_r = words_of(err);
    return nullptr;
  }
  Context context(c);
  gpgme_set_protocol(c, GPGME_PROTOCOL_OpenPGP);
  // Armor makes signatures and encrypted output plain ASCII text, fit for a mail body.
  gpgme_set_armor(c, 1);
  return context;
}

Data data_of(std::string_view text) {
  gpgme_data_t d = nullptr;
  // The final 1 makes GPGME copy the bytes, so the object does not depend on the caller's view
  // staying alive.
  if (gpgme_data_new_from_mem(&d, text.data(), text.size(), 1) != GPG_ERR_NO_ERROR) return nullptr;
  return Data(d);
}

Data empty_data() {
  gpgme_data_t d = nullptr;
  if (gpgme_data_new(&d) != GPG_ERR_NO_ERROR) return nullptr;
  return Data(d);
}

// Empties `data`: GPGME destroys the object while handing over its buffer, so the smart pointer
// must let go first. The buffer belongs to GPGME's allocator and goes back through gpgme_free. A
// null buffer gives an empty string.
std::string text_of(Data& data) {
  size_t length = 0;
  char* bytes = gpgme_data_release_and_get_mem(data.release(), &length);
  std::string text(bytes ? bytes : "", bytes ? length : 0);
  gpgme_free(bytes);
  return text;
}

// Compares whole strings without regard to case: "KIM" equals "kim" but not "kim2". A null address
// matches nothing.
bool same_address(const char* a, const std::string& b) {
  if (a == nullptr) return false;
  std::string_view x(a);
  if (x.size() != b.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(x[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// An "@" anywhere makes the name an address; other names are handed to GnuPG as key ids or
// fingerprints.
bool is_address(const std::string& name) { return name.find('@') != std::string::npos; }

enum class Use { sign, encrypt };

bool key_serves(gpgme_key_t k, Use use) {
  if (k->revoked || k->expired || k->disabled || k->invalid) return false;
  return use == Use::sign ? k->can_sign != 0 : k->can_encrypt != 0;
}

// The user id of `k` for `name`, when name is an address; else the first one.
gpgme_user_id_t user_id_for(gpgme_key_t k, const std::string& name) {
  // Revoked and invalid ids are passed over, so a key whose only matching id was revoked counts as
  // not found.
  for (gpgme_user_id_t u = k->uids; u; u = u->next) {
    if (u->revoked || u->invalid) continue;
    if (!is_address(name) || same_address(u->email, name)) return u;
  }
  return nullptr;
}

// The first key that `name` names (an address exactly, or a key id) and that can be used;
// -1 with error_r saying why when there is none.
int find_key(gpgme_ctx_t c, const std::string& name, Use use, bool secret, Key& key_r,
             std::string& error_r) {
  // Angle brackets ask gpg for an exact address match instead of a substring; user_id_for then
  // picks the id that carries it.
  std::string pattern = is_address(name) ? "<" + name + ">" : name;
  if (gpgme_error_t err = gpgme_op_keylist_start(c, pattern.c_str(), secret ? 1 : 0)) {
    error_r = words_of(err);
    return 0;
  }
  bool found_any = false, found_untrusted = false;
  gpgme_key_t k = nullptr;
  while (gpgme_op_keylist_next(c, &k) == GPG_ERR_NO_ERROR) {
    // Each listed key arrives with a reference of its own. `held` drops it on every continue, and
    // only the chosen key is moved out.
    Key held(k);
    gpgme_user_id_t uid = user_id_for(k, name);
    if (uid == nullptr) continue;
    found_any = true;
    if (!key_serves(k, use)) continue;
    // A key for someone else must be one the user has reason to trust (signed, or trusted by
    // the user's trust model); the user's own secret key is ultimately trusted.
    if (!secret && uid->validity < GPGME_VALIDITY_MARGINAL) {
      // Validity values rise from unknown through undefined, never, marginal and full to ultimate,
      // so marginal is the lowest accepted. The search goes on, as a later key for the same name
      // may pass.
      found_untrusted = true;
      continue;
    }
    key_r = std::move(held);
    break;
  }
  // Closes the listing, also after an early break, so that the context can serve the next lookup.
  gpgme_op_keylist_end(c);
  if (key_r) return 1;
  // The reason closest to success wins: with one expired key and one uncertified key for a name,
  // the uncertified one is reported.
  if (found_untrusted)
    error_r = "its key is not valid (not certified, or its trust is unknown)";
  else if (found_any)
    error_r = use == Use::sign ? "its key cannot sign (revoked, expired or disabled)"
                               : "its key cannot encrypt (revoked, expired or disabled)";
  else
    error_r = secret ? "no secret key" : "no public key";
  return -1;
}

// The last 16 digits: a 40-digit fingerprint loses its first 24, and a shorter one stays whole.
std::string long_key_id(const char* fingerprint) {
  if (fingerprint == nullptr) return {};
  std::string_view f(fingerprint);
  return std::string(f.size() > 16 ? f.substr(f.size() - 16) : f);
}

std::string validity_name(gpgme_validity_t v) {
  switch (v) {
    case GPGME_VALIDITY_ULTIMATE:
      return "ultimate";
    case GPGME_VALIDITY_FULL:
      return "full";
    case GPGME_VALIDITY_MARGINAL:
      return "marginal";
    case GPGME_VALIDITY_NEVER:
      return "never";
    default:
      return "unknown";
  }
}

// Appends one report per signature, in GnuPG's order; reports already in the vector stay.
void report_signatures(gpgme_ctx_t c, std::vector<SignatureReport>& reports_r) {
  gpgme_verify_result_t result = gpgme_op_verify_result(c);
  if (result == nullptr) return;
  for (gpgme_signature_t s = result->signatures; s; s = s->next) {
    SignatureReport r;
    r.key_id = long_key_id(s->fpr);
    r.validity = validity_name(s->validity);
    // gpgme_err_code strips the error source from the status, leaving a code that can be compared
    // with the constants.
    switch (gpgme_err_code(s->status)) {
      case GPG_ERR_NO_ERROR:
        r.verdict = SignatureVerdict::good;
        break;
      case GPG_ERR_BAD_SIGNATURE:
        r.verdict = SignatureVerdict::bad;
        break;
      case GPG_ERR_NO_PUBKEY:
        r.verdict = SignatureVerdict::no_public_key;
        break;
      case GPG_ERR_SIG_EXPIRED:
      case GPG_ERR_KEY_EXPIRED:
        r.verdict = SignatureVerdict::expired;
        break;
      case GPG_ERR_CERT_REVOKED:
        r.verdict = SignatureVerdict::revoked;
        break;
      default:
        r.verdict = SignatureVerdict::failed;
        r.detail = words_of(s->status);
    }
    // The user id needs a second lookup in the public keyring, pointless when the key is known to
    // be absent. If the lookup fails, the report is still added, with user_id empty.
    if (s->fpr != nullptr && r.verdict != SignatureVerdict::no_public_key) {
      gpgme_key_t k = nullptr;
      if (gpgme_get_key(c, s->fpr, &k, 0) == GPG_ERR_NO_ERROR) {
        Key held(k);
        if (k->uids && k->uids->uid) r.user_id = k->uids->uid;
      }
    }
    reports_r.push_back(std::move(r));
  }
}

using platform::text::ascii_lower;

}  // namespace

int sign_detached(std::string_view data, const std::string& signer, std::string& signature_r,
                  std::string& micalg_r, std::string& error_r, std::string& key_r) {
  Context c = new_context(error_r);
  if (!c) return 0;
  Key key;
  if (int found = find_key(c.get(), signer, Use::sign, true, key, error_r); found != 1) {
    key_r = signer;
    return found;
  }
  // Without an explicit signer GnuPG would sign with its default key, not the one asked for.
  gpgme_signers_add(c.get(), key.get());
  Data in = data_of(data), out = empty_data();
  if (!in || !out) {
    error_r = "out of memory";
    return 0;
  }
  if (gpgme_error_t err = gpgme_op_sign(c.get(), in.get(), out.get(), GPGME_SIG_MODE_DETACH)) {
    error_r = words_of(err);
    return 0;
  }
  gpgme_sign_result_t result = gpgme_op_sign_result(c.get());
  if (result == nullptr || result->signatures == nullptr) {
    error_r = "GnuPG made no signature";
    return 0;
  }
  // The name comes from the hash GnuPG really used, as the header must agree with the signature:
  // "SHA512" gives "pgp-sha512".
  const char* hash = gpgme_hash_algo_name(result->signatures->hash_algo);
  micalg_r = "pgp-" + ascii_lower(hash ? hash : "sha256");
  signature_r = text_of(out);
  return 1;
}

int encrypt(std::string_view data, const std::vector<std::string>& recipients,
            const std::string& self, bool sign, std::string& cipher_r, std::string& error_r,
            std::string& key_r) {
  Context c = new_context(error_r);
  if (!c) return 0;
  std::vector<Key> keys;
  // The first address without a usable key ends the call, and key_r tells which one.
  for (const std::string& address : recipients) {
    Key key;
    if (int found = find_key(c.get(), address, Use::encrypt, false, key, error_r); found != 1) {
      key_r = address;
      return found;
    }
    keys.push_back(std::move(key));
  }
  // The sender's own key: its secret part must be here, so the folder copy can be read back.
  Key own_secret, own;
  // When signing, this key must be able to sign; its ability to encrypt is tested separately
  // below.
  if (int found =
          find_key(c.get(), self, sign ? Use::sign : Use::encrypt, true, own_secret, error_r);
      found != 1) {
    key_r = self;
    return found;
  }
  if (own_secret->subkeys && own_secret->subkeys->fpr) {
    // The secret key is looked up again by its primary fingerprint to get the public key used as a
    // recipient.
    gpgme_key_t k = nullptr;
    if (gpgme_get_key(c.get(), own_secret->subkeys->fpr, &k, 0) == GPG_ERR_NO_ERROR) own.reset(k);
  }
  if (!own || !key_serves(own.get(), Use::encrypt)) {
    key_r = self;
    error_r = "its key cannot encrypt";
    return -1;
  }
  // GPGME takes a null-terminated array of borrowed pointers; `keys` and `own` hold the references
  // and must outlive the call.
  std::vector<gpgme_key_t> list;
  for (Key& k : keys) list.push_back(k.get());
  list.push_back(own.get());
  list.push_back(nullptr);
  if (sign) gpgme_signers_add(c.get(), own_secret.get());
  Data in = data_of(data), out = empty_data();
  if (!in || !out) {
    error_r = "out of memory";
    return 0;
  }
  // Validity was checked key by key above, with the reasons named.
  auto flags = GPGME_ENCRYPT_ALWAYS_TRUST;
  gpgme_error_t err = sign ? gpgme_op_encrypt_sign(c.get(), list.data(), flags, in.get(), out.get())
                           : gpgme_op_encrypt(c.get(), list.data(), flags, in.get(), out.get());
  if (err) {
    error_r = words_of(err);
    return 0;
  }
  cipher_r = text_of(out);
  return 1;
}

int verify_detached(std::string_view signed_data, std::string_view signature,
                    std::vector<SignatureReport>& reports_r, std::string& error_r) {
  Context c = new_context(error_r);
  if (!c) return 0;
  Data sig = data_of(signature), text = data_of(signed_data);
  if (!sig || !text) {
    error_r = "out of memory";
    return 0;
  }
  // A detached check passes the signed text third and no output. Success means only that the check
  // ran: a bad signature also returns 1, and its verdict is in reports_r.
  if (gpgme_error_t err = gpgme_op_verify(c.get(), sig.get(), text.get(), nullptr)) {
    error_r = words_of(err);
    return 0;
  }
  report_signatures(c.get(), reports_r);
  return 1;
}

int verify_inline(std::string_view armored, std::string& text_r,
                  std::vector<SignatureReport>& reports_r, std::string& error_r) {
  Context c = new_context(error_r);
  if (!c) return 0;
  Data sig = data_of(armored), out = empty_data();
  if (!sig || !out) {
    error_r = "out of memory";
    return 0;
  }
  // The reverse of the detached call: no separate text goes in, and the signed text comes out.
  if (gpgme_error_t err = gpgme_op_verify(c.get(), sig.get(), nullptr, out.get())) {
    error_r = words_of(err);
    return 0;
  }
  report_signatures(c.get(), reports_r);
  // The text is handed over whatever the verdicts are, so callers must read reports_r before
  // relying on it.
  text_r = text_of(out);
  return 1;
}

int decrypt(std::string_view cipher, std::string& plain_r, std::vector<SignatureReport>& reports_r,
            std::string& error_r) {
  Context c = new_context(error_r);
  if (!c) return 0;
  Data in = data_of(cipher), out = empty_data();
  if (!in || !out) {
    error_r = "out of memory";
    return 0;
  }
  // Decrypts and checks signatures in one pass. An unsigned message adds no reports and still
  // returns 1.
  if (gpgme_error_t err = gpgme_op_decrypt_verify(c.get(), in.get(), out.get())) {
    error_r = gpgme_err_code(err) == GPG_ERR_NO_SECKEY
                  ? "it is not encrypted to any secret key here"
                  : words_of(err);
    return 0;
  }
  report_signatures(c.get(), reports_r);
  plain_r = text_of(out);
  return 1;
}

}  // namespace platform::openpgp
