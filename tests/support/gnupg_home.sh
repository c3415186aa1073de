# Throw-away GnuPG homes for the shell tests, each $work/gnupg-NAME with one key made unattended
# without a passphrase (%no-protection: tests only). Source it after setting $work; call
# gnupg_stop from the test's exit trap: it ends the agent of every home (nothing is left running).

require_gnupg() {
  command -v gpg >/dev/null && command -v gpgconf >/dev/null || skip "gpg is not installed"
}

# gpg_in NAME ARGS...: gpg in NAME's home.
gpg_in() {
  local name=$1; shift
  GNUPGHOME="$work/gnupg-$name" gpg --batch --no-tty --quiet "$@"
}

# gnupg_key NAME "Real Name" ADDRESS: the home and its key.
gnupg_key() {
  mkdir -p -m 700 "$work/gnupg-$1"
  printf '%%no-protection\nKey-Type: eddsa\nKey-Curve: ed25519\nKey-Usage: sign\nSubkey-Type: ecdh\nSubkey-Curve: cv25519\nSubkey-Usage: encrypt\nName-Real: %s\nName-Email: %s\nExpire-Date: 0\n%%commit\n' \
    "$2" "$3" > "$work/gnupg-$1.params"
  gpg_in "$1" --gen-key "$work/gnupg-$1.params" 2>"$work/gnupg-$1.log" ||
    fail "gpg could not make a key for $3" "$work/gnupg-$1.log"
}

# gnupg_give FROM TO ADDRESS [certify]: FROM's public key of ADDRESS imported into TO's home,
# and certified there (a local signature) when asked.
gnupg_give() {
  gpg_in "$1" --armor --export "<$3>" > "$work/gnupg-give.asc"
  gpg_in "$2" --import "$work/gnupg-give.asc" 2>/dev/null || fail "gpg could not import the key of $3"
  if [ "${4:-}" = certify ]; then
    local fpr
    fpr=$(gpg_in "$2" --with-colons --list-keys "<$3>" | awk -F: '/^fpr:/ { print $10; exit }')
    gpg_in "$2" --yes --quick-lsign-key "$fpr" >/dev/null 2>&1 || fail "gpg could not certify $3"
  fi
}

gnupg_stop() {
  local home
  for home in "$work"/gnupg-*/; do
    [ -d "$home" ] && GNUPGHOME="${home%/}" gpgconf --kill all 2>/dev/null || true
  done
}
