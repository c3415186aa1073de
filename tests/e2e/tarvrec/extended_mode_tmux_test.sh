#!/usr/bin/env bash
# Extended Mode as a new user does it, in a real terminal: Mail, the address and subject typed
# into "Enter details", Extended Mode and Edit checked; in tarvrec's "Encode File(s)" a type
# chosen, Open, the file typed into the file dialog, Ok; Send. vantd delivers the queue and the
# relay has the file as an attachment, byte for byte.
set -euo pipefail
winorv=$1
vantd=$2
package_dir=$3

. "$(dirname "$0")/../../support/tmux.sh"
. "$(dirname "$0")/../../support/compose_home.sh"
[ -n "${ORV_TEST_SMTP:-}" ] && [ -n "${ORV_TEST_SMTP_OUT:-}" ] || skip "no test servers (run under scripts/test)"
require_tmux

compose_home extended-tmux
mkdir -p "$work/mime"
rcpt="tmux$RANDOM$RANDOM@dest.example"
{
  cat "$package_dir/orvrc.def"
  printf 'popserver = %s\ntmpdir = %s/\n' "$ORV_TEST_SMTP" "$work/tmp"
} > "$home/orv.rc"
printf 'From a@x.example Mon Jan  4 10:00:00 1993\nFrom: a@x.example\nSubject: greetings\n\nhi\n' \
  > "$home/joe"
printf '[joe]\nHomeDir=%s\nMailHost=%s\n' "$home" "$ORV_TEST_SMTP" > "$work/WINORV.INI"
printf 'application/octet-stream; hexdump -C %%s\n' > "$work/mailcap"
head -c 20000 /dev/urandom > "$work/data.bin"

wait_gone() { # TEXT SECONDS
  for _ in $(seq $(( $2 * 10 ))); do screen | grep -qF -- "$1" || return 0; sleep 0.1; done
  fail "\"$1\" stayed on the screen"
}

pane_start 100 30 \
  "cd $work && env HOME=$home ORV=$work/orv ORV_PROFILE=$work/WINORV.INI MAILCAPS=$work/mailcap \
   TEMP=$work/mime ORV_DISPLAY=tty TERM=xterm $winorv -u joe; echo winorv-ended; sleep 30"
wait_for "greetings" 20

pane_keys m
wait_for "Enter details" 10
pane_keys "$rcpt" Tab
pane_keys "With a file" Tab
pane_keys Tab Space     # Cc, then Extended Mode
pane_keys Tab Tab Space # Copy, then Edit
pane_keys Enter
wait_for "Encode File(s)" 15
wait_for "application/octet-stream" 5
pane_keys Down          # the one type
pane_keys M-o           # Open
wait_for "File name:" 10
pane_keys "$work/data.bin" Enter
wait_gone "File name:" 10
pane_keys Enter         # Ok, which has the focus now
wait_for "About to Send" 15
pane_keys Enter
wait_for "Mail queued for sending." 15
pane_keys X
wait_for "winorv-ended" 15
[ -z "$(ls "$work/mime")" ] || fail "tarvrec left files in its temporary directory"

deliver_queue joe tmux-password

got=$(relay_record "$rcpt")
[ -n "$got" ] || fail "the relay received nothing for $rcpt"
python3 - "${got%.json}.eml" "$work/data.bin" <<'PY' || fail "the attachment did not arrive whole"
import email, email.policy, sys
msg = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=email.policy.default)
assert str(msg["Subject"]) == "With a file", msg["Subject"]
assert msg.get_content_type() == "application/octet-stream", msg.get_content_type()
assert msg.get_payload(decode=True) == open(sys.argv[2], "rb").read()
PY
echo "PASS: a file attached in tarvrec's Encode File(s) from Extended Mode, sent, received whole"
