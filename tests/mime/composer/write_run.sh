#!/bin/sh
# Stands in for a mailcap compose or edit command: records its arguments (NUL-separated) and
# the bytes the file named by its first argument held, in $RECORD_DIR/<name>.<pid>.{args,data},
# then appends a line to that file.
name=${RECORD_NAME:-run}
out="$RECORD_DIR/$name.$$"
for a in "$@"; do printf '%s\0' "$a"; done > "$out.args"
if [ -f "$1" ]; then cat "$1" > "$out.data"; fi
[ -n "$1" ] && printf 'written by %s\n' "$name" >> "$1"
exit 0
