#!/bin/sh
# Stands in for an output filter: records its arguments and writes "filtered:" and the bytes
# of its first argument (the raw file) into its second (the data file).
for a in "$@"; do printf '%s\0' "$a"; done > "$RECORD_DIR/filter.$$.args"
{ printf 'filtered:'; cat "$1"; } > "$2"
