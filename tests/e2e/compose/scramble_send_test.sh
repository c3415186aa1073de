#!/usr/bin/env bash
# An "[encode]" section sent and read back with real processes: winorv (headless, scripted)
# composes a message whose editor writes a scrambled section, the key typed twice in the
# terminal window; vantd sends it to aiosmtpd, whose received body must hold exactly the lines
# the independent implementation of tests/reader/compose/cipher_vectors_test.py scrambles,
# between clear marker lines. Then winorv shows the folder copy in its pager: with the right key
# the clear text, with a wrong one garbage.
set -euo pipefail
winorv=$1
vantd=$2
package_dir=$3
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/../../support/compose_home.sh"
[ -n "${ORV_TEST_SMTP:-}" ] && [ -n "${ORV_TEST_SMTP_OUT:-}" ] || skip "no test servers (run under scripts/test)"

compose_home scramble-e2e
mkdir -p "$work/orv/bin"
user="joe"
rcpt="scramble$RANDOM$RANDOM@dest.example"
key="open sesame"

printf 'Hello,\n[encode]\nThe treasure lies under the old oak.\nDig at noon.\n[clear]\nRegards.\n' \
  > "$work/body"
printf '#!/bin/sh\ncat %s >> "$1"\n' "$work/body" > "$work/editor"
chmod 755 "$work/editor"
{
  cat "$package_dir/orvrc.def"
  printf 'editor = %s\npopserver = %s\ncopy = ON\nsavename = OFF\ntmpdir = %s/\n' \
    "$work/editor" "$ORV_TEST_SMTP" "$work/tmp"
} > "$home/orv.rc"
: > "$home/$user"
printf '[%s]\nHomeDir=%s\nMailHost=%s\n' "$user" "$home" "$ORV_TEST_SMTP" > "$work/WINORV.INI"
run_winorv() { # SCRIPT ARGS...
  local script=$1
  shift
  ( cd "$work" && env HOME="$home" ORV="$work/orv" ORV_PROFILE="$work/WINORV.INI" \
      MAILCAPS="$work/mailcap" ORV_DISPLAY=headless ORV_SCRIPT="$script" TZ=UTC \
      timeout 60 "$winorv" -u "$user" "$@" ) > "$work/winorv.out" 2>&1 ||
    fail "winorv failed" "$work/winorv.out"
}

cat > "$work/compose.orvscript" <<SCRIPT
wait dialog FOLDERBOX 20
click 330
wait dialog TOBOX 10
set 140 "$rcpt"
set 141 "Scrambled"
check 321 1
click 310
wait dialog VERIFYBOX 20
click 1
wait closed 10
target active
type "$key\r"
type "$key\r"
wait dialog FOLDERBOX 20
expect line 405 1 "Mail queued for sending."
dclick 401 15
SCRIPT
run_winorv "$work/compose.orvscript"

cat > "$work/send.orvscript" <<'SCRIPT'
wait dialog SPOOLERBOX 20
click 102
sleep 3
quit
SCRIPT
printf 'pw\n' | env HOME="$home" ORV_PROFILE="$work/WINORV.INI" ORV_DISPLAY=headless \
  ORV_SCRIPT="$work/send.orvscript" timeout 60 "$vantd" -u "$user" -p - > "$work/vantd.out" 2>&1 ||
  fail "vantd failed" "$work/vantd.out"
got=$(relay_record "$rcpt")
[ -n "$got" ] || fail "the relay received nothing for $rcpt" "$work/vantd.out"
python3 - "${got%.json}.eml" "$key" "$here/../../reader/compose" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from cipher_vectors_test import Machine
raw = open(sys.argv[1], "rb").read().decode("ascii")
body = raw.split("\r\n\r\n", 1)[1].split("\r\n")
m = Machine(sys.argv[2])
want = ["Hello,", "[encode]", m.line("The treasure lies under the old oak."), m.line("Dig at noon."),
        "[clear]", "Regards.", ""]
assert body == want, f"{body!r} != {want!r}"
print("ok")
PY

# The copy in the sent folder, read in the pager: the right key, then a wrong one.
for attempt in right wrong; do
  typed=$key
  [ $attempt = wrong ] && typed="Open sesame"  # differs within the 8 characters that count
  cat > "$work/read.orvscript" <<SCRIPT
wait dialog FOLDERBOX 20
dclick 403 0
target active
type "$typed\r"
snapshot "$work/$attempt.txt"
type "i"
wait dialog FOLDERBOX 20
quit
SCRIPT
  run_winorv "$work/read.orvscript" -f "$home/folders/sent"
  [ -f "$work/$attempt.txt" ] || fail "no snapshot of the pager" "$work/winorv.out"
done
grep -q "^ *|The treasure lies under the old oak.$" "$work/right.txt" ||
  fail "the right key did not show the clear text" "$work/right.txt"
grep -q "^ *|Dig at noon.$" "$work/right.txt" || fail "the second line is not clear" "$work/right.txt"
grep -q "treasure" "$work/wrong.txt" && fail "a wrong key showed the clear text" "$work/wrong.txt"
grep -q "^ *|Regards.$" "$work/wrong.txt" || fail "the clear lines are not shown" "$work/wrong.txt"
echo "PASS: a scrambled section sent through vantd and aiosmtpd, read back with its key"
