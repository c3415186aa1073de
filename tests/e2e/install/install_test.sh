#!/usr/bin/env bash
# cmake --install into a DESTDIR, then the installed programs run from there with nothing set
# by hand: the version texts, and a headless reader on a fresh home with ORV unset, started
# outside the build tree, that finds its package directory beside its bin directory and makes
# orv.rc from the installed orvrc.def. A lone copy of the reader, with no package directory
# beside it, shows what happens without the lookup: the built-in two-line orv.rc.
set -euo pipefail
trap 'echo "FAIL: $BASH_COMMAND (line $LINENO) failed" >&2' ERR
build=$1
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
IFS=',' read -r -a programs <<< "$2"
IFS=',' read -r -a file_pages <<< "$3"

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/orv-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ -n "$prefix" ] || fail "no CMAKE_INSTALL_PREFIX in $build/CMakeCache.txt"
stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" > "$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
root="$stage$prefix"

# What the installation holds.
expect_file() { [ -f "$root/$1" ] || fail "$prefix/$1 was not installed"; }
for p in "${programs[@]}"; do
  [ -x "$root/bin/$p" ] || fail "$prefix/bin/$p was not installed as a program"
  expect_file "share/man/man1/$p.1"
done
for page in "${file_pages[@]}"; do expect_file "share/man/man5/$page"; done
for f in orvrc.def orvrc.inf mailcap vantd-service.orvscript; do expect_file "share/orv/$f"; done
# Every package file of the source, the help screens among them, is in the package directory.
for f in "$source/resources/winorv/package"/*; do expect_file "share/orv/$(basename "$f")"; done
# $E/bin, where the reader looks for programs ($E\bin\newalias), is the programs' own directory.
for p in "${programs[@]}"; do
  [ "$(readlink -f "$root/share/orv/bin/$p")" = "$(readlink -f "$root/bin/$p")" ] ||
    fail "share/orv/bin/$p does not lead to the program"
done
unit="$root/lib/systemd/user/vantd.service"
[ -f "$unit" ] || fail "the spooler's user unit was not installed"
# The unit names the installed places, without the staging directory.
grep -qx "ExecStart=$prefix/bin/vantd -u %u -p -" "$unit" || fail "ExecStart does not name $prefix/bin/vantd"
grep -qx "Environment=ORV_SCRIPT=$prefix/share/orv/vantd-service.orvscript" "$unit" ||
  fail "ORV_SCRIPT does not name the installed service script"
if grep -rq "$stage" "$root/lib" "$root/share/orv"; then fail "an installed file names the staging directory"; fi

# The programs run from a directory outside the build tree, in a bare environment.
outside="$work/outside"
mkdir -p "$outside"
cd "$outside"
# TMPDIR too: the reader's own temporary directory would else be /tmp/orv-<uid>, the user's.
mkdir -p "$work/tmp"
run() { env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR="$work/tmp" "$@"; }
run "$root/bin/winorv" -v > "$work/v.out" 2>&1 || true
grep -q "Orv Version and Identification Information" "$work/v.out" || { cat "$work/v.out"; fail "winorv -v"; }
run "$root/bin/pop3" -v > "$work/pop3.out" 2>&1 || true
grep -q "POP3 version" "$work/pop3.out" || { cat "$work/pop3.out"; fail "pop3 -v"; }

# A headless first start of a new user: the options file is offered (CONFIGBOX) and made, the
# folder box comes up, quit.
cat > "$work/first.orvscript" <<'SCRIPT'
wait dialog CONFIGBOX 20
click 1
wait dialog FOLDERBOX 20
quit
SCRIPT
first_start() { # WINORV HOME
  mkdir -p "$2"
  env -i PATH=/usr/bin:/bin HOME="$2" TMPDIR="$work/tmp" USER=newuser ORV_PROFILE="$work/WINORV.INI" \
    ORV_DRIVE_C="$work/drive-c" ORV_DISPLAY=headless ORV_SCRIPT="$work/first.orvscript" \
    timeout 60 "$1" -u newuser > "$work/first.out" 2>&1 ||
    { cat "$work/first.out"; fail "$1 did not start and quit cleanly"; }
}
first_start "$root/bin/winorv" "$work/home"
[ -f "$work/home/orv.rc" ] || fail "orv.rc was not created"
diff <(tr -d '\r' < "$work/home/orv.rc") "$root/share/orv/orvrc.def" > /dev/null ||
  fail "orv.rc was not made from the installed orvrc.def"
[ -d "$work/home/folders" ] || fail "the folder directory of orvrc.def was not created"
[ -d "$work/home/tmp" ] || fail "the temporary directory of orvrc.def was not created"
# Installed system-wide the package directory is read-only: nothing may be made in it.
[ -z "$(find "$root/share/orv" -mindepth 1 -newer "$work/first.orvscript")" ] ||
  fail "the first start wrote into the package directory"

# The installed viewer plays parts through the installed mailcap (ahead of /etc/mailcap): an
# image part is listed by the package's "image/*" entry.
printf 'MIME-Version: 1.0\nContent-Type: image/gif\nSubject: picture\n\nR0lGODlh\n' > "$work/picture"
# Do One plays it through the entry's command: xdg-open where it is on PATH, else see
# (recording stand-ins for both, on a PATH of nothing else).
# (The script goes on while the viewer waits for the command: give that a moment to run.)
printf 'wait dialog MMDISPLAYBOX 20\nclick 412\nsleep 2\nsnapshot "%s"\nquit\n' "$work/viewer.txt" \
  > "$work/viewer.orvscript"
mkdir -p "$work/viewers"
for viewer in see xdg-open; do
  printf '#!/bin/sh\n[ -s "$1" ] && echo "%s $1" > "%s/played"\n' "$viewer" "$work" \
    > "$work/$viewer.stand-in"
  chmod +x "$work/$viewer.stand-in"
done
play_picture() {
  rm -f "$work/played"
  env -i PATH="$work/viewers" HOME="$work/viewer-home" ORV_DISPLAY=headless \
    ORV_SCRIPT="$work/viewer.orvscript" TEMP="$work/viewer-temp" /usr/bin/timeout 60 "$root/bin/tarvplay" \
    "$work/picture" > "$work/viewer.out" 2>&1 || { cat "$work/viewer.out"; fail "the installed tarvplay did not run"; }
  # The command run (in the Info list) is the installed mailcap's image/* entry.
  grep -q 'line [0-9]* "command -v xdg-open' "$work/viewer.txt" ||
    { cat "$work/viewer.txt"; fail "tarvplay did not use the installed mailcap"; }
  [ -f "$work/played" ] || { cat "$work/viewer.out"; fail "no viewer was given the picture"; }
}
mkdir -p "$work/viewer-temp"
cp "$work/see.stand-in" "$work/viewers/see"
play_picture
grep -q "^see $work/viewer-temp/" "$work/played" || { cat "$work/played"; fail "see was not given the data file"; }
cp "$work/xdg-open.stand-in" "$work/viewers/xdg-open"
play_picture
grep -q "^xdg-open $work/viewer-temp/" "$work/played" || { cat "$work/played"; fail "xdg-open was not preferred"; }

mkdir -p "$work/lone/bin" "$work/drive-c"
cp "$root/bin/winorv" "$work/lone/bin/"
first_start "$work/lone/bin/winorv" "$work/lone-home"
grep -q "^# init orv.rc file" "$work/lone-home/orv.rc" ||
  fail "a reader without a package directory beside it still found a template"

echo "PASS: installed into DESTDIR under $prefix; winorv -v, pop3 -v, a first start that made orv.rc from $prefix/share/orv/orvrc.def, tarvplay on the installed mailcap"
