#!/bin/sh
# Reading folders whatever their line lengths: a 2 GB sparse file of zero bytes (no line feed
# at all), and a folder of one message whose body is a single 300 MB line. Each is opened by
# winorv (headless run: the script waits for the folder box and quits; then the same with the
# message opened in the pager) and by mutt (in a detached tmux at 80x24, 'q' pushed), each
# under /usr/bin/time -v: the wall time and the peak memory are printed side by side.
#   bench/reader_ops/big_folders.sh [BUILD_DIR] [DIR]
# Without BUILD_DIR an optimised build is made in build/bench. DIR (default
# ${TMPDIR:-/tmp}/orv-bench-big) holds the files; the sparse file takes no room on disk, the
# other 300 MB.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-}
if [ -z "$build" ]; then
  build=$here/../../build/bench
  cmake -S "$here/../.." -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target winorv -j4 >/dev/null
fi
build=$(cd "$build" && pwd)
dir=${2:-${TMPDIR:-/tmp}/orv-bench-big}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
winorv=$build/bin/winorv
mkdir -p "$dir/home/tmp" "$dir/home/folders" "$dir/home/Mail" "$dir/orv"
cp "$build/orvrc.def" "$build/orvrc.inf" "$dir/orv/"
printf 'maildir = ~/folders\ntmpdir = ~/tmp/\nreceivedmail = =received\nsentmail = =sent\npager = builtin\n' \
  > "$dir/home/orv.rc"
[ -f "$dir/zeros" ] || truncate -s 2G "$dir/zeros"
if [ ! -s "$dir/oneline" ]; then
  python3 - "$dir/oneline" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"From a@example.org Mon Jan  4 10:00:00 1999\nFrom: a@example.org\nSubject: long\n\n")
    block = b"x" * (1 << 20)
    for _ in range(300):
        f.write(block)
    f.write(b"\n")
PY
fi
printf 'wait dialog FOLDERBOX 120\nquit\n' > "$dir/index.orvscript"
printf 'wait dialog FOLDERBOX 120\ndclick 403 0\nsleep 1\nquit\n' > "$dir/pager.orvscript"

# "seconds peak-MB" from a /usr/bin/time -v report
figures() {
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = t[n] + (n > 1 ? t[n-1] * 60 : 0) }
              /Maximum resident set size/ { kb = $2 }
              END { printf "%7.2f s %9.1f MB", s, kb / 1024 }' "$1"
}

orv() {  # FILE SCRIPT -> figures
  (cd "$dir/home" && HOME=$dir/home USER=joe MAIL=$dir/home/mbox ORV=$dir/orv \
     ORV_PROFILE=$dir/WINORV.INI ORV_DISPLAY=headless ORV_SCRIPT=$2 \
     /usr/bin/time -v -o "$dir/orv.time" "$winorv" -u joe -f "$1" >/dev/null 2>&1 </dev/null)
  figures "$dir/orv.time"
}

mutt_run() {  # FILE -> figures
  rm -f "$dir/mutt.time"
  tmux -L orv-bench-big new-session -d -x 80 -y 24 \
    "HOME=$dir/home /usr/bin/time -v -o $dir/mutt.time mutt -n -F /dev/null -R -f $1 -e 'push q'"
  i=0
  while [ ! -s "$dir/mutt.time" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
  tmux -L orv-bench-big kill-server 2>/dev/null || true
  figures "$dir/mutt.time"
}

printf '%-40s %-22s %-22s\n' "file" "winorv (headless)" "mutt (tmux)"
printf '%-40s %-22s %-22s\n' "2 GB of zero bytes, index" "$(orv "$dir/zeros" "$dir/index.orvscript")" \
  "$(mutt_run "$dir/zeros")"
printf '%-40s %-22s %-22s\n' "one 300 MB line, index" "$(orv "$dir/oneline" "$dir/index.orvscript")" \
  "$(mutt_run "$dir/oneline")"
printf '%-40s %-22s %-22s\n' "one 300 MB line, opened in the pager" \
  "$(orv "$dir/oneline" "$dir/pager.orvscript")" "-"
