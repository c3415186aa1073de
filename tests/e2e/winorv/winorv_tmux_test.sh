#!/usr/bin/env bash
# winorv as a person starts it with no user known: the login box comes up in the tty backend,
# the user name is typed and confirmed, the options file is created on request, and the folder
# given with -f is read into the folder box (the project's own sample mail).
set -euo pipefail
winorv=$1
package_dir=$2   # $E: the build directory, with orvrc.def beside bin/
source_dir=$3

. "$(dirname "$0")/../../support/tmux.sh"
require_tmux

work=$(mktemp -d "${TMPDIR:-/tmp}/orv-winorv-e2e.XXXXXX")
cleanup() { pane_stop; rm -rf "$work"; }
trap cleanup EXIT
folder="$work/folder"
python3 "$source_dir/scripts/sample_mail.py" incoming > "$folder"

mkdir -p "$work/home" "$work/orv"
cp "$package_dir/orvrc.def" "$package_dir/orvrc.inf" "$work/orv/"
# No USER, no -u and an empty profile: only the login box can say who the user is.
pane_start 100 30 \
  "env -u USER HOME=$work/home ORV=$work/orv ORV_PROFILE=$work/WINORV.INI ORV_DISPLAY=tty \
   TERM=xterm $winorv -f $folder; echo winorv-ended; sleep 30"

wait_for "Enter User Info" 10
wait_for "Enter your username and then press <CR>" 2
wait_for "Click on Ok when finished." 2        # the reader's finishing button is Ok
screen | grep -q "$work/home" || fail "the home directory is not suggested"
pane_keys joe
sleep 0.3
screen | grep -q "joe" || fail "the typed user name is not shown"
# Enter, as the box says: a name the profile does not know finishes the box at once.
pane_keys Enter

wait_for "Can Orv create the following?" 10   # no orv.rc in the new home yet
# The box shows what it would make.
wait_for "$work/home/orv.rc" 2
pane_keys Enter            # "Yes / Ok"

# The folder box's message list shows the folder once it is read; orvrc.def sorts newest first,
# so the top line is the last reply of the sample's thread.
wait_for "Re: Planning the summer party" 20
[ -f "$work/home/orv.rc" ] || fail "orv.rc was not created"
grep -q "^editor = vi" "$work/home/orv.rc" || fail "orv.rc was not made from orvrc.def"
[ -d "$work/home/folders" ] || fail "the folder directory was not created"

echo "PASS: login box, options file created, the folder read into the message list in the tty backend"
