#!/usr/bin/env bash
# Every manual page is clean under mandoc -Tlint (style messages included), and every
# installed program and file format has its page. Run from the pages' directory, mandoc finds
# the pages they refer to beside them, so a reference to a page we lack is reported too.
set -euo pipefail
trap 'echo "FAIL: $BASH_COMMAND (line $LINENO) failed" >&2' ERR
man=$1
IFS=',' read -r -a programs <<< "$2"
IFS=',' read -r -a file_pages <<< "$3"

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v mandoc > /dev/null || fail "mandoc is missing (scripts/setup installs it)"
for p in "${programs[@]}"; do [ -f "$man/$p.1" ] || fail "no manual page man/$p.1"; done
for page in "${file_pages[@]}"; do [ -f "$man/$page" ] || fail "no manual page man/$page"; done

cd "$man"
status=0
for page in *.[1-8]; do
  if ! out=$(mandoc -Tlint "$page" 2>&1) || [ -n "$out" ]; then
    echo "$out"
    status=1
  fi
done
[ $status -eq 0 ] || fail "mandoc -Tlint reports the lines above"
echo "PASS: $(ls ./*.[1-8] | wc -l) manual pages clean under mandoc -Tlint"
