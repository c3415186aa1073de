#!/bin/sh
# Generates the 100,000-message folder once (kept in DIR), appends a last message holding the
# search word, and runs the benchmark on a fresh copy. Without BUILD_DIR an optimised build is
# made in build/bench (the default build of the project is not optimised).
#   bench/reader_ops/run_bench.sh [BUILD_DIR] [DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-}
if [ -z "$build" ]; then
  build=$here/../../build/bench
  cmake -S "$here/../.." -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target bench_reader_ops -j4 >/dev/null
fi
dir=${2:-${TMPDIR:-/tmp}/orv-bench-reader-ops}
gen=$here/../../../shared/tools/gen_mbox.py
word=xylophonist
mkdir -p "$dir"
if [ ! -s "$dir/base.mbox" ]; then
  python3 "$gen" --messages 99999 --seed 7 > "$dir/base.tmp"
  printf 'From last@example.com Mon Jan  4 10:00:00 1999\nFrom: last@example.com\nSubject: the last one\n\nonly here: the %s plays on\n' "$word" >> "$dir/base.tmp"
  mv "$dir/base.tmp" "$dir/base.mbox"
fi
cp "$dir/base.mbox" "$dir/folder"
sync
"$build/bin/bench_reader_ops" "$dir/folder" "$word"
rm -f "$dir/folder"
