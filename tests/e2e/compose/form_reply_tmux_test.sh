#!/usr/bin/env bash
# A reply to a form letter in a real terminal: the form letter is read from the incoming
# mailbox, 'r' walks its fields in the terminal window (the answers typed over the field's
# underscores, a multi-line field ended by "."), "About to Send" follows at once, Send; vantd
# delivers and the relay has the filled-in form as the reply's body.
set -euo pipefail
winorv=$1
vantd=$2
package_dir=$3

. "$(dirname "$0")/../../support/tmux.sh"
. "$(dirname "$0")/../../support/compose_home.sh"
[ -n "${ORV_TEST_SMTP:-}" ] && [ -n "${ORV_TEST_SMTP_OUT:-}" ] || skip "no test servers (run under scripts/test)"
require_tmux

compose_home form-reply
mkdir -p "$work/orv/bin"
desk="forms$RANDOM$RANDOM@desk.example"
{
  cat "$package_dir/orvrc.def"
  printf 'editor = none\npopserver = %s\ntmpdir = %s/\n' "$ORV_TEST_SMTP" "$work/tmp"
} > "$home/orv.rc"
cat > "$home/joe" <<MAIL
From $desk Mon Jan  4 10:00:00 1993
From: Forms Desk <$desk>
Subject: Order form
Content-Type: mailform

Please answer between the lines of stars.
***
Your order, please.
Name:          Phone:     
:Comments
***
MAIL
printf '[joe]\nHomeDir=%s\nMailHost=%s\n' "$home" "$ORV_TEST_SMTP" > "$work/WINORV.INI"

pane_start 100 30 \
  "cd $work && env HOME=$home ORV=$work/orv ORV_PROFILE=$work/WINORV.INI MAILCAPS=$work/mailcap ORV_DISPLAY=tty TERM=xterm \
   $winorv -u joe; echo winorv-ended; sleep 30"
wait_for "Order form" 20
pane_keys r
wait_for "Name: __________" 10
screen | grep -q "Your order, please." || fail "the form's text line is not shown"
pane_keys "Ann Smith" Enter
wait_for "Phone: _____" 5
pane_keys "5550123" Enter
wait_for "(Enter as many lines as needed, ending with a '.' by itself on a line)" 5
pane_keys "Two boxes," Enter "left at the door." Enter . Enter
wait_for "About to Send" 10
pane_keys Enter
wait_for "Mail queued for sending." 15
pane_keys X
wait_for "winorv-ended" 15

deliver_queue joe pw

got=$(relay_record "$desk")
[ -n "$got" ] || fail "the relay received no reply for $desk"
python3 - "${got%.json}.eml" <<'PY' || fail "the reply at the relay is not the filled-in form"
import email, email.policy, sys
msg = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=email.policy.default)
assert str(msg["Subject"]) == "Re: Order form", msg["Subject"]
body = msg.get_content().replace("\r\n", "\n")
want = ("Your order, please.\n"
        "Name: Ann Smith Phone: 5550 \n"
        "Two boxes,\nleft at the door.\n")
assert body == want, repr(body)
print("ok")
PY
echo "PASS: a form letter answered field by field in the terminal, the filled-in form received"
