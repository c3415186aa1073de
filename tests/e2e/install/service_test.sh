#!/usr/bin/env bash
# The spooler's systemd user unit, as installed: systemd-analyze verifies it, then its commands
# run the way the user's service manager runs them (its Environment=, StandardInput=file:, the
# ExecStartPre= check and ExecStart=, with %h, %u, %% and $$ replaced), against the real test
# servers: a password file open to others is refused; with mode 0600 the headless, minimized
# spooler fetches the waiting mail and sends the queued message on its own.
set -euo pipefail
trap 'echo "FAIL: $BASH_COMMAND (line $LINENO) failed" >&2' ERR
build=$1

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -n "${ORV_TEST_POP3:-}" ] && [ -n "${ORV_TEST_SMTP:-}" ] || skip "no test servers (run under scripts/test)"
command -v systemd-analyze > /dev/null || fail "systemd-analyze is missing (scripts/setup installs it)"

work=$(mktemp -d /tmp/orv-service.XXXXXX)
pid=""
# The spooler runs as the leader of a process group of its own: ending the group ends it and
# whatever it started, however this script ends (a signal too).
stop_group() {
  kill -TERM -- "-$1" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 -- "-$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "-$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  if [ -n "$pid" ]; then stop_group "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" > "$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
unit="$stage$prefix/lib/systemd/user/vantd.service"

# The unit names $prefix/bin/vantd and $prefix/share/orv: point them into the stage, for the
# checker (which looks for the program) and for the run.
mkdir -p "$work/rt" && chmod 700 "$work/rt"
sed "s|=$prefix/|=$stage$prefix/|g" "$unit" > "$work/vantd.service"
XDG_RUNTIME_DIR="$work/rt" systemd-analyze verify --user --man=no "$work/vantd.service" \
  > "$work/verify.log" 2>&1 || { cat "$work/verify.log"; fail "systemd-analyze verify"; }

# The user: %u, its home %h with the profile and the password file where the unit wants them.
user="svc$RANDOM$RANDOM"
home="$work/home"
orv_home="$work/orv-home"
mkdir -p "$home/.config/orv" "$orv_home/spool"
printf '[%s]\r\nMailHost=%s\r\nHomeDir=%s\r\n' "$user" "$ORV_TEST_POP3" "$orv_home" \
  > "$home/.config/orv/WINORV.INI"
printf '%s\n' "$ORV_TEST_POP3_PASSWORD" > "$home/.config/orv/pop-password"
chmod 644 "$home/.config/orv/pop-password"

# Mail waiting on the server, and a message in the queue (both sent by a send to the relay of
# the control file, the test SMTP server).
maildir="$ORV_TEST_POP3_HOMES/$user/Maildir"
mkdir -p "$maildir"/{new,cur,tmp}
chmod 777 "$ORV_TEST_POP3_HOMES/$user" "$maildir" "$maildir"/{new,cur,tmp}
printf 'Subject: waiting for %s\n\nhello\n' "$user" > "$maildir/new/1.$user"
chmod 666 "$maildir/new/1.$user"
printf 'Subject: queued by %s\r\n\r\nbody\r\n' "$user" > "$orv_home/spool/d0000000"
printf 'T %d\r\nA %s\r\nF %s@orv.example\r\nR %s@dest.example\r\n' "$(date +%s)" "$ORV_TEST_SMTP" \
  "$user" "$user" > "$orv_home/spool/c0000000"
printf '000000001' > "$orv_home/spool/sequence"

# What the service manager does with the unit's lines.
specifiers() { sed -e "s|%h|$home|g" -e "s|%u|$user|g" -e 's/%%/%/g' -e 's/\$\$/$/g'; }
value_of() { sed -n "s/^$1=//p" "$work/vantd.service" | specifiers; }
mapfile -t environment < <(value_of Environment)
stdin=$(value_of StandardInput)
[ "${stdin#file:}" != "$stdin" ] || fail "StandardInput is not a file: $stdin"
stdin=${stdin#file:}
run_unit_command() { # KEY [group]: runs the unit's command line of that key; with "group",
  # in place of this (background) shell, as the leader of a new session and process group
  local line
  line=$(value_of "$1")
  [ -n "$line" ] || fail "the unit has no $1"
  eval "local argv=($line)"
  local run=(env -i PATH=/usr/bin:/bin HOME="$home" USER="$user" "${environment[@]}" "${argv[@]}")
  if [ "${2:-}" = group ]; then exec setsid "${run[@]}" < "$stdin"; fi
  "${run[@]}" < "$stdin"
}

if run_unit_command ExecStartPre > "$work/pre.out" 2>&1; then fail "a password file of mode 0644 was accepted"; fi
grep -q "must be readable by its owner only" "$work/pre.out" || { cat "$work/pre.out"; fail "no reason given for refusing the password file"; }
chmod 600 "$home/.config/orv/pop-password"
run_unit_command ExecStartPre > "$work/pre.out" 2>&1 || { cat "$work/pre.out"; fail "a password file of mode 0600 was refused"; }

# The spooler itself, from a directory of its own, for as long as a fetch (30 s) and a send
# (45 s) of a minimized spooler take.
mkdir -p "$work/cwd"
cd "$work/cwd"
run_unit_command ExecStart group > "$work/vantd.out" 2>&1 &
pid=$!
fetched=0 sent=0
for _ in $(seq 700); do
  grep -q "Subject: waiting for $user" "$orv_home/$user" 2>/dev/null && fetched=1
  grep -l "queued by $user" "$ORV_TEST_SMTP_OUT"/*.eml > /dev/null 2>&1 && sent=1
  [ $fetched -eq 1 ] && [ $sent -eq 1 ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/vantd.out"; fail "vantd ended on its own"; }
  sleep 0.1
done
[ $fetched -eq 1 ] || { cat "$work/vantd.out"; fail "the service fetched nothing in 70 s"; }
[ $sent -eq 1 ] || { cat "$work/vantd.out"; fail "the service sent nothing in 70 s"; }
[ ! -e "$orv_home/spool/c0000000" ] || fail "the sent message is still queued"

echo "PASS: the installed unit verifies, refuses a 0644 password file, and its headless spooler fetched and sent on its own"
