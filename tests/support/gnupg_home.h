#pragma once
// A throw-away GnuPG home for one test: made in a scratch directory and named by GNUPGHOME
// while the object lives; its gpg-agent is ended and the directory removed when it goes. Keys
// are made unattended without a passphrase (%no-protection), for tests only.

#include <string>

#include "tests/support/test_support.h"

namespace orv_test {

class GnupgHome {
 public:
  GnupgHome();
  ~GnupgHome();
  GnupgHome(const GnupgHome&) = delete;
  GnupgHome& operator=(const GnupgHome&) = delete;

  const std::string& path() const { return home_; }
  // A new key pair (Ed25519 signing, Curve25519 encryption) for "NAME <ADDRESS>"; false when
  // gpg failed (the log is in log()).
  bool make_key(const std::string& name, const std::string& address);
  // The public key of `address`, armored, from this home; and one imported into it.
  std::string export_key(const std::string& address);
  bool import_key(const std::string& armored);
  // Certifies `address`'s key with the home's own key, so it counts as valid.
  bool certify(const std::string& address);
  // Runs `gpg ARGS` in this home (output to the log); its exit status.
  int gpg(const std::string& args);
  std::string log() const;

 private:
  ScratchDir dir_;
  std::string home_;
  std::string previous_;
  bool had_previous_ = false;
};

// Whether gpg and gpgconf can be run here.
bool gnupg_available();

}  // namespace orv_test
