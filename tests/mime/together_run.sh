#!/bin/sh
# Stands in for a viewer of a parallel part: notes that it started, then waits (at most five
# seconds) until COUNT viewers have started, and records whether they ran together and the bytes
# of its file. Usage: together_run.sh FILE COUNT
touch "$RECORD_DIR/started.$$"
i=0
while [ "$(ls "$RECORD_DIR" | grep -c '^started\.')" -lt "$2" ] && [ $i -lt 100 ]; do
  sleep 0.05
  i=$((i + 1))
done
if [ $i -lt 100 ]; then echo together; else echo alone; fi > "$RECORD_DIR/result.$$"
cat "$1" > "$RECORD_DIR/result.$$.data"
