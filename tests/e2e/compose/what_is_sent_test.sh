#!/usr/bin/env bash
# What Orv sends reads right in other mail programs. winorv (headless, a scripted user) sends
# through the real relay (aiosmtpd) a new message with a long UTF-8 subject, a Latin-1 body, a
# reply deep in a thread, a forward, an Extended-Mode message with a PDF and a forward in
# Extended Mode; Python's email (policy.default) checks each as received, and mutt reads the
# copies in the sent folder.
set -euo pipefail
winorv=$1
vantd=$2
package_dir=$3

. "$(dirname "$0")/../../support/tmux.sh"
. "$(dirname "$0")/../../support/compose_home.sh"
[ -n "${ORV_TEST_SMTP:-}" ] && [ -n "${ORV_TEST_SMTP_OUT:-}" ] || skip "no test servers (run under scripts/test)"
require_tmux
command -v mutt >/dev/null || skip "mutt is not installed"

compose_home what-is-sent
mkdir -p "$work/mime"
tag="w$RANDOM$RANDOM"
for n in 1 2 3 4 5 6; do eval "rcpt$n=$tag.$n@dest.example"; done
sender="thread.$tag@x.example"

# The editor appends body N on its Nth run.
printf 'Привет,\nthe plan is in the subject.\n' > "$work/body1"
printf 'Gr\374\337e aus M\374nchen,\nein Text in Latin-1.\n' > "$work/body2"
printf 'My answer, deep in the thread.\n' > "$work/body3"
printf 'Have a look at this one.\n' > "$work/body4"
cat > "$work/editor" <<EDITOR
#!/bin/sh
n=\$(cat "$work/count" 2>/dev/null || echo 0); n=\$((n + 1)); echo \$n > "$work/count"
cat "$work/body\$n" >> "\$1"
EDITOR
chmod 755 "$work/editor"
{
  cat "$package_dir/orvrc.def"
  printf 'editor = %s\npopserver = %s\ncopy = ON\nsavename = OFF\ntmpdir = %s/\nfullname = Jörg Bloggs\n' \
    "$work/editor" "$ORV_TEST_SMTP" "$work/tmp"
} > "$home/orv.rc"
printf '[joe]\nHomeDir=%s\nMailHost=%s\n' "$home" "$ORV_TEST_SMTP" > "$work/WINORV.INI"

# The incoming mailbox: a thread of three, and a message to forward. The index shows the newest
# first: the forwarded message is line 0, the end of the thread line 1.
{
  printf 'From %s Mon Jan  4 10:00:00 2027\nFrom: Anne <%s>\nTo: joe@h.example\n' "$sender" "$sender"
  printf 'Subject: plans\nDate: Mon, 4 Jan 2027 10:00:00 +0000\nMessage-ID: <t1.%s@x.example>\n\none\n\n' "$tag"
  printf 'From joe@h.example Mon Jan  4 11:00:00 2027\nFrom: joe@h.example\nTo: %s\n' "$sender"
  printf 'Subject: Re: plans\nDate: Mon, 4 Jan 2027 11:00:00 +0000\nMessage-ID: <t2.%s@x.example>\n' "$tag"
  printf 'In-Reply-To: <t1.%s@x.example>\nReferences: <t1.%s@x.example>\n\ntwo\n\n' "$tag" "$tag"
  printf 'From %s Mon Jan  4 12:00:00 2027\nFrom: Anne <%s>\nTo: joe@h.example\n' "$sender" "$sender"
  printf 'Subject: Re: plans\nDate: Mon, 4 Jan 2027 12:00:00 +0000\nMessage-ID: <t3.%s@x.example>\n' "$tag"
  printf 'In-Reply-To: <t2.%s@x.example>\nReferences: <t1.%s@x.example>\n <t2.%s@x.example>\n\nthree\n\n' \
    "$tag" "$tag" "$tag"
  printf 'From bob@y.example Mon Jan  4 13:00:00 2027\nFrom: Bob <bob@y.example>\nTo: joe@h.example\n'
  printf 'Subject: minutes\nDate: Mon, 4 Jan 2027 13:00:00 +0000\nMessage-ID: <fw.%s@y.example>\n' "$tag"
  printf 'MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n'
  printf 'Received: from somewhere\n\nThe minutes, M\303\274ller.\n\n'
} > "$home/joe"

# A small PDF, attached in tarvrec under a wildcard entry, with a note.
python3 - "$work/report.pdf" <<'PY'
import sys
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"]
out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
offsets = []
for n, body in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(sys.argv[1], "wb").write(bytes(out))
PY
printf 'The report, as promised.\nGr\303\274\303\237e\n' > "$work/note.txt"
printf 'application/*; cat %%s\ntext/plain; cat %%s\n' > "$work/mailcap"
# Types are listed sorted: application/* is line 0, text/plain line 1.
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
set 100 "$work/report.pdf"
click 1
wait dialog ENCODEBOX 5
click 100
SCRIPT

subject1="Привет из Москвы — отчёт о встрече в пятницу и планы на неделю"
send_steps() { printf 'click 310\nwait dialog VERIFYBOX 60\nclick 1\nwait closed 10\ntarget dialog FOLDERBOX\n'; }
{
  printf 'wait dialog FOLDERBOX 20\n'
  printf 'click 330\nwait dialog TOBOX 10\nset 140 "%s"\nset 141 "%s"\ncheck 321 1\n' "$rcpt1" "$subject1"
  send_steps
  printf 'click 330\nwait dialog TOBOX 10\nset 140 "%s"\nset 141 "Latin-1"\ncheck 321 1\n' "$rcpt2"
  send_steps
  printf 'select 403 1\nclick 331\nwait dialog TOBOX 10\ncheck 316 1\ncheck 321 1\n'
  send_steps
  printf 'select 403 0\nclick 334\nwait dialog TOBOX 10\nset 140 "%s"\ncheck 321 1\n' "$rcpt4"
  send_steps
  printf 'click 330\nwait dialog TOBOX 10\nset 140 "%s"\nset 141 "A PDF"\ncheck 304 1\ncheck 321 1\n' "$rcpt5"
  send_steps
  printf 'select 403 0\nclick 334\nwait dialog TOBOX 10\nset 140 "%s"\ncheck 304 1\ncheck 321 1\n' "$rcpt6"
  send_steps
  printf 'dclick 401 15\n'
} > "$work/reader.orvscript"
( cd "$work" && env HOME="$home" ORV="$work/orv" ORV_PROFILE="$work/WINORV.INI" \
    MAILCAPS="$work/mailcap" TEMP="$work/mime" ORV_DISPLAY=headless TZ=UTC LC_ALL=C.UTF-8 \
    ORV_SCRIPT="$work/reader.orvscript" ORV_SCRIPT_TARVREC="$work/composer.orvscript" \
    timeout 120 "$winorv" -u joe ) > "$work/winorv.out" 2>&1 || fail "winorv failed: $(cat "$work/winorv.out")"
n=$(ls "$home/spool"/[cC]* 2>/dev/null | wc -l)
[ "$n" = 6 ] || fail "$n messages queued, not 6: $(cat "$work/winorv.out")"

deliver_queue joe what-password

emls=()
for n in 1 2 3 4 5 6; do
  r=rcpt$n
  [ $n = 3 ] && r=sender
  got=$(relay_record "${!r}")
  [ -n "$got" ] || fail "the relay received nothing for ${!r}: $(cat "$work/vantd.out")"
  emls+=("${got%.json}.eml")
done
python3 - "$work" "$tag" "$subject1" "${emls[@]}" <<'PY'
import email, email.policy, json, sys
work, tag, subject1 = sys.argv[1:4]
emls = sys.argv[4:]

def load(path):
    raw = open(path, "rb").read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    envelope = json.load(open(path[:-4] + ".json"))
    for part in msg.walk():
        assert not part.defects, (path, part.get_content_type(), part.defects)
    head = raw.split(b"\r\n\r\n", 1)[0]
    for line in head.split(b"\r\n"):
        assert len(line) <= 78, (path, line)
    sender = msg["From"].addresses
    assert len(sender) == 1 and sender[0].display_name == "Jörg Bloggs", msg["From"]
    assert sender[0].addr_spec == envelope["mail_from"], (msg["From"], envelope)
    return msg, raw

def text(part):
    return part.get_content().replace("\r\n", "\n")

# 1: the long UTF-8 subject, encoded and folded, arrives as typed.
msg, raw = load(emls[0])
assert str(msg["Subject"]) == subject1, msg["Subject"]
assert msg.get_content_charset() == "utf-8"
assert text(msg) == "Привет,\nthe plan is in the subject.\n", repr(text(msg))
# 2: a Latin-1 body is labelled Latin-1 and reads back as written.
msg, raw = load(emls[1])
assert msg.get_content_charset() == "iso-8859-1", msg["Content-Type"]
assert text(msg) == "Grüße aus München,\nein Text in Latin-1.\n", repr(text(msg))
# 3: the reply deep in the thread references all of it.
msg, raw = load(emls[2])
ids = [f"<t{n}.{tag}@x.example>" for n in (1, 2, 3)]
assert msg["References"].split() == ids, msg["References"]
assert msg["In-Reply-To"].startswith(ids[2]), msg["In-Reply-To"]
assert str(msg["Subject"]) == "Re: plans", msg["Subject"]
# 4: a plain forward keeps the forwarded message in the text.
msg, raw = load(emls[3])
body = text(msg)
assert "Forwarded message:\n" in body and "Subject: minutes\n" in body, body
assert "The minutes, Müller." in body and "Received:" not in body, body
pdf = open(work + "/report.pdf", "rb").read()
note = open(work + "/note.txt", "rb").read()
# 5: Extended Mode: the note and the PDF, with its type and name.
msg, raw = load(emls[4])
assert msg.get_content_type() == "multipart/mixed", msg.get_content_type()
parts = list(msg.iter_parts())
assert [p.get_content_type() for p in parts] == ["text/plain", "application/pdf"], parts
assert parts[0].get_content_charset() == "utf-8"
assert parts[0].get_payload(decode=True).replace(b"\r\n", b"\n") == note
assert parts[1].get_filename() == "report.pdf" and parts[1].get_content_disposition() == "attachment"
assert parts[1].get_payload(decode=True) == pdf
# 6: a forward in Extended Mode: the composed parts, then the forwarded message as a part.
msg, raw = load(emls[5])
parts = list(msg.iter_parts())
assert parts[-1].get_content_type() == "message/rfc822", [p.get_content_type() for p in parts]
assert parts[-1]["Content-Transfer-Encoding"] in ("7bit", "8bit")
inner = parts[-1].get_content()
assert str(inner["Subject"]) == "minutes" and inner["Message-ID"] == f"<fw.{tag}@y.example>"
assert inner.get_content().replace("\r\n", "\n").strip() == "The minutes, Müller.", inner.get_content()
assert any(p.get_content_type() == "application/pdf" and p.get_payload(decode=True) == pdf
           for p in parts[0].walk()) or any(p.get_content_type() == "application/pdf" for p in parts)
print("ok: six messages as received")
PY

# mutt reads the copies in the sent folder: six messages, names and subjects decoded.
sent="$home/folders/sent"
grep -c '^From ' "$sent" | grep -qx 6 || fail "the sent folder does not hold six messages"
cat > "$work/muttrc" <<RC
set folder = "$home/folders"
set spoolfile = "$sent"
set charset = "utf-8"
set sort = mailbox-order
set index_format = "%4C %-14.14n %s"
set status_format = "%f Msgs:%m"
set mbox_type = mbox
set move = no
set mark_old = no
RC
pane_start 120 40 "env HOME='$home' LC_ALL=C.UTF-8 TERM=xterm mutt -n -F '$work/muttrc' -R -f '$sent'"
wait_for "Msgs:6" 20
screen > "$work/mutt.index"
grep -q "Jörg Bloggs.*Привет из Москвы — отчёт" "$work/mutt.index" || fail "mutt shows no decoded name and subject"
grep -q "Jörg Bloggs.*Latin-1" "$work/mutt.index" || fail "mutt lists no Latin-1 message"
# The Latin-1 message opened: its text decoded.
pane_keys j Enter
wait_for "Grüße aus München," 10
pane_keys q q
echo "PASS: six messages sent through the relay read right in Python's email and in mutt"
