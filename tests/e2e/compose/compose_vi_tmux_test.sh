#!/usr/bin/env bash
# Composing as a new user does it, in a real terminal: an alias made in the alias menu, then
# Mail to that alias, the address and subject typed into "Enter details", the real vi opened
# in the terminal, a line typed and saved, Send; vantd delivers the queue and the relay has the
# message, sent to the alias's address.
set -euo pipefail
winorv=$1
vantd=$2
package_dir=$3

. "$(dirname "$0")/../../support/tmux.sh"
. "$(dirname "$0")/../../support/compose_home.sh"
[ -n "${ORV_TEST_SMTP:-}" ] && [ -n "${ORV_TEST_SMTP_OUT:-}" ] || skip "no test servers (run under scripts/test)"
require_tmux
command -v vi >/dev/null || skip "vi is not installed"

compose_home compose-vi
mkdir -p "$work/orv/bin"
cp "$package_dir/bin/newalias" "$work/orv/bin/"
rcpt="vi$RANDOM$RANDOM@dest.example"
{
  cat "$package_dir/orvrc.def"
  printf 'editor = vi\npopserver = %s\ntmpdir = %s/\n' "$ORV_TEST_SMTP" "$work/tmp"
} > "$home/orv.rc"
printf 'From a@x.example Mon Jan  4 10:00:00 1993\nFrom: a@x.example\nSubject: greetings\n\nhi\n' \
  > "$home/joe"
printf '[joe]\nHomeDir=%s\nMailHost=%s\n' "$home" "$ORV_TEST_SMTP" > "$work/WINORV.INI"

pane_start 100 30 \
  "cd $work && env HOME=$home ORV=$work/orv ORV_PROFILE=$work/WINORV.INI MAILCAPS=$work/mailcap ORV_DISPLAY=tty TERM=xterm \
   VISUAL= EDITOR= $winorv -u joe; echo winorv-ended; sleep 30"
wait_for "greetings" 20

# The alias menu from the message list: make "pal" for the address.
pane_keys a
wait_for "Alias commands" 10
pane_keys m
wait_for "Enter alias name:" 5
pane_keys pal Enter
wait_for "Enter full name for pal:" 5
pane_keys "Pal Friend" Enter
wait_for "Enter address for pal:" 5
pane_keys "$rcpt" Enter
wait_for "Accept new alias? (y/n)" 5
pane_keys y
sleep 0.3
pane_keys q
wait_for "Aliases updated successfully." 15
grep -q "^pal = Pal Friend = $rcpt" "$home/aliastxt" || fail "aliastxt lacks the new alias"

# Mail to the alias: To and Subject typed, Edit checked, Ok.
pane_keys m
wait_for "Enter details" 10
pane_keys pal Tab
pane_keys "Typed in vi" Tab
pane_keys Tab Tab Tab   # Cc, Extended Mode, Copy
pane_keys Space         # Edit
pane_keys Enter
wait_for "~" 15         # vi's empty lines
pane_keys i "A line typed in vi." Escape
pane_keys ":wq" Enter
wait_for "About to Send" 15
pane_keys Enter
wait_for "Mail queued for sending." 15
pane_keys X
wait_for "winorv-ended" 15

deliver_queue joe vi-password

got=$(relay_record "$rcpt")
[ -n "$got" ] || fail "the relay received nothing for $rcpt"
grep -q "A line typed in vi." "${got%.json}.eml" || fail "the body typed in vi did not arrive"
grep -q "^Subject: Typed in vi" "${got%.json}.eml" || fail "the subject did not arrive"
echo "PASS: an alias made in the menu, a message typed in vi, sent by vantd, received by the relay"
