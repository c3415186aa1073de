#!/usr/bin/env python3
"""Header decoding of the index and the pager against Python's email package (policy.default):
a table of raw headers (folded, long, in mixed character sets) is written as one folder; the
reader's account of it (header_decoding.cpp) must give, for every message, the index's sender
(the first From: address's display name, else its address), its To: name (the same of the
first To: address) and its subject (the decoded value), each cut to 127 characters, and for
every unstructured header field the value the pager shows. The index shows each run of blanks
in a name as one blank; Python keeps the blank between two encoded words of a name (RFC 2047
6.2 drops it), so names are compared with blank runs made one."""
import email
import os
import re
import subprocess
import sys
import tempfile
from email import policy

ROWS = [
    ("an encoded word split over two lines, a character cut between them",
     b"Subject: =?UTF-8?B?TcO8bmNoZW4gdW5kIEvDtmxu?= =?UTF-8?Q?_sind_gr=C3?=\n"
     b" =?UTF-8?Q?=B6=C3=9Fer?= als Bonn"),
    ("three folded words in two character sets",
     b"Subject: =?ISO-8859-1?Q?Caf=E9_cr=E8me?=\n =?UTF-8?Q?_und_Gr=C3=BC=C3=9Fe?=\n"
     b"\t=?ISO-8859-1?Q?_=E0_bient=F4t?="),
    ("plain text between encoded words and a folded plain tail",
     b"Subject: a =?utf-8?q?b?=\n\t=?utf-8?q?c?=  d\n  e"),
    ("KOI8-R, windows-1252 and Shift_JIS in one subject",
     b"Subject: =?KOI8-R?B?8NLJ18XU?= =?windows-1252?Q?=93hi=94?= and =?shift_jis?B?k/qWew==?="),
    ("a language suffix and lower-case letters", b"Subject: =?utf-8*en?q?caf=C3=A9?="),
    ("invalid bytes", b"Subject: =?utf-8?q?caf=E9?= x =?x-unknown?q?=FF?="),
    ("a subject longer than the index keeps",
     b"Subject: =?UTF-8?B?" + __import__("base64").b64encode(("ü" * 140).encode()) + b"?="),
    ("a long subject of many folded words",
     b"Subject: " + b"\n ".join(b"=?UTF-8?Q?w=C3=B6rd" + str(i).encode() + b"_?=" for i in range(30))),
    ("a folded sender split inside its name",
     b"From: =?utf-8?q?Bj=C3=B6rn?=\n =?utf-8?q?_M=C3=BCller?= <b@x.org>"),
    ("a folded plain sender", b"From: Bjorn\n\tMuller <b@x.org>"),
    ("a sender in ISO-2022-JP of 139 bytes",
     b"From: =?iso-2022-jp?b?GyRCOzNFREJATzoxRDZISXQbKEIgGyRCQmgwbDFENkgyXRsoQiA=?=\n"
     b" =?iso-2022-jp?b?GyRCMl1EOUJlTX0bKEIgGyRCRWw1fktcPFIbKEI=?= <yamada@example.jp>"),
    ("a quoted sender holding an encoded word", b'From: "=?utf-8?q?Bj=C3=B6rn?=" <b@x>'),
    ("a sender without a name", b"From: ann@example.org"),
    ("a To: name with a tab", b"To: Ann\tLee <a@x>, b@y"),
    ("a folded To: with an encoded name",
     b"To: =?utf-8?q?=C3=85sa_?=\n =?utf-8?q?Lindstr=C3=B6m?=\n\t<a@y>, Bob <b@z>"),
    ("a folded To: of a quoted name", b'To: "Lee,\n Ann" <a@x>'),
    ("other unstructured fields",
     b"Comments: =?UTF-8?Q?na=C3=AFve?=\n =?UTF-8?Q?_caf=C3=A9?=\nX-Mailer: =?ISO-8859-15?Q?=A4uro?="),
]

ADDRESS_FIELDS = {"from", "to", "cc", "bcc", "reply-to", "sender"}


def hex_of(text):
    return "x" + text.encode("utf-8", "surrogateescape").hex()


def one_blank(text):
    return re.sub(r"\s+", " ", text).strip()


def cut(text, most=127):
    return text[:most]


def first_name(header):
    if header is None or not header.addresses:
        return ""
    a = header.addresses[0]
    return cut(one_blank(a.display_name or a.addr_spec))


def expected(raw_header):
    msg = email.message_from_bytes(raw_header + b"\n\nbody\n", policy=policy.default)
    index = [
        first_name(msg["From"]) or "joe",  # without From: the separator's sender
        first_name(msg["To"]),
        cut(str(msg["Subject"] or "")).rstrip(),
    ]
    pager = {}
    for name, value in msg.items():
        if name.lower() not in ADDRESS_FIELDS:
            pager[name] = str(value)
    return index, pager


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        folder = os.path.join(scratch, "folder")
        with open(folder, "wb") as f:
            for _, raw in ROWS:
                f.write(b"From joe Mon Jan  4 10:00:00 1993\n" + raw + b"\n\nbody\n")
        out = subprocess.run([tool, folder], capture_output=True, check=True).stdout.decode()
    messages = []
    for line in out.splitlines():
        kind, *words = line.split(" ")
        fields = [bytes.fromhex(w[1:]).decode("utf-8") for w in words]
        if kind == "I":
            messages.append((fields, []))
        else:
            messages[-1][1].append(fields[0])
    failures = 0
    if len(messages) != len(ROWS):
        print(f"{len(messages)} messages read, {len(ROWS)} written")
        return 1
    for (name, raw), (index, shown) in zip(ROWS, messages):
        want_index, want_pager = expected(raw)
        got_index = [one_blank(index[0]), one_blank(index[1]), index[2]]
        if got_index != want_index:
            failures += 1
            print(f"{name}: index {got_index!r}, Python {want_index!r}")
        for field in shown:
            field_name, _, value = field.partition(":")
            if field_name in want_pager and value.lstrip(" \t") != want_pager[field_name]:
                failures += 1
                print(f"{name}: pager {field!r}, Python {want_pager[field_name]!r}")
        for field_name in want_pager:
            if not any(f.partition(":")[0] == field_name for f in shown):
                failures += 1
                print(f"{name}: the pager shows no {field_name}")
    print(f"{len(ROWS)} rows, {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
