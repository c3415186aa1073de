#!/usr/bin/env bash
# A message composed in winorv reaches a real SMTP server: winorv runs headless on a scripted
# user (Mail, the addresses, an editor that appends the text, Send), its queue entry is sent by
# vantd (headless, Send Next), and the bytes aiosmtpd received are checked.
set -euo pipefail
winorv=$1
vantd=$2
package_dir=$3

. "$(dirname "$0")/../../support/compose_home.sh"
[ -n "${ORV_TEST_SMTP:-}" ] && [ -n "${ORV_TEST_SMTP_OUT:-}" ] || skip "no test servers (run under scripts/test)"

compose_home compose-e2e
mkdir -p "$work/orv/bin"
user="joe"
rcpt="e2e$RANDOM$RANDOM@dest.example"

# The editor: appends the body text, 8-bit and a lone dot line among it, to the file it gets.
printf 'Grüße aus München,\n.\nFrom the reader.\n' > "$work/body"
printf '#!/bin/sh\ncat %s >> "$1"\n' "$work/body" > "$work/editor"
chmod 755 "$work/editor"
{
  cat "$package_dir/orvrc.def"
  printf 'editor = %s\npopserver = %s\ncopy = ON\nsavename = OFF\ntmpdir = %s/\n' \
    "$work/editor" "$ORV_TEST_SMTP" "$work/tmp"
} > "$home/orv.rc"
# The incoming mailbox: one message fetched by pop3 from the real Dovecot.
popuser="e2e$RANDOM$RANDOM"
maildrop="$ORV_TEST_POP3_HOMES/$popuser/Maildir"
mkdir -p "$maildrop"/{new,cur,tmp}
chmod 777 "$ORV_TEST_POP3_HOMES/$popuser" "$maildrop" "$maildrop"/{new,cur,tmp}
sender="from$RANDOM$RANDOM@x.example"
printf 'From: Anne <%s>\nSubject: hi\nMessage-ID: <hi.%s@x.example>\n\nhi\n' "$sender" "$popuser" \
  > "$maildrop/new/1.$popuser"
chmod 666 "$maildrop/new/1.$popuser"
( cd "$work" && ORV_PROFILE="$work/WINORV.INI" POP3_PASSWORD="$ORV_TEST_POP3_PASSWORD" "$package_dir/bin/pop3" -u"$popuser" -d \
    "$home/$user" "$ORV_TEST_POP3" ) > "$work/pop3.out" 2>&1 || fail "pop3 failed" "$work/pop3.out"
printf '[%s]\nHomeDir=%s\nMailHost=%s\n' "$user" "$home" "$ORV_TEST_SMTP" > "$work/WINORV.INI"

# Check-alias mode: an alias and an address, expanded and printed.
printf 'team = anne@a.example, bob@b.example\n' > "$home/aliastxt"
"$package_dir/bin/newalias" -h "$home" || fail "newalias failed"
expands=$(cd "$work" && env HOME="$home" ORV="$work/orv" ORV_PROFILE="$work/WINORV.INI" \
  ORV_DISPLAY=headless timeout 20 "$winorv" -u "$user" -c team carl@c.example 2>&1)
echo "$expands" | grep -qx "Expands to: anne@a.example, bob@b.example, carl@c.example" ||
  fail "check-alias mode printed: $expands"

cat > "$work/compose.orvscript" <<SCRIPT
wait dialog FOLDERBOX 20
click 330
wait dialog TOBOX 10
set 140 "$rcpt"
set 141 "Grüße aus München"
check 321 1
click 310
wait dialog VERIFYBOX 20
click 1
wait closed 10
target dialog FOLDERBOX
expect line 405 0 "Mail queued for sending."
select 403 0
click 331
wait dialog TOBOX 10
check 316 1
check 321 1
click 310
wait dialog VERIFYBOX 20
click 1
wait closed 10
target dialog FOLDERBOX
expect line 405 0 "Mail queued for sending."
dclick 401 15
SCRIPT
( cd "$work" && env HOME="$home" ORV="$work/orv" ORV_PROFILE="$work/WINORV.INI" MAILCAPS="$work/mailcap" \
    ORV_DISPLAY=headless ORV_SCRIPT="$work/compose.orvscript" TZ=UTC \
    timeout 60 "$winorv" -u "$user" ) > "$work/winorv.out" 2>&1 || fail "winorv failed" "$work/winorv.out"

ls "$home/spool"/[cC]* > /dev/null 2>&1 || fail "nothing was queued" "$work/winorv.out"
grep -q "^R $rcpt" "$home"/spool/[cC]* || fail "the control file does not name $rcpt"
grep -q "^>From the reader\." "$home/folders/sent" 2>/dev/null ||
  fail "the copy in the sent folder lacks its quoted From line" "$home/folders/sent"

cat > "$work/send.orvscript" <<'SCRIPT'
wait dialog SPOOLERBOX 20
click 102
sleep 3
click 102
sleep 3
quit
SCRIPT
printf 'e2e-password\n' | env HOME="$home" ORV_PROFILE="$work/WINORV.INI" ORV_DISPLAY=headless \
  ORV_SCRIPT="$work/send.orvscript" timeout 60 "$vantd" -u "$user" -p - > "$work/vantd.out" 2>&1 ||
  fail "vantd failed" "$work/vantd.out"

got=$(relay_record "$rcpt")
[ -n "$got" ] || fail "the relay received nothing for $rcpt" "$work/vantd.out"
eml="${got%.json}.eml"
python3 - "$eml" "$got" "$rcpt" <<'PY'
import email, email.policy, json, re, sys
raw = open(sys.argv[1], "rb").read()
envelope = json.load(open(sys.argv[2]))
rcpt = sys.argv[3]
msg = email.message_from_bytes(raw, policy=email.policy.default)
assert envelope["rcpt_tos"] == [rcpt], envelope
assert envelope["mail_from"] == "joe@" + envelope["mail_from"].split("@", 1)[1], envelope
assert msg["To"] == rcpt, msg["To"]
assert str(msg["Subject"]) == "Grüße aus München", msg["Subject"]
assert re.fullmatch(r"\w{3}, \d{1,2} \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4}", msg["Date"]), msg["Date"]
assert re.fullmatch(r"<[^@<>]+@[^@<>]+>", msg["Message-ID"]), msg["Message-ID"]
assert msg["Bcc"] is None
assert msg.get_content_type() == "text/plain" and msg.get_content_charset() == "utf-8"
assert msg["Content-Transfer-Encoding"] == "8bit"
body = msg.get_content().replace("\r\n", "\n")
assert body == "Grüße aus München,\n. \nFrom the reader.\n", repr(body)
assert b"\r\n" in raw and b"\n\n" not in raw.replace(b"\r\n", b"\r")  # CR LF on the wire
print("ok")
PY
# The reply to the fetched message: to its sender, threaded on its Message-ID.
got=$(relay_record "$sender")
[ -n "$got" ] || fail "the relay received no reply for $sender" "$work/vantd.out"
python3 - "${got%.json}.eml" "$sender" "$popuser" <<'PY'
import email, email.policy, sys
msg = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=email.policy.default)
sender, popuser = sys.argv[2], sys.argv[3]
assert msg["To"].addresses[0].addr_spec == sender, msg["To"]
assert str(msg["Subject"]) == "Re: hi", msg["Subject"]
assert msg["References"] == f"<hi.{popuser}@x.example>", msg["References"]
assert msg["In-Reply-To"].startswith(f"<hi.{popuser}@x.example>; from \"Anne\""), msg["In-Reply-To"]
body = msg.get_content().replace("\r\n", "\n")
assert "> hi\n" in body and "Grüße aus München" in body, repr(body)
print("ok")
PY
echo "PASS: composed and replied in winorv, queued, sent by vantd, received by aiosmtpd"
