#!/usr/bin/env bash
# OpenPGP mail read in a real terminal (tmux, 80x24 and 120x40). The messages are made by gpg
# itself: PGP/MIME signed (good, one byte tampered, by a key not on the keyring), inline
# clear-signed, PGP/MIME encrypted and signed, inline encrypted, encrypted MIME parts for the
# viewer, and a plain message whose text forges a status line. Each shows the right status line
# in reverse video above the text; the forged line is plain text. The clear text is written to
# no folder, and the viewer's private file is gone afterwards.
set -euo pipefail
winorv=$1
package_dir=$2

. "$(dirname "$0")/../../support/tmux.sh"
work=$(mktemp -d /tmp/orv-openpgp-read.XXXXXX)
. "$(dirname "$0")/../../support/gnupg_home.sh"
cleanup() { pane_stop; gnupg_stop; [ -n "${KEEP:-}" ] || rm -rf "$work"; }
trap cleanup EXIT
require_tmux
require_gnupg

joe=joe@h.example
ann=ann@x.example
stranger=stranger@z.example
gnupg_key joe "Joe Bloggs" "$joe"
gnupg_key ann "Ann" "$ann"
gnupg_key stranger "Stranger" "$stranger"
gnupg_give ann joe "$ann" certify
gnupg_give joe ann "$joe"

home="$work/home"
mkdir -p "$home/folders" "$work/orv" "$work/tmp" "$work/mime"
cp "$package_dir"/orvrc.def "$package_dir"/orvrc.inf "$work/orv/"
{
  cat "$package_dir/orvrc.def"
  printf 'editor = true\npopserver = 127.0.0.1:1\ntmpdir = %s/\n' "$work/tmp"
} > "$home/orv.rc"
printf '[joe]\nHomeDir=%s\nMailHost=127.0.0.1:1\n' "$home" > "$work/WINORV.INI"
python3 "$(dirname "$0")/openpgp_mailbox.py" "$work" "$home/joe" "$joe" "$ann" "$stranger"
cp "$home/joe" "$work/mailbox.orig"
printf 'application/*; cat %%s\ntext/plain; cat %%s\n' > "$work/mailcap"

# The index, newest first: 1 encrypted parts, 2 forged, 3 inline encrypted, 4 mime encrypted,
# 5 clear signed, 6 stranger, 7 tampered, 8 good.
ann_line="PGP: Good signature from Ann <$ann> (key 0x"
declare -A expected=(
  [2]="PGP: Good signature from $ann (key 0x0, trust full)"
  [3]="PGP: Decrypted for display (the folder keeps it encrypted)"
  [4]="$ann_line"
  [5]="$ann_line"
  [6]="PGP: Signature not checked: no public key (key 0x"
  [7]="PGP: BAD signature claiming to be from Ann <$ann> (key"
  [8]="$ann_line"
)
declare -A text=(
  [2]="Good signature from"
  [3]="Inline secret words."
  [4]="The encrypted plan."
  [5]="Inline words from Ann."
  [6]="Grüße from Ann."
  [7]="Grüße from Ann!"
  [8]="Grüße from Ann."
)

# open N: message N of the index shown in the pager.
open() {
  pane_keys Home
  for _ in $(seq 2 "$1"); do pane_keys Down; done
  pane_keys Enter
  wait_for "Message $1/8" 10
  wait_for "Command ('i' to return to index)" 15
}

# in_reverse TEXT: whether the first character of TEXT on the screen is drawn in reverse
# video. tmux writes an attribute when it changes, so the state is followed from the top.
in_reverse() {
  pane_tmux capture-pane -p -e -t pane | python3 -c '
import re, sys
want, reverse = sys.argv[1], False
for line in sys.stdin.read().split("\n"):
    plain, states = "", []
    for piece in re.split(r"(\x1b\[[0-9;]*m)", line):
        if piece.startswith("\x1b["):
            for p in (piece[2:-1] or "0").split(";"):
                if p in ("", "0", "27"): reverse = False
                elif p == "7": reverse = True
            continue
        plain += piece
        states += [reverse] * len(piece)
    at = plain.find(want)
    if at >= 0:
        sys.exit(0 if states[at] else 1)
sys.exit(2)' "$1"
}

for size in 80x24 120x40; do
  pane_start "${size%x*}" "${size#*x}" \
    "cd $work && env HOME=$home ORV=$work/orv ORV_PROFILE=$work/WINORV.INI GNUPGHOME=$work/gnupg-joe \
     MAILCAPS=$work/mailcap TEMP=$work/mime \
     PATH=$(dirname "$winorv"):$PATH ORV_DISPLAY=tty TERM=xterm TZ=UTC LC_ALL=C.UTF-8 $winorv -u joe; \
     echo winorv-ended; sleep 60"
  wait_for "good mime" 20
  for n in 3 4 5 6 7 8; do
    open "$n"
    wait_for "${expected[$n]}" 5
    wait_for "${text[$n]}" 5
    in_reverse "${expected[$n]}" || fail "message $n at $size: the status line is not in reverse video"
    in_reverse "${text[$n]}" && fail "message $n at $size: the text is in reverse video"
    # What gpg says of the others must not show here.
    for m in 6 7; do
      [ "$m" = "$n" ] || ! screen | grep -qF "${expected[$m]}" || fail "message $n shows \"${expected[$m]}\""
    done
    pane_keys i
    wait_for "good mime" 10
  done
  # The forged line is message text: shown, never in reverse video.
  open 2
  wait_for "${expected[2]}" 5
  if in_reverse "${expected[2]}" || in_reverse "[7m PGP: Good signature"; then
    fail "the forged status line is drawn in reverse video"
  fi
  screen | grep -qF '^[[7m PGP: Good signature' || fail "the escape sequence of the forged line is not shown as text"
  pane_keys i
  wait_for "good mime" 10
  # Encrypted parts: the viewer is offered, and lists the parts of the decrypted message.
  pane_keys Home Enter
  wait_for "Multi-Media" 15
  pane_keys Enter   # Yes
  wait_for "Multi-Media Mail Display" 20
  wait_for "1.1 M [text/plain, 7bit" 10
  wait_for "1.2 M data.bin [application/octet-stream, base64" 10
  # Meanwhile the decrypted message is in a file of the user's alone.
  mode=$(stat -c %a "$work/tmp/tarvo.tmp" 2>/dev/null || echo missing)
  [ "$mode" = 600 ] || fail "the viewer's file is not private: $mode"
  pane_keys Escape
  wait_for "good mime" 15
  # Its private file is removed, and nothing of the clear text stays behind.
  [ -z "$(ls -A "$work/tmp" | grep -v '^mbjoe\.[0-9]*$' || true)" ] || fail "files left in the temporary directory: $(ls "$work/tmp")"
  pane_keys X
  wait_for "winorv-ended" 15
  pane_stop
done

# Nothing was written to a folder in the clear.
for f in "$home/joe" "$home/folders"/*; do
  [ -f "$f" ] || continue
  grep -qF -e "The encrypted plan." -e "Inline secret words." -e "The note inside." "$f" &&
    fail "clear text of an encrypted message in $f"
done
echo "ok: seven OpenPGP messages and a forged one read at 80x24 and 120x40"
