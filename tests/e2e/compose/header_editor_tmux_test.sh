#!/usr/bin/env bash
# The header editor as a new user meets it, in a real terminal: Mail, the details typed, the
# text written by the editor, then "Edit Headers" in "About to Send", a Bcc address and an
# expiry of 7 days typed, back, Send; vantd delivers the queue and the relay has the message
# with its Expires header, sent to the Bcc address too, with no Bcc header.
set -euo pipefail
winorv=$1
vantd=$2
package_dir=$3

. "$(dirname "$0")/../../support/tmux.sh"
. "$(dirname "$0")/../../support/compose_home.sh"
[ -n "${ORV_TEST_SMTP:-}" ] && [ -n "${ORV_TEST_SMTP_OUT:-}" ] || skip "no test servers (run under scripts/test)"
require_tmux

compose_home header-editor
mkdir -p "$work/orv/bin"
rcpt="to$RANDOM$RANDOM@dest.example"
bcc="bcc$RANDOM$RANDOM@hidden.example"
printf 'This message expires in a week.\n' > "$work/body"
printf '#!/bin/sh\ncat %s >> "$1"\n' "$work/body" > "$work/editor"
chmod 755 "$work/editor"
{
  cat "$package_dir/orvrc.def"
  printf 'editor = %s\npopserver = %s\ntmpdir = %s/\n' "$work/editor" "$ORV_TEST_SMTP" "$work/tmp"
} > "$home/orv.rc"
printf 'From a@x.example Mon Jan  4 10:00:00 1993\nFrom: a@x.example\nSubject: greetings\n\nhi\n' \
  > "$home/joe"
printf '[joe]\nHomeDir=%s\nMailHost=%s\n' "$home" "$ORV_TEST_SMTP" > "$work/WINORV.INI"

pane_start 100 30 \
  "cd $work && env HOME=$home ORV=$work/orv ORV_PROFILE=$work/WINORV.INI MAILCAPS=$work/mailcap ORV_DISPLAY=tty TERM=xterm \
   TZ=UTC $winorv -u joe; echo winorv-ended; sleep 30"
wait_for "greetings" 20

pane_keys m
wait_for "Enter details" 10
pane_keys "$rcpt" Tab
pane_keys "Expiring" Tab
pane_keys Tab Tab Tab   # Cc, Extended Mode, Copy
pane_keys Space         # Edit
pane_keys Enter
wait_for "About to Send" 15
pane_keys Tab Tab Tab Tab Tab Tab Tab   # To, Subject, Cc, Save Copy, Send, Cancel, Edit text
pane_keys Space                         # Edit Headers
wait_for "Message Header Edit Screen" 10
wait_for "Choice:" 5
pane_keys b
wait_for "Bcc: " 5
pane_keys "$bcc" Enter
wait_for "Bcc: $bcc" 5
pane_keys e
wait_for "How many days in the future should this message expire?" 5
pane_keys 7 Enter
expires=$(TZ=UTC python3 -c 'import datetime as d; t=d.date.today()+d.timedelta(7); print(t.strftime("%a, ") + str(t.day) + t.strftime(" %b %Y"))')
wait_for "Expires: $expires" 5
pane_keys Enter
wait_for "About to Send" 10
pane_keys Enter
wait_for "Mail queued for sending." 15
pane_keys X
wait_for "winorv-ended" 15

deliver_queue joe pw

got=$(relay_record "$bcc")
[ -n "$got" ] || fail "the relay received nothing for the Bcc address $bcc"
python3 - "${got%.json}.eml" "$got" "$rcpt" "$bcc" "$expires" <<'PY' || fail "the message at the relay is not as sent"
import email, email.policy, json, sys
eml, envelope, rcpt, bcc, expires = sys.argv[1:]
msg = email.message_from_bytes(open(eml, "rb").read(), policy=email.policy.default)
tos = json.load(open(envelope))["rcpt_tos"]
assert sorted(tos) == sorted([rcpt, bcc]), tos
assert msg["Bcc"] is None, msg["Bcc"]
assert bcc not in open(eml, "rb").read().decode(), "the Bcc address shows in the message"
assert msg["Expires"] == expires, (msg["Expires"], expires)
assert msg["To"] == rcpt and msg["Subject"] == "Expiring", (msg["To"], msg["Subject"])
assert "This message expires in a week." in msg.get_content()
print("ok")
PY
echo "PASS: Bcc and Expires set in the header editor, sent by vantd, received by the relay"
