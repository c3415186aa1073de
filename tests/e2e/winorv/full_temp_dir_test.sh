#!/usr/bin/env bash
# winorv, headless, reads its incoming mailbox into a private copy in a temporary directory too
# small for it (a 16 KB tmpfs in a private mount namespace): the copy cannot be closed whole,
# and the reader ends with code 1 and its message, the mailbox untouched and the copy removed,
# rather than crashing on its way out (a meter box destroyed after the window system).
set -euo pipefail
winorv=$1
package_dir=$2

fail() { echo "FAIL: $1"; [ -n "${2:-}" ] && cat "$2"; exit 1; }
skip() {
  if [ "${CI:-}" = "true" ]; then echo "FAIL: $1 (required in CI)"; exit 1; fi
  echo "SKIP: $1"; exit 77
}
unshare -m --propagation private true 2>/dev/null || skip "no private mount namespace here (needs root)"

work=$(mktemp -d /tmp/orv-full-temp.XXXXXX)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/folders" "$work/orv" "$work/small"
cp "$package_dir"/orvrc.def "$package_dir"/orvrc.inf "$work/orv/"
{ cat "$package_dir/orvrc.def"; printf 'tmpdir = %s/\n' "$work/small"; } > "$home/orv.rc"
# About 60 KB of mail: well over what the temporary directory holds.
for i in $(seq 200); do
  printf 'From a@x.example Mon Jan  1 00:00:00 2024\nFrom: a@x.example\nSubject: m%d\n\n' "$i"
  for _ in $(seq 20); do echo "body line"; done
  echo
done > "$home/joe"
cp "$home/joe" "$work/joe.before"
printf '[joe]\nHomeDir=%s\n' "$home" > "$work/WINORV.INI"
printf 'wait dialog FOLDERBOX 20\nsleep 2\nquit\n' > "$work/script"

# In the namespace: the small tmpfs, the reader, and what it left in the tmpfs.
set +e
unshare -m --propagation private bash -c '
  mount -t tmpfs -o size=16k tmpfs "$1/small" || exit 90
  cd "$1"
  env HOME="$1/home" ORV="$1/orv" ORV_PROFILE="$1/WINORV.INI" ORV_DISPLAY=headless \
    ORV_SCRIPT="$1/script" timeout 30 "$2" -u joe > "$1/out" 2>&1
  code=$?
  ls -A "$1/small" > "$1/left"
  exit $code' _ "$work" "$winorv"
code=$?
set -e
[ $code -ne 90 ] || skip "no tmpfs can be mounted here"
[ $code -eq 1 ] || fail "winorv ended with $code, not 1" "$work/out"
grep -q "Close on tempfile .*small/mbjoe\.[0-9]* failed" "$work/out" || fail "no word of the failed close" "$work/out"
grep -q "Write to temp file failed, exiting leaving mailbox intact!" "$work/out" ||
  fail "no word of the exit" "$work/out"
cmp -s "$home/joe" "$work/joe.before" || fail "the incoming mailbox changed"
[ ! -s "$work/left" ] || fail "left in the temporary directory: $(cat "$work/left")"
echo "PASS: a temporary directory too small for the private copy ends the reader with code 1, mailbox intact"
