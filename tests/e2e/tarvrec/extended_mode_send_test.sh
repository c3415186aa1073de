#!/usr/bin/env bash
# "Extended Mode" end to end with real processes: winorv headless on a scripted user (Mail,
# Extended Mode and Edit checked, Send), tarvrec headless on its own script (a picture and a
# note attached with Open, Ok), the queue sent by vantd to aiosmtpd; the received message read
# by Python's email holds the files byte for byte, and our tarvplay plays the same picture.
set -euo pipefail
winorv=$1
vantd=$2
tarvplay=$3
package_dir=$4

. "$(dirname "$0")/../../support/compose_home.sh"
[ -n "${ORV_TEST_SMTP:-}" ] && [ -n "${ORV_TEST_SMTP_OUT:-}" ] || skip "no test servers (run under scripts/test)"

compose_home extended-e2e
mkdir -p "$work/mime"
rcpt="ext$RANDOM$RANDOM@dest.example"
{
  cat "$package_dir/orvrc.def"
  printf 'popserver = %s\ntmpdir = %s/\n' "$ORV_TEST_SMTP" "$work/tmp"
} > "$home/orv.rc"
printf 'From a@x.example Mon Jan  4 10:00:00 1993\nFrom: a@x.example\nSubject: hi\n\nhi\n' \
  > "$home/joe"
printf '[joe]\nHomeDir=%s\nMailHost=%s\n' "$home" "$ORV_TEST_SMTP" > "$work/WINORV.INI"

python3 -c 'import random, sys; sys.stdout.buffer.write(b"GIF89a" + random.randbytes(30000))' \
  > "$work/picture.gif"
printf 'The picture, as promised.\nGr\303\274\303\237e\n' > "$work/note.txt"
# The viewer command records the file it is given.
printf '#!/bin/sh\ncp "$1" %s/played\n' "$work" > "$work/record"
chmod 755 "$work/record"
printf 'image/gif; %s %%s; file-extension=gif\ntext/plain; cat %%s\n' "$work/record" \
  > "$work/mailcap"

cat > "$work/reader.orvscript" <<SCRIPT
wait dialog FOLDERBOX 20
click 330
wait dialog TOBOX 10
set 140 "$rcpt"
set 141 "A picture"
check 304 1
check 321 1
click 310
wait dialog VERIFYBOX 60
click 1
wait closed 10
target dialog FOLDERBOX
expect line 405 0 "Mail queued for sending."
quit
SCRIPT
# The types are listed sorted: image/gif is line 0, text/plain line 1.
cat > "$work/composer.orvscript" <<SCRIPT
wait dialog ENCODEBOX 20
select 153 1
click 309
wait dialog FILEOPEN 5
set 100 "$work/note.txt"
click 1
wait dialog ENCODEBOX 5
select 153 0
click 309
wait dialog FILEOPEN 5
set 100 "$work/picture.gif"
click 1
wait dialog ENCODEBOX 5
expect lines 150 2
click 100
SCRIPT
( cd "$work" && env HOME="$home" ORV="$work/orv" ORV_PROFILE="$work/WINORV.INI" \
    MAILCAPS="$work/mailcap" TEMP="$work/mime" ORV_DISPLAY=headless TZ=UTC \
    ORV_SCRIPT="$work/reader.orvscript" ORV_SCRIPT_TARVREC="$work/composer.orvscript" \
    timeout 90 "$winorv" -u joe ) > "$work/winorv.out" 2>&1 || fail "winorv failed" "$work/winorv.out"
[ -z "$(ls "$work/mime")" ] || fail "tarvrec left files in its temporary directory"

deliver_queue joe ext-password

got=$(relay_record "$rcpt")
[ -n "$got" ] || fail "the relay received nothing for $rcpt" "$work/vantd.out"
eml="${got%.json}.eml"
python3 - "$eml" "$work" <<'PY'
import email, email.policy, sys
raw = open(sys.argv[1], "rb").read()
work = sys.argv[2]
msg = email.message_from_bytes(raw, policy=email.policy.default)
assert str(msg["Subject"]) == "A picture", msg["Subject"]
assert msg.get_all("MIME-Version") == ["1.0"], msg.get_all("MIME-Version")
assert msg.get_content_type() == "multipart/mixed", msg.get_content_type()
assert msg["Content-Transfer-Encoding"] == "8bit", msg["Content-Transfer-Encoding"]
assert not msg.defects, msg.defects
note, picture = msg.get_payload()
assert note.get_content_type() == "text/plain" and note["Content-Transfer-Encoding"] == "8bit"
assert note.get_payload(decode=True).replace(b"\r\n", b"\n") == open(work + "/note.txt", "rb").read()
assert picture.get_content_type() == "image/gif"
assert picture.get_payload(decode=True) == open(work + "/picture.gif", "rb").read(), "picture"
print("ok")
PY

# The message as received, played in our viewer: the picture is its second attachment (1.2).
cat > "$work/viewer.orvscript" <<'SCRIPT'
wait dialog MMDISPLAYBOX 10
expect line 404 1 "1.2 M picture.gif [image/gif, base64, 29K]"
select 404 1
click 412
sleep 2
click 100
SCRIPT
( cd "$work" && env HOME="$home" MAILCAPS="$work/mailcap" TEMP="$work/mime" ORV_DISPLAY=headless \
    ORV_SCRIPT="$work/viewer.orvscript" timeout 60 "$tarvplay" "$eml" ) > "$work/tarvplay.out" 2>&1 ||
  fail "tarvplay failed" "$work/tarvplay.out"
cmp "$work/played" "$work/picture.gif" || fail "tarvplay played other bytes than the picture"
echo "PASS: attached in tarvrec from Extended Mode, sent by vantd, received by aiosmtpd, played by tarvplay"
