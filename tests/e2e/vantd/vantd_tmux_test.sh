#!/usr/bin/env bash
# vantd as a person sees it: in the tty backend under tmux, the login box filled in, Fetch New
# and Send Next pressed with their Alt keys, the message and queue lists read off the screen,
# against the real servers.
set -euo pipefail
vantd=$1

. "$(dirname "$0")/../../support/tmux.sh"
[ -n "${ORV_TEST_POP3:-}" ] && [ -n "${ORV_TEST_SMTP:-}" ] || skip "no test servers (run under scripts/test)"
require_tmux

work=$(mktemp -d /tmp/orv-vantd-e2e.XXXXXX)
cleanup() { pane_stop; rm -rf "$work"; }
trap cleanup EXIT

# A user of our own, with two messages waiting on the POP3 server.
user="e2e$RANDOM$RANDOM"  # the login box takes 14 characters
maildir="$ORV_TEST_POP3_HOMES/$user/Maildir"
mkdir -p "$maildir"/{new,cur,tmp}
chmod 777 "$ORV_TEST_POP3_HOMES/$user" "$maildir" "$maildir"/{new,cur,tmp}
printf 'Subject: first for %s\n\nhello\n' "$user" > "$maildir/new/1.$user"
printf 'Subject: second for %s\n\n.dot line\n' "$user" > "$maildir/new/2.$user"
chmod 666 "$maildir"/new/*

# Its home with a queued message, in the files the reader's queue writer makes.
home="$work/home"
mkdir -p "$home/spool"
rcpt="$user@dest.example"
printf 'Subject: queued by %s\r\n\r\nbody\r\n' "$user" > "$home/spool/d0000000"
printf 'T %d\r\nA %s\r\nF %s@orv.example\r\nR %s\r\n' "$(date +%s)" "$ORV_TEST_SMTP" "$user" "$rcpt" \
  > "$home/spool/c0000000"
printf '000000001' > "$home/spool/sequence"
printf '[%s]\r\nMailHost=%s\r\nHomeDir=%s\r\n' "$user" "$ORV_TEST_POP3" "$home" > "$work/WINORV.INI"

pane_start 100 30 \
  "ORV_PROFILE=$work/WINORV.INI ORV_DISPLAY=tty TERM=xterm $vantd; echo vantd-ended; sleep 30"

# The login box: the user name and Enter fill the rest from the profile; then the password
# (the POP3 password, which becomes the user's first one) and Done, six fields further on.
wait_for "Enter User Info" 10
pane_keys "$user" Enter
wait_for "$ORV_TEST_POP3" 5
pane_keys Tab
sleep 0.3
pane_keys "$ORV_TEST_POP3_PASSWORD"
sleep 0.3
for _ in 1 2 3 4 5 6; do pane_keys Tab; sleep 0.1; done
pane_keys Enter
wait_for "Message Q" 10
grep -q "^Password=[0-9a-f]\{32\}" "$work/WINORV.INI" || fail "the login box wrote no password digest"
wait_for "   0   $rcpt" 5          # the queue list, filled after the login

pane_keys M-f    # Fetch New
wait_for "Looking up numeric address '127.0.0.1'" 10
for _ in $(seq 50); do grep -q "second for $user" "$home/$user" 2>/dev/null && break; sleep 0.1; done
grep -q "Subject: first for $user" "$home/$user" || fail "first message not in the mailbox"
grep -q "^\.dot line" "$home/$user" || fail "second message not stored whole"
[ -z "$(find "$maildir/new" "$maildir/cur" -type f)" ] || fail "messages left on the server"

pane_keys M-s    # Send Next
wait_for "<Spooler Queue is empty>" 10
grep -l "queued by $user" "$ORV_TEST_SMTP_OUT"/*.eml >/dev/null || fail "the relay did not receive the message"
[ ! -e "$home/spool/c0000000" ] || fail "control file still queued"
screen | grep -q "POP ERROR\|Sendmail" && fail "an error was listed"

# Minimised from the system menu, it shows its icon: MAIL, since the mailbox now holds mail.
pane_keys M-Space; sleep 0.3; pane_keys n
wait_for '|_\/_|' 5
screen | grep -q "Message Q" && fail "the window did not minimise"
pane_keys M-Space; sleep 0.3; pane_keys r
wait_for "Message Q" 5

pane_keys M-x    # Exit
wait_for "vantd-ended" 5
echo "PASS: vantd logged in, fetched 2 messages and sent 1 in the tty backend"
