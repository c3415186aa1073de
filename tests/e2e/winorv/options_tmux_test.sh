#!/usr/bin/env bash
# The options editor and key help as a person uses them in the tty backend: "o" in the message
# list opens the editor, the sort order is changed (the list re-sorts), ">" saves it, and after
# a restart the folder comes up in the saved order; "?" then a key shows that key's line.
set -euo pipefail
winorv=$1
package_dir=$2   # $E of the build: orvrc.def, orvrc.inf and the help files beside bin/

. "$(dirname "$0")/../../support/tmux.sh"
require_tmux

work=$(mktemp -d /tmp/orv-options-e2e.XXXXXX)
cleanup() { pane_stop; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/home/folders" "$work/orv"
cp "$package_dir"/orvrc.def "$package_dir"/orvrc.inf "$package_dir"/orv-help.* "$work/orv/"
cp "$package_dir/orvrc.def" "$work/home/orv.rc"   # so no first-start question is asked
message() { # SENDER DATE SUBJECT
  printf 'From %s Mon Jan  4 10:00:00 1993\nFrom: %s\nDate: %s\nSubject: %s\n\nbody\n\n' \
    "$1" "$1" "$2" "$3"
}
{
  message zed@example.com "Tue, 5 Jan 1993 09:00:00 +0000" "Charlie subject"
  message adam@example.com "Fri, 8 Jan 1993 09:00:00 +0000" "Alpha subject"
  message mike@example.com "Fri, 1 Jan 1993 09:00:00 +0000" "Bravo subject"
} > "$work/folder"

start_reader() {
  pane_start 100 30 \
    "env HOME=$work/home ORV=$work/orv ORV_PROFILE=$work/WINORV.INI MAILCAPS=$work/mailcap ORV_DISPLAY=tty TERM=xterm \
     $winorv -u joe -f $work/folder; echo winorv-ended; sleep 30"
  wait_for "Alpha subject" 20
}
# The subjects in the order the message list shows them.
subjects_in_order() { screen | grep -o '[A-Z][a-z]* subject' | tr '\n' ' '; }
# Waits (bounded) until the list shows the subjects in `order`; fails with what it shows.
wait_order() { # ORDER WHAT
  for _ in $(seq 100); do [ "$(subjects_in_order)" = "$1" ] && return 0; sleep 0.1; done
  fail "$2: $(subjects_in_order)"
}

start_reader
wait_order "Alpha subject Charlie subject Bravo subject " "the folder did not come up newest first"

pane_keys o
wait_for "-- ORV Options Editor --" 10
wait_for "S)orting criteria    : Reverse Date Mail Sent" 2
# Reverse-Sent, then four kinds on to Reverse Subject, then reversed: Message Subject.
pane_keys s; sleep 0.2
for _ in 1 2 3 4; do pane_keys Space; sleep 0.1; done
pane_keys r
wait_for "This sort will order messages by subject" 5
pane_keys Enter
pane_keys '>'
wait_for "Options saved in file" 5
grep -q "^sortby = Subject" "$work/home/orv.rc" || fail "orv.rc does not keep the new order"
pane_keys i
wait_order "Alpha subject Bravo subject Charlie subject " "the list was not re-sorted by subject"

# Key help: "?" then a key shows that key's line; "." leaves it.
pane_keys '?'
wait_for "ORV Help System" 10
pane_keys d
wait_for "d = Mark the current message for future deletion." 5
pane_keys .
# The terminal window goes away when the help ends; then the list takes keys again.
for _ in $(seq 100); do screen | grep -qF "ORV Help System" || break; sleep 0.1; done
screen | grep -qF "ORV Help System" && fail "the key help did not end"

pane_keys X       # leave at once
wait_for "winorv-ended" 10
pane_stop

start_reader
wait_order "Alpha subject Bravo subject Charlie subject " "after a restart the saved order is not used"

echo "PASS: options editor re-sorts and saves, the order is kept after a restart, key help shows a key"
