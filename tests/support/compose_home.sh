# Shared by the composing tests that send through the test relay: a fresh home and package
# directory, the queue delivered by vantd, and the relay's record of what arrived. Source it
# after tmux.sh in a terminal test; a headless test gets its fail and skip from here.

if ! declare -F fail >/dev/null; then
  fail() { echo "FAIL: $1"; [ -n "${2:-}" ] && cat "$2"; exit 1; }
  skip() {
    if [ "${CI:-}" = "true" ]; then echo "FAIL: $1 (required in CI)"; exit 1; fi
    echo "SKIP: $1"; exit 77
  }
fi

# compose_home TAG: makes $work (removed at exit, after pane_stop when the test drives tmux),
# $home with its folders/ directory, $work/orv holding the options files of $package_dir,
# and $work/tmp.
compose_home() {
  work=$(mktemp -d "/tmp/orv-$1.XXXXXX")
  trap compose_home_cleanup EXIT
  home="$work/home"
  mkdir -p "$home/folders" "$work/orv" "$work/tmp"
  cp "$package_dir"/orvrc.def "$package_dir"/orvrc.inf "$work/orv/"
}
compose_home_cleanup() {
  if declare -F pane_stop >/dev/null; then pane_stop; fi
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}

# deliver_queue USER PASSWORD: vantd, headless, logs in with the profile $work/WINORV.INI,
# sends what is queued in $home/spool once, and ends.
deliver_queue() {
  printf 'wait dialog SPOOLERBOX 20\nclick 102\nsleep 3\nquit\n' > "$work/send.orvscript"
  printf '%s\n' "$2" | env HOME="$home" ORV_PROFILE="$work/WINORV.INI" ORV_DISPLAY=headless \
    ORV_SCRIPT="$work/send.orvscript" timeout 60 "$vantd" -u "$1" -p - > "$work/vantd.out" 2>&1 ||
    fail "vantd failed: $(cat "$work/vantd.out")"
}

# relay_record TEXT: the relay's JSON record (envelope) of the first message whose envelope
# names TEXT, or nothing; the message itself is beside it, ending in .eml.
relay_record() { grep -l -- "$1" "$ORV_TEST_SMTP_OUT"/*.json 2>/dev/null | head -1 || true; }
