#!/usr/bin/env python3
"""Independent account of the body parts of a MIME message, for the engine's corpus test.

Python's email package gives the structure (content types, boundaries, digest defaults,
transfer encodings); offsets come from scanning the raw bytes for delimiter lines as RFC 2046
defines them; the data of each part is decoded with Python's binascii.

Prints one line per playable part, "doc part mode start end hex-of-decoded-bytes", or the single
line "FATAL" when the message cannot be walked (a header block or a multipart body that runs
into the end of the file). Patterns: the types that the test's mailcap lists; other types are
shown through its text/plain entry from their own header block.
"""
import base64
import binascii
import email
import re
import sys
from email import policy

PATTERNS = ["text/plain", "text/*", "image/*", "audio/*", "video/*", "application/*"]


class Fatal(Exception):
    pass


def matches(ctype):
    for p in PATTERNS:
        if p == ctype or (p.endswith("/*") and ctype.split("/")[0] == p[:-2] and "/" in ctype):
            return True
    return False


ALPHABET = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def garbage_group(group):
    """A group with characters outside the alphabet: each counts as -1 (all bits set)."""
    v = [ALPHABET.find(bytes([c])) for c in group]
    out = bytes([((v[0] << 2) | ((v[1] & 0x30) >> 4)) & 0xFF])
    if group[2:3] != b"=":
        out += bytes([(((v[1] & 0x0F) << 4) | ((v[2] & 0x3C) >> 2)) & 0xFF])
        if group[3:4] != b"=":
            out += bytes([(((v[2] & 0x03) << 6) | v[3]) & 0xFF])
    return out


BAD_QP = re.compile(rb"=(?![0-9A-Fa-f]{2}|\r?\n)(..?|$)", re.S)


def hex_value(c):
    return int(chr(c), 16) if chr(c) in "0123456789abcdefABCDEF" else -1


def qp(data):
    """binascii's decoder, except that an "=" not followed by two hexadecimal digits or a line
    break gives the byte of its two characters with each bad digit counting as -1."""
    out = b""
    pos = 0
    for m in BAD_QP.finditer(data):
        out += binascii.a2b_qp(data[pos:m.start()])
        seq = m.group(1)
        hi = hex_value(seq[0]) if len(seq) > 0 else -1
        lo = hex_value(seq[1]) if len(seq) > 1 else -1
        out += bytes([((hi << 4) | lo) & 0xFF])
        pos = m.end()
    return out + binascii.a2b_qp(data[pos:])


def b64(data):
    clean = re.sub(rb"[ \t\r\n\v\f]", b"", data)
    out = b""
    for i in range(0, len(clean) - len(clean) % 4, 4):
        group = clean[i:i + 4]
        try:
            out += binascii.a2b_base64(group, strict_mode=True)
        except binascii.Error:
            out += garbage_group(group)
    return out


class Walk:
    def __init__(self, raw):
        self.raw = raw
        self.parts = []
        self.doc = 1
        self.part = 1
        self.mode = "M"
        self.delims = []  # open delimiters, outermost first

    def body_start(self, pos):
        prev = 10
        i = pos
        while i < len(self.raw):
            c = self.raw[i]
            i += 1
            if c == 13:
                continue
            if c == 10 and prev == 10:
                return i
            prev = c
        raise Fatal()

    def next_delimiter(self, pos, delims):
        """(line start, line end, level, closing) of the next delimiter line from pos."""
        i = pos
        while i < len(self.raw):
            j = self.raw.find(b"\n", i)
            j = len(self.raw) if j < 0 else j + 1
            line = self.raw[i:j].rstrip(b"\r\n")
            for level, d in enumerate(delims):
                m = re.fullmatch(re.escape(d) + rb"(--)?[ \t]*", line)
                if m:
                    return i, j, level, m.group(1) is not None
            i = j
        return None

    def end_of_body(self, pos):
        """Offset that ends a body starting at pos, and where the walk goes on."""
        if not self.delims:
            return -1, len(self.raw)
        found = self.next_delimiter(pos, self.delims)
        if found is None:
            raise Fatal()  # the multipart never closes
        start, after, level, closing = found
        if closing:
            del self.delims[level:]
        return start, after

    def leaf(self, msg, pos, body):
        ctype = msg.get_content_type()
        start = body if matches(ctype) else pos
        end, after = self.end_of_body(body)
        data = self.raw[start:(len(self.raw) if end < 0 else end)]
        cte = (msg.get("Content-Transfer-Encoding") or "").strip().lower()
        if cte == "base64":
            data = b64(data)
        elif cte == "quoted-printable":
            data = qp(data)
        self.parts.append((self.doc, self.part, self.mode, start, end, data))
        self.part += 1
        return after

    def message(self, msg, pos):
        body = self.body_start(pos)
        ctype = msg.get_content_type()
        if matches(ctype):
            return self.leaf(msg, pos, body)
        if ctype == "message/rfc822":
            return self.message(msg.get_payload(0), body)
        if msg.get_content_maintype() == "multipart":
            subtype = msg.get_content_subtype()
            self.mode = {"parallel": "P", "alternative": "A"}.get(subtype, "M")
            delim = b"--" + msg.get_boundary().encode()
            self.delims.append(delim)
            level = len(self.delims)
            found = self.next_delimiter(body, [delim])
            if found is None:
                raise Fatal()
            at = found[1]
            for sub in msg.get_payload():
                if len(self.delims) != level:
                    break
                at = self.message(sub, at)
            if len(self.delims) == level:
                raise Fatal()  # the last part did not end with a closing delimiter
            if self.delims:
                _, at = self.end_of_body(at)  # the epilogue
            self.doc += 1
            self.part = 1
            return at
        return self.leaf(msg, pos, body)


def main():
    raw = open(sys.argv[1], "rb").read()
    msg = email.message_from_bytes(raw, policy=policy.compat32)
    walk = Walk(raw)
    try:
        walk.message(msg, 0)
    except Fatal:
        print("FATAL")
        return
    for doc, part, mode, start, end, data in walk.parts:
        print(doc, part, mode, start, end, data.hex() or "-")


if __name__ == "__main__":
    main()
