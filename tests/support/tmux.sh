# For the terminal tests written in shell: a private tmux server (its socket in the test's
# scratch directory $work, so tests run side by side and leave nothing behind), one pane, and
# waits on the screen's contents that are bounded in time. Source it; set $work before use.

skip() {
  if [ "${CI:-}" = "true" ]; then echo "FAIL: $1 (required in CI)"; exit 1; fi
  echo "SKIP: $1"; exit 77
}
require_tmux() { command -v tmux >/dev/null || skip "tmux is not installed"; }

pane_tmux() { tmux -S "$work/tmux.socket" "$@"; }
# COLS ROWS CMD; temporary files of the programs stay in $work too.
pane_start() { TMPDIR="$work" pane_tmux -f /dev/null new-session -d -s pane -x "$1" -y "$2" "$3"; }
pane_keys() { pane_tmux send-keys -t pane "$@"; }
# The killed server exits after the command returns; a start on its socket meanwhile connects
# to it and fails ("server exited unexpectedly"), so the next start gets a socket of its own.
pane_stop() { pane_tmux kill-server 2>/dev/null || true; rm -f "$work/tmux.socket"; }
screen() { pane_tmux capture-pane -p -t pane; }

fail() {
  echo "FAIL: $1"
  echo "--- screen ---"; screen 2>/dev/null || true
  exit 1
}
wait_for() { # TEXT SECONDS
  for _ in $(seq $(( $2 * 10 ))); do screen | grep -qF -- "$1" && return 0; sleep 0.1; done
  fail "\"$1\" did not appear on the screen"
}
