#!/bin/sh
# Stands in for a viewer named in a mailcap: records its arguments (NUL-separated) and the
# bytes of the file named by its first argument, in $RECORD_DIR/<name>.<pid>.{args,data}.
name=${RECORD_NAME:-run}
out="$RECORD_DIR/$name.$$"
for a in "$@"; do printf '%s\0' "$a"; done > "$out.args"
if [ -f "$1" ]; then cat "$1" > "$out.data"; fi
