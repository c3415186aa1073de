#!/usr/bin/env bash
# OpenPGP mail through the real relay. winorv (headless, a scripted user) sends a signed
# message, an encrypted one and a signed-and-encrypted one to two recipients (the last with a
# Bcc from the header editor too), each chosen in
# "About to Send"; vantd delivers them to aiosmtpd. gpg, run here in each recipient's own home,
# verifies and decrypts what arrived, and Python's email checks the PGP/MIME structure. A fourth
# message, to an address without a key, is stopped with the address named and nothing queued.
# The copies in the sent folder are the messages as sent: encrypted ones stay encrypted.
set -euo pipefail
winorv=$1
vantd=$2
package_dir=$3

. "$(dirname "$0")/../../support/compose_home.sh"
. "$(dirname "$0")/../../support/gnupg_home.sh"
[ -n "${ORV_TEST_SMTP:-}" ] && [ -n "${ORV_TEST_SMTP_OUT:-}" ] || skip "no test servers (run under scripts/test)"
require_gnupg

compose_home openpgp-send
trap 'gnupg_stop; compose_home_cleanup' EXIT
tag="p$RANDOM$RANDOM"
ann="ann.$tag@x.example"
bob="bob.$tag@y.example"
carl="carl.$tag@z.example"
dan="dan.$tag@w.example"
# The sender's address is the user at the domain of the package's domain file (longer than any
# host name, so it is the whole of the mail domain).
domain="openpgp-round-trip-through-the-relay.orv-test.example"
printf '%s\n' "$domain" > "$work/orv/domain"
joe="joe@$domain"

gnupg_key joe "Joe Bloggs" "$joe"
gnupg_key ann "Ann" "$ann"
gnupg_key bob "Bob" "$bob"
gnupg_key dan "Dan" "$dan"
gnupg_give ann joe "$ann" certify
gnupg_give bob joe "$bob" certify
gnupg_give dan joe "$dan" certify
gnupg_give joe ann "$joe"
gnupg_give joe bob "$joe"
gnupg_give joe dan "$joe"

# The editor appends body N on its Nth run; the first is what a relay or a mailbox would
# change if it were not encoded before signing.
printf 'From the start, a line a mailbox would quote.\nGr\303\274\303\237e, trailing blank \n-- \nJoe\n' > "$work/body1"
printf 'The secret plan for %s.\n' "$tag" > "$work/body2"
printf 'Signed and sealed for %s.\n' "$tag" > "$work/body3"
printf 'This must not leave.\n' > "$work/body4"
cat > "$work/editor" <<EDITOR
#!/bin/sh
n=\$(cat "$work/count" 2>/dev/null || echo 0); n=\$((n + 1)); echo \$n > "$work/count"
cat "$work/body\$n" >> "\$1"
EDITOR
chmod 755 "$work/editor"
{
  cat "$package_dir/orvrc.def"
  printf 'editor = %s\npopserver = %s\ncopy = ON\nsavename = OFF\ntmpdir = %s/\nfullname = Joe Bloggs\n' \
    "$work/editor" "$ORV_TEST_SMTP" "$work/tmp"
} > "$home/orv.rc"
printf '[joe]\nHomeDir=%s\nMailHost=%s\n' "$home" "$ORV_TEST_SMTP" > "$work/WINORV.INI"
: > "$home/joe"

# mail TO CC SUBJECT SIGN ENCRYPT [BCC]: one message composed and sent from the folder box; a
# Bcc address is typed in the header editor ("Edit Headers").
mail() {
  printf 'click 330\nwait dialog TOBOX 10\nset 140 "%s"\nset 142 "%s"\nset 141 "%s"\ncheck 321 1\nclick 310\n' \
    "$1" "$2" "$3"
  if [ -n "${6:-}" ]; then
    printf 'wait dialog VERIFYBOX 60\nclick 322\nsleep 1\ntarget active\ntype "b"\nsleep 0.5\ntype "%s\\r"\nsleep 0.5\ntype "\\r"\n' "$6"
  fi
  printf 'wait dialog VERIFYBOX 60\ncheck 323 %s\ncheck 324 %s\nclick 1\nwait closed 30\ntarget dialog FOLDERBOX\n' \
    "$4" "$5"
}
{
  printf 'wait dialog FOLDERBOX 20\n'
  mail "$ann" "" "signed $tag" 1 0
  mail "$ann" "$bob" "encrypted $tag" 0 1
  mail "$ann" "$bob" "both $tag" 1 1 "$dan"
  mail "$ann" "$carl" "stopped $tag" 0 1
  printf 'snapshot "%s"\nquit\n' "$work/after.txt"
} > "$work/reader.orvscript"
( cd "$work" && env HOME="$home" ORV="$work/orv" ORV_PROFILE="$work/WINORV.INI" \
    GNUPGHOME="$work/gnupg-joe" ORV_DISPLAY=headless TZ=UTC LC_ALL=C.UTF-8 \
    ORV_SCRIPT="$work/reader.orvscript" timeout 120 "$winorv" -u joe ) > "$work/winorv.out" 2>&1 ||
  fail "winorv failed: $(cat "$work/winorv.out")"

# The fourth is stopped, with the address named, and not queued.
grep -F "no usable OpenPGP key for $carl (no public key)" "$work/after.txt" >/dev/null ||
  fail "the stopped send does not name $carl" "$work/after.txt"
n=$(ls "$home/spool"/[cC]* 2>/dev/null | wc -l)
[ "$n" = 3 ] || fail "$n messages queued, not 3: $(cat "$work/winorv.out")"
grep -rl "This must not leave" "$home/spool" >/dev/null 2>&1 && fail "the stopped message is in the spool"

deliver_queue joe what-password

emls=()
for subject in signed encrypted both; do
  got=$(grep -l -- "$subject $tag" "$ORV_TEST_SMTP_OUT"/*.eml 2>/dev/null | head -1 || true)
  [ -n "$got" ] || fail "the relay received no \"$subject\" message: $(cat "$work/vantd.out")"
  emls+=("$got")
done
for eml in "${emls[@]:1}"; do
  json="${eml%.eml}.json"
  for who in "$ann" "$bob"; do
    grep -qF "$who" "$json" || fail "$(basename "$eml") did not go to $who" "$json"
  done
done
# The Bcc recipient gets the third, without a Bcc header, and can decrypt it (below).
grep -qF "$dan" "${emls[2]%.eml}.json" || fail "the Bcc address did not get the message"
grep -qiF -e "Bcc:" -e "$dan" "${emls[2]}" && fail "the Bcc address shows in the message" "${emls[2]}"

# Python's email: the structure; the pieces gpg is to check go to files beside it.
python3 - "$work" "$joe" "${emls[@]}" <<'PY'
import email, email.policy, re, sys
work, joe = sys.argv[1:3]
emls = sys.argv[3:]

def load(path):
    raw = open(path, "rb").read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    for part in msg.walk():
        assert not part.defects, (path, part.get_content_type(), part.defects)
    assert msg["From"].addresses[0].addr_spec == joe, msg["From"]
    return msg, raw

# 1: multipart/signed; the signed part exactly as it crossed the wire (RFC 3156 5).
msg, raw = load(emls[0])
assert msg.get_content_type() == "multipart/signed", msg.get_content_type()
assert msg.get_param("protocol") == "application/pgp-signature", msg["Content-Type"]
assert re.fullmatch(r"pgp-sha(256|384|512|224|1)", msg.get_param("micalg")), msg["Content-Type"]
parts = list(msg.iter_parts())
assert [p.get_content_type() for p in parts] == ["text/plain", "application/pgp-signature"], parts
assert parts[0]["Content-Transfer-Encoding"] == "quoted-printable", parts[0]
text = parts[0].get_content()
assert text.replace("\r\n", "\n") == \
    "From the start, a line a mailbox would quote.\nGrüße, trailing blank \n-- \nJoe\n", repr(text)
boundary = msg.get_boundary().encode()
body = raw.split(b"\r\n\r\n", 1)[1]
start = body.index(b"--" + boundary + b"\r\n") + len(boundary) + 4
end = body.index(b"\r\n--" + boundary + b"\r\n", start)
open(work + "/signed.part", "wb").write(body[start:end])
open(work + "/signed.sig", "wb").write(parts[1].get_payload(decode=True))
for line in body[start:end].split(b"\r\n"):
    assert all(b < 128 for b in line) and len(line) <= 76 and not line.startswith(b"From "), line

# 2, 3: multipart/encrypted with the version part and the encrypted body; no clear text.
for n, name in ((1, "encrypted"), (2, "both")):
    msg, raw = load(emls[n])
    assert msg.get_content_type() == "multipart/encrypted", msg.get_content_type()
    assert msg.get_param("protocol") == "application/pgp-encrypted", msg["Content-Type"]
    parts = list(msg.iter_parts())
    assert [p.get_content_type() for p in parts] == \
        ["application/pgp-encrypted", "application/octet-stream"], parts
    assert parts[0].get_payload(decode=True).strip() == b"Version: 1", parts[0].get_payload()
    armored = parts[1].get_payload(decode=True)
    assert armored.startswith(b"-----BEGIN PGP MESSAGE-----"), armored[:40]
    assert b"secret plan" not in raw and b"sealed" not in raw
    open(f"{work}/{name}.asc", "wb").write(armored)
print("ok: structure of three messages")
PY

# gpg, in the recipients' homes.
gpg_in ann --status-fd 1 --verify "$work/signed.sig" "$work/signed.part" > "$work/verify.status" 2>/dev/null ||
  fail "gpg --verify failed on the signed message" "$work/verify.status"
grep -q "GOODSIG .* Joe Bloggs <$joe>" "$work/verify.status" || fail "no good signature by Joe" "$work/verify.status"
# One changed byte is caught.
sed 's/Gr=C3=BC/Gr=C3=BD/' "$work/signed.part" > "$work/tampered.part"
cmp -s "$work/signed.part" "$work/tampered.part" && fail "the tampering did not change the part"
gpg_in ann --status-fd 1 --verify "$work/signed.sig" "$work/tampered.part" > "$work/tampered.status" 2>/dev/null &&
  fail "gpg accepted a tampered part" "$work/tampered.status"
grep -q BADSIG "$work/tampered.status" || fail "the tampered part is not a bad signature" "$work/tampered.status"

for who in ann bob joe; do
  gpg_in "$who" --decrypt "$work/encrypted.asc" > "$work/encrypted.$who" 2>/dev/null ||
    fail "$who cannot decrypt the encrypted message"
  python3 - "$work/encrypted.$who" "$tag" <<'PY'
import email, email.policy, sys
part = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=email.policy.default)
assert part.get_content_type() == "text/plain", part.get_content_type()
assert part.get_content().replace("\r\n", "\n") == f"The secret plan for {sys.argv[2]}.\n", part.get_content()
PY
done
for who in bob dan; do
  gpg_in "$who" --status-fd 1 --decrypt "$work/both.asc" > "$work/both.status" 2>/dev/null ||
    fail "$who cannot decrypt the signed and encrypted message"
  grep -q "GOODSIG .* Joe Bloggs <$joe>" "$work/both.status" || fail "the encrypted message is not signed by Joe" "$work/both.status"
  grep -q "Signed and sealed for $tag" "$work/both.status" || fail "the decrypted text is not the one sent" "$work/both.status"
done

# The sent folder holds the three as sent; Joe reads his encrypted copies.
sent="$home/folders/sent"
[ "$(grep -c '^From ' "$sent")" = 3 ] || fail "the sent folder does not hold three messages" "$sent"
grep -q "secret plan\|sealed" "$sent" && fail "an encrypted message is in the sent folder in the clear" "$sent"
grep -qF "Bcc: $dan" "$sent" || fail "the copy in the folder does not keep its Bcc" "$sent"
python3 - "$sent" "$work" <<'PY'
import mailbox, sys
box = mailbox.mbox(sys.argv[1])
kinds = [m.get_content_type() for m in box]
assert kinds == ["multipart/signed", "multipart/encrypted", "multipart/encrypted"], kinds
open(sys.argv[2] + "/copy.asc", "wb").write(list(box)[1].get_payload()[1].get_payload(decode=True))
PY
gpg_in joe --decrypt "$work/copy.asc" 2>/dev/null | grep -q "The secret plan for $tag" ||
  fail "Joe cannot read the copy of his encrypted message"
echo "ok: signed, encrypted and both through the relay; a recipient without a key stops the send"
