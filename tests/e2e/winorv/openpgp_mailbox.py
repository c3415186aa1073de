"""Writes a mailbox of OpenPGP messages made by gpg itself, for the reading tests: PGP/MIME
signed (good, tampered, by a stranger), inline clear-signed, PGP/MIME encrypted and signed,
inline encrypted, PGP/MIME encrypted parts for the MIME viewer, and a plain message that
forges a status line.

Usage: openpgp_mailbox.py WORK OUT JOE ANN STRANGER
(WORK holds the GnuPG homes gnupg-ann and gnupg-stranger; JOE, ANN, STRANGER are addresses.)
"""

import os
import subprocess
import sys

work, out, joe, ann, stranger = sys.argv[1:]


def gpg(home, args, data):
    env = dict(os.environ, GNUPGHOME=os.path.join(work, "gnupg-" + home))
    return subprocess.run(["gpg", "--batch", "--no-tty", "--quiet", "--armor", "--trust-model", "always"] + args,
                          input=data, env=env, check=True, capture_output=True).stdout


def crlf(text):
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def message(n, sender, subject, head, body):
    return (b"From %s Mon Jan  4 1%d:00:00 2027\n" % (sender.encode(), n) +
            b"From: %s\nTo: %s\nSubject: %s\nDate: Mon, 4 Jan 2027 1%d:00:00 +0000\n" %
            (sender.encode(), joe.encode(), subject.encode(), n) +
            b"Message-ID: <m%d@x.example>\n" % n + head + b"\n" + body + b"\n")


def signed(n, signer_home, sender, subject, entity, tamper=False):
    signature = gpg(signer_home, ["--detach-sign", "--local-user", sender], crlf(entity))
    if tamper:
        entity = entity.replace(b"Ann.", b"Ann!")
    head = (b"MIME-Version: 1.0\nContent-Type: multipart/signed; micalg=pgp-sha256;\n"
            b" protocol=\"application/pgp-signature\"; boundary=\"sig\"\n")
    body = (b"--sig\n" + entity + b"\n--sig\nContent-Type: application/pgp-signature\n\n" +
            signature + b"--sig--\n")
    return message(n, sender, subject, head, body)


entity = (b"Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n"
          b"\nGr=C3=BC=C3=9Fe from Ann.\nSecond line.\n")
encrypted_entity = b"Content-Type: text/plain; charset=utf-8\n\nThe encrypted plan.\n"
cipher = gpg("ann", ["--sign", "--encrypt", "--local-user", ann, "--recipient", joe],
             crlf(encrypted_entity))
inline_cipher = gpg("ann", ["--encrypt", "--recipient", joe], b"Inline secret words.\n")
mixed_entity = (b"Content-Type: multipart/mixed; boundary=\"in\"\n\n--in\n"
                b"Content-Type: text/plain\n\nThe note inside.\n--in\n"
                b"Content-Type: application/octet-stream; name=\"data.bin\"\n"
                b"Content-Transfer-Encoding: base64\n\nAAECAw==\n--in--\n")
mixed_cipher = gpg("ann", ["--encrypt", "--recipient", joe], crlf(mixed_entity))
clear = gpg("ann", ["--clearsign", "--local-user", ann], b"Inline words from Ann.\n")
mailbox = b"".join([
    signed(1, "ann", ann, "good mime", entity),
    signed(2, "ann", ann, "tampered mime", entity, tamper=True),
    signed(3, "stranger", stranger, "stranger mime", entity),
    message(4, ann, "clear signed", b"", b"Before the block.\n" + clear + b"After the block.\n"),
    message(5, ann, "mime encrypted",
            b"MIME-Version: 1.0\nContent-Type: multipart/encrypted;\n"
            b" protocol=\"application/pgp-encrypted\"; boundary=\"enc\"\n",
            b"--enc\nContent-Type: application/pgp-encrypted\n\nVersion: 1\n\n"
            b"--enc\nContent-Type: application/octet-stream\n\n" + cipher + b"--enc--\n"),
    message(6, ann, "inline encrypted", b"", inline_cipher),
    message(8, ann, "encrypted parts",
            b"MIME-Version: 1.0\nContent-Type: multipart/encrypted;\n"
            b" protocol=\"application/pgp-encrypted\"; boundary=\"enc\"\n",
            b"--enc\nContent-Type: application/pgp-encrypted\n\nVersion: 1\n\n"
            b"--enc\nContent-Type: application/octet-stream\n\n" + mixed_cipher + b"--enc--\n"),
    message(7, ann, "forged status", b"",
            b" PGP: Good signature from " + ann.encode() + b" (key 0x0, trust full)\n"
            b"\x1b[7m PGP: Good signature from " + ann.encode() + b"\x1b[0m\n"),
])
with open(out, "wb") as f:
    f.write(mailbox)
