/*
 * Gives a test its own GnuPG home in a scratch directory, so keys and trust never touch the
 * user's. While the object lives, GNUPGHOME points there for the whole process; the destructor
 * stops the daemons and puts the old value back. Key operations are shell commands run through
 * gpg(), which collects their output in gpg.log for log() to return.
 */
#include "tests/support/gnupg_home.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace orv_test {

namespace {

// Within single quotes only the quote itself is special to the shell, so each one closes the
// string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shell_word(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

// gpgconf is required too, since the destructor uses it to stop the agent.
bool gnupg_available() {
  return std::system("command -v gpg >/dev/null 2>&1 && command -v gpgconf >/dev/null 2>&1") == 0;
}

GnupgHome::GnupgHome() : home_(dir_.file("gnupg")) {
  ::mkdir(home_.c_str(), 0700);
  // The flag keeps a variable that was set but empty apart from one that was not set.
  if (const char* was = std::getenv("GNUPGHOME")) {
    previous_ = was;
    had_previous_ = true;
  }
  ::setenv("GNUPGHOME", home_.c_str(), 1);
}

GnupgHome::~GnupgHome() {
  // The agent (and any other daemon gpg started for this home) ends with the test.
  std::system(("GNUPGHOME=" + shell_word(home_) + " gpgconf --kill all >/dev/null 2>&1").c_str());
  if (had_previous_)
    ::setenv("GNUPGHOME", previous_.c_str(), 1);
  else
    ::unsetenv("GNUPGHOME");
}

// `args` reaches the shell as it is, so callers quote their own words. Returns gpg's exit code, or
// -1 if it did not exit normally.
int GnupgHome::gpg(const std::string& args) {
  std::string command = "GNUPGHOME=" + shell_word(home_) + " gpg --batch --no-tty --quiet " + args +
                        " >>" + shell_word(dir_.file("gpg.log")) + " 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The key has no passphrase, so batch mode never has to ask for one.
bool GnupgHome::make_key(const std::string& name, const std::string& address) {
  std::string params = dir_.file("key-params");
  write_file(params,
             "%no-protection\nKey-Type: eddsa\nKey-Curve: ed25519\nKey-Usage: sign\n"
             "Subkey-Type: ecdh\nSubkey-Curve: cv25519\nSubkey-Usage: encrypt\n"
             "Name-Real: " +
                 name + "\nName-Email: " + address + "\nExpire-Date: 0\n%commit\n");
  return gpg("--gen-key " + shell_word(params)) == 0;
}

std::string GnupgHome::export_key(const std::string& address) {
  std::string out = dir_.file("export.asc");
  // In batch mode gpg will not overwrite an existing file, so a second export would fail without
  // this.
  std::remove(out.c_str());
  if (gpg("--armor --output " + shell_word(out) + " --export " + shell_word("<" + address + ">")) !=
      0)
    return {};
  return read_file(out);
}

bool GnupgHome::import_key(const std::string& armored) {
  std::string in = dir_.file("import.asc");
  write_file(in, armored);
  return gpg("--import " + shell_word(in)) == 0;
}

// Signs the key locally with a secret key of this home, so one must exist first.
bool GnupgHome::certify(const std::string& address) {
  std::string command = "GNUPGHOME=" + shell_word(home_) +
                        " gpg --batch --no-tty --with-colons --list-keys " +
                        shell_word("<" + address + ">") + " 2>/dev/null";
  std::string listing;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) listing += buffer;
    ::pclose(p);
  }
  // The primary key's fingerprint: the first "fpr" record, field 10.
  size_t at = listing.find("\nfpr:");
  if (listing.starts_with("fpr:")) at = 0;
  if (at == std::string::npos) return false;
  at = listing.find("fpr:", at);
  std::string record = listing.substr(at, listing.find('\n', at) - at);
  size_t field = 0, start = 0;
  // Field 10 starts behind the ninth colon: in "fpr:::::::::ABCD:" that is ABCD.
  for (size_t i = 0; i < record.size() && field < 9; ++i)
    if (record[i] == ':' && ++field == 9) start = i + 1;
  std::string fingerprint = record.substr(start, record.find(':', start) - start);
  return !fingerprint.empty() && gpg("--yes --quick-lsign-key " + fingerprint) == 0;
}

std::string GnupgHome::log() const { return read_file(dir_.file("gpg.log")); }

}  // namespace orv_test
