#!/usr/bin/env python3
"""Independent account of the body parts of a MIME message, for the engine's corpus test.

Python's email package reads every header block (content types, boundaries and other
parameters, folding, quoting, transfer encodings); delimiter lines are found by scanning the
raw bytes as RFC 2046 5.1.1 defines them; the data of each part is decoded with Python's
binascii. Where real mail is not quite right, the rules that current MIME readers follow:
the end of the input or a delimiter of an enclosing multipart closes every multipart still
open; a header block that runs into a delimiter line ends there, and one that meets a line that
is no header line ends before it, the line beginning the body (as Python's parser has it); a
closing delimiter followed by text still closes, and a delimiter followed by text that does not
go on with the boundary still separates; a boundary folded onto the next line without its ";" is found; a
message/rfc822 body in base64 or quoted-printable is decoded and walked, or shown as text when
it holds no message.

For a message that Python's own parser reads without complaint, the list of part types is
also checked against Python's walk of the message; a difference prints "DISAGREE".

Prints one line per playable part, "doc part mode file start end hex-of-decoded-bytes", where
file is "-" for the message file and "d" for the decoded copy of an enclosed message; then
"incomplete" when a multipart was left open; or the single line "FATAL" when the message
cannot be walked (its own header block runs into the end of the file). Patterns: the types
that the test's mailcap lists; other types are shown through its text/plain entry from their
own header block.
"""
import binascii
import email
import re
import sys
from email import policy
from email.errors import MissingHeaderBodySeparatorDefect
from email.feedparser import headerRE
from email.message import Message
from email.parser import BytesHeaderParser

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


def decode(data, code):
    return b64(data) if code == 1 else qp(data) if code == 2 else data


def encoding_code(headers):
    cte = (headers.get("Content-Transfer-Encoding") or "").strip().lower()
    return {"base64": 1, "quoted-printable": 2}.get(cte, 0)


def line_content(line):
    """A line without its line feed and the carriage returns before it."""
    if line.endswith(b"\n"):
        line = line[:-1]
    return line.rstrip(b"\r")


# The characters of a boundary (RFC 2046 5.1.1 bchars), the blank aside.
BCHARS = re.compile(rb"[0-9A-Za-z'()+_,\-./:=?]")


def delimiter_match(line, delims):
    """(level, closing) of a delimiter line, exact lines first, outermost first; then, as
    RFC 2046 asks only that the line begin with the delimiter, one followed by text: a closing
    one, or one whose boundary does not go on (the text begins with no boundary character)."""
    line = line_content(line)
    for level, d in enumerate(delims):
        m = re.fullmatch(re.escape(d) + rb"(--)?[ \t]*", line)
        if m:
            return level, m.group(1) is not None
    for level, d in enumerate(delims):
        if line.startswith(d + b"--"):
            return level, True
        rest = line[len(d):]
        if line.startswith(d) and rest and not BCHARS.match(rest[:1]):
            return level, False
    return None


class Hit:
    def __init__(self, line_break, after, level, closing):
        self.line_break, self.after, self.level, self.closing = line_break, after, level, closing


def lines_from(raw, pos):
    while pos < len(raw):
        j = raw.find(b"\n", pos)
        j = len(raw) if j < 0 else j + 1
        yield pos, raw[pos:j]
        pos = j


def holds_message(data):
    msg = email.message_from_bytes(data, policy=policy.compat32)
    if not msg.keys() or any(isinstance(d, MissingHeaderBodySeparatorDefect) for d in msg.defects):
        return False
    return b"\n\n" in data.replace(b"\r", b"")


def boundary_of(headers):
    b = headers.get_boundary()
    if b is None:
        # "multipart/mixed boundary=x": the ";" went missing where the header was folded.
        value = " ".join(str(headers.get("Content-Type", "")).split())
        m = re.match(r"([^\s;]+)\s+([^;]*=.*)", value)
        if m:
            fixed = Message()
            fixed["Content-Type"] = m.group(1) + "; " + m.group(2)
            b = fixed.get_boundary()
    return b


class Walk:
    def __init__(self):
        self.parts = []
        self.doc = 1
        self.part = 1
        self.mode = "M"
        self.delims = []  # open delimiters, outermost first
        self.last = None  # the delimiter line that ended the latest body; None: the input ended
        self.boundary = ""  # parameters are kept from one header block to the next
        self.decoded = 0
        self.incomplete = False

    def take(self, hit):
        self.last = hit
        if hit is None:
            if self.delims:
                self.incomplete = True
            self.delims = []
        else:
            del self.delims[hit.level + (0 if hit.closing else 1):]

    def find(self, raw, pos):
        for start, line in lines_from(raw, pos):
            if not line.startswith(b"--"):
                continue
            found = delimiter_match(line, self.delims)
            if found:
                lb = start
                if start > pos and raw[start - 1:start] == b"\n":
                    lb -= 1
                    if lb > pos and raw[lb - 1:lb] == b"\r":
                        lb -= 1
                return Hit(lb, start + len(line), *found)
        return None

    def skip(self, raw, pos):
        """(end of the body from pos, where the walk goes on)."""
        if not self.delims:
            return -1, len(raw)
        hit = self.find(raw, pos)
        self.take(hit)
        return (len(raw), len(raw)) if hit is None else (hit.line_break, hit.after)

    def header_block(self, raw, pos):
        """(block, how, body position or delimiter hit); how is body, delimiter or end."""
        block = b""
        line_break = pos
        for start, line in lines_from(raw, pos):
            if self.delims and line.startswith(b"--"):
                found = delimiter_match(line, self.delims)
                if found:
                    return block, "delimiter", Hit(line_break, start + len(line), *found)
            bare = line.replace(b"\r", b"")
            if bare == b"\n":
                return block, "body", start + len(line)
            if not headerRE.match(bare.decode("latin-1")):
                return block, "body", start  # Python's parser: the body's first line
            block += bare
            line_break = start + len(line) - (2 if line.endswith(b"\r\n") else 1)
        return block, "end", None

    def leaf(self, raw, source, start, end, code, ctype):
        data = decode(raw[start:(len(raw) if end < 0 else end)], code)
        self.parts.append((self.doc, self.part, self.mode, source, start, end, data, ctype))
        self.part += 1

    def message(self, raw, source, pos, default=None):
        """Walks the message or body part at pos; returns where the walk goes on."""
        block, how, at = self.header_block(raw, pos)
        if how == "end":
            if not self.delims and not self.decoded:
                raise Fatal()
            self.incomplete = True
            self.take(None)
            return len(raw)
        if how == "delimiter":
            self.take(at)
        headers = BytesHeaderParser(policy=policy.default).parsebytes(block + b"\n")
        ctype = headers.get_content_type() if "content-type" in headers else (default or
                                                                             "text/plain")
        code = encoding_code(headers)
        has_body = how == "body"

        def leaf(start_at=None):
            start = at if has_body else at.line_break
            end, after = self.skip(raw, at) if has_body else (start, at.after)
            self.leaf(raw, source, start if start_at is None else start_at, end, code, ctype)
            return after

        if matches(ctype):
            return leaf()
        if ctype == "message/rfc822":
            if not has_body:
                return at.after
            if code:
                return self.encoded_message(raw, source, at, code)
            return self.message(raw, source, at)
        if headers.get_content_maintype() == "multipart":
            return self.multipart(raw, source, at, headers) if has_body else at.after
        return leaf(start_at=pos)

    def multipart(self, raw, source, body, headers):
        subtype = headers.get_content_subtype()
        self.mode = {"parallel": "P", "alternative": "A"}.get(subtype, "M")
        boundary = boundary_of(headers)
        if boundary is not None:
            self.boundary = boundary
        self.delims.append(b"--" + self.boundary.encode())
        level = len(self.delims)
        first = self.find(raw, body)
        self.take(first)
        at = len(raw) if first is None else first.after
        if first is not None and first.level == level - 1 and not first.closing:
            while len(self.delims) == level:
                at = self.message(raw, source, at,
                                  "message/rfc822" if subtype == "digest" else None)
            if self.last is not None and not self.own_close(level):
                self.incomplete = True
        if self.own_close(level) and self.delims:
            _, at = self.skip(raw, at)  # the epilogue
        self.doc += 1
        self.part = 1
        return at

    def own_close(self, level):
        return self.last is not None and self.last.level == level - 1 and self.last.closing

    def encoded_message(self, raw, source, body, code):
        end, after = self.skip(raw, body)
        data = decode(raw[body:(len(raw) if end < 0 else end)], code)
        if not holds_message(data):
            self.leaf(raw, source, body, end, code, "text/plain")
            return after
        saved = self.delims, self.last
        self.delims = []
        self.decoded += 1
        self.message(data, "d", 0)
        self.decoded -= 1
        self.delims, self.last = saved
        return after


def python_leaf_types(msg):
    """The part types of Python's own walk, or None when it found the message at fault."""
    types = []
    for part in msg.walk():
        if part.defects:
            return None
        ctype = part.get_content_type()
        if ctype.startswith("message/") and ctype != "message/rfc822":
            return None  # Python walks these as enclosed messages; they are text parts here
        if not part.is_multipart():
            types.append(ctype)
    return types


def main():
    raw = open(sys.argv[1], "rb").read()
    walk = Walk()
    try:
        walk.message(raw, "-", 0)
    except Fatal:
        print("FATAL")
        return
    python = python_leaf_types(email.message_from_bytes(raw, policy=policy.default))
    ours = [ctype for *_, ctype in walk.parts]
    if python is not None and python != ours:
        print("DISAGREE", python, ours)
    for doc, part, mode, source, start, end, data, _ in walk.parts:
        print(doc, part, mode, source, start, end, data.hex() or "-")
    if walk.incomplete:
        print("incomplete")


if __name__ == "__main__":
    main()
