#!/usr/bin/env python3
"""Independent account of the names and types of a MIME message's parts, for the viewer's
parts list: Python's email package (policy.default) walks the message and prints one line per
part the engine lists, "TYPE<TAB>NAME" (NAME from get_filename(), which decodes RFC 2231 and RFC 2047).

Prints "SKIP reason" instead when Python's walk cannot be compared with the engine's: the
message has parser defects, or holds an encoded message/rfc822 part (which the engine decodes
and walks, and Python leaves as one part).
"""
import email
import sys
from email import policy


def main(path):
    with open(path, "rb") as f:
        msg = email.message_from_binary_file(f, policy=policy.default)
    lines = []
    try:
        for part in leaves(msg):
            lines.append("%s\t%s" % (part.get_content_type(), part.get_filename() or ""))
    except Skip as skip:
        print("SKIP %s" % skip)
        return
    print("\n".join(lines))


class Skip(Exception):
    pass


def leaves(part):
    """The parts the engine lists: it walks into multipart bodies and message/rfc822 only; any
    other message/* type (external-body, partial) is one part, as the engine has it."""
    if part.defects:
        raise Skip("defects: %s" % part.defects)
    ctype = part.get_content_type()
    if ctype == "message/rfc822":
        if not part.is_multipart():
            raise Skip("encoded message/rfc822")
        for sub in part.get_payload():
            yield from leaves(sub)
    elif part.get_content_maintype() == "message" or not part.is_multipart():
        yield part
    else:
        for sub in part.get_payload():
            yield from leaves(sub)


if __name__ == "__main__":
    main(sys.argv[1])
