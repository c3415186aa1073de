#!/usr/bin/env python3
"""Writes the package's own sample folders, the same bytes on every run.

    sample_mail.py incoming > mbox     plain letters, MIME messages, a UTF-8 message and a thread
    sample_mail.py work > work         a shorter folder of plain letters
    sample_mail.py archive > archive   three messages in the 0x01 0x01 (MMDF) form

The incoming folder has, in this order: four plain letters; a multipart/mixed message with a
text part and a base64 attachment; a multipart/alternative message (text and HTML); an image
sent alone in base64; a UTF-8 message whose From and Subject are RFC 2047 encoded words and
whose body is quoted-printable; and a thread of THREAD_LENGTH replies with In-Reply-To and
References. Used by the demo and by tests that need mail of more than one kind.
"""

import base64
import sys

THREAD_LENGTH = 24
YEAR = 2026
DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

PEOPLE = [
    ("Ann Able", "ann@example.org"),
    ("Bob Baker", "bob@example.net"),
    ("Cy Cole", "cy@example.com"),
    ("Dee Dunn", "dee@example.org"),
    ("Eve Ellis", "eve@example.net"),
]
ME = ("Demo User", "demo@example.com")

# 2 January 2026 was a Friday; message n is sent n hours and 7n minutes after it began.
FIRST_WEEKDAY = 4


def when(n):
    minutes = n * 67
    day, minute_of_day = divmod(minutes, 24 * 60)
    hour, minute = divmod(minute_of_day, 60)
    weekday = DAYS[(FIRST_WEEKDAY + day) % 7]
    mday = 2 + day  # the folders stay within January
    separator = "%s %s %2d %02d:%02d:%02d %d" % (weekday, "Jan", mday, hour, minute, n % 60, YEAR)
    header = "%s, %d %s %d %02d:%02d:%02d +0100" % (weekday, mday, "Jan", YEAR, hour, minute,
                                                     n % 60)
    return separator, header


class Folder:
    def __init__(self):
        self.messages = []

    def add(self, sender, subject, headers, body):
        """`sender` is (name, address); the name goes into the header as it is."""
        n = len(self.messages) + 1
        separator, date = when(n)
        name, address = sender
        lines = ["From: %s <%s>" % (name, address),
                 "To: %s <%s>" % ME,
                 "Subject: %s" % subject,
                 "Date: %s" % date,
                 "Message-ID: <sample-%d@example.org>" % n]
        lines += headers
        self.messages.append((address, separator, "\n".join(lines) + "\n\n" + body))
        return "<sample-%d@example.org>" % n

    def mbox(self):
        out = []
        for address, separator, text in self.messages:
            out.append("From %s %s\n%s" % (address, separator, text))
            if not text.endswith("\n"):
                out.append("\n")
        return "".join(out)

    def mmdf(self):
        return "".join("\x01\x01\n%s\x01\x01\n" % text for _, _, text in self.messages)


LETTERS = [
    (0, "Lunch on Friday?", "Shall we meet at the usual place at noon?\nThe new menu is out.\n"),
    (1, "Minutes of the meeting", "".join(
        "%d. Item %d was discussed and agreed.\n" % (i, i) for i in range(1, 41))),
    (2, "Photos from the trip", "I will send the pictures in a separate message.\n"),
    (3, "Your order has shipped", "Order 1042 left the warehouse today.\n"
                                  "It should arrive within three days.\n"),
    (4, "Quarterly figures", "The figures are attached to the next message.\n"),
]


def add_letters(folder, count):
    for i in range(count):
        who, subject, body = LETTERS[i % len(LETTERS)]
        folder.add(PEOPLE[who], subject, [], body)


def wrapped_base64(data):
    text = base64.b64encode(data).decode()
    return "".join(text[i:i + 76] + "\n" for i in range(0, len(text), 76))


# A 1x1 transparent GIF.
GIF = base64.b64decode("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7")
CSV = "".join("%d,%d,%d\n" % (q, q * 1200 + 300, q * 900) for q in range(1, 5)).encode()


def add_mime(folder):
    folder.add(PEOPLE[4], "Quarterly figures (attached)",
               ["MIME-Version: 1.0",
                'Content-Type: multipart/mixed; boundary="=-sample-mixed"'],
               "This is a multi-part message in MIME format.\n\n"
               "--=-sample-mixed\n"
               "Content-Type: text/plain; charset=us-ascii\n\n"
               "The figures of the four quarters are in the attached file.\n\n"
               "--=-sample-mixed\n"
               'Content-Type: text/csv; name="figures.csv"\n'
               "Content-Transfer-Encoding: base64\n"
               'Content-Disposition: attachment; filename="figures.csv"\n\n'
               + wrapped_base64(CSV) +
               "--=-sample-mixed--\n")
    folder.add(PEOPLE[1], "Newsletter: text and HTML",
               ["MIME-Version: 1.0",
                'Content-Type: multipart/alternative; boundary="=-sample-alt"'],
               "--=-sample-alt\n"
               "Content-Type: text/plain; charset=us-ascii\n\n"
               "This month: the garden, the choir and the new library hours.\n\n"
               "--=-sample-alt\n"
               "Content-Type: text/html; charset=us-ascii\n\n"
               "<html><body><h1>This month</h1><p>The garden, the choir and the new "
               "library hours.</p></body></html>\n\n"
               "--=-sample-alt--\n")
    folder.add(PEOPLE[2], "A picture alone",
               ["MIME-Version: 1.0",
                'Content-Type: image/gif; name="dot.gif"',
                "Content-Transfer-Encoding: base64"],
               wrapped_base64(GIF))


def encoded_word(text):
    """RFC 2047 Q encoding of `text` in UTF-8."""
    out = []
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c == " ":
            out.append("_")
        elif c.isalnum() and byte < 128:
            out.append(c)
        else:
            out.append("=%02X" % byte)
    return "=?UTF-8?Q?" + "".join(out) + "?="


def quoted_printable(text):
    out = []
    for line in text.split("\n"):
        encoded = "".join(
            chr(b) if 32 < b < 127 and b != ord("=") or b == 32 else "=%02X" % b
            for b in line.encode("utf-8"))
        while len(encoded) > 75:  # soft line breaks, never inside an =XX
            cut = 75
            while encoded[cut - 1] == "=" or encoded[cut - 2] == "=":
                cut -= 1
            out.append(encoded[:cut] + "=")
            encoded = encoded[cut:]
        out.append(encoded)
    return "\n".join(out)


def add_utf8(folder):
    body = ("Liebe Grüße aus München!\n\n"
            "Die Brötchen beim Bäcker an der Ecke sind die besten der Straße; "
            "nächste Woche zeige ich dir den Englischen Garten und den Viktualienmarkt.\n\n"
            "Jürgen\n")
    folder.add((encoded_word("Jürgen Müller"), "juergen@example.de"),
               encoded_word("Grüße aus München"),
               ["MIME-Version: 1.0",
                "Content-Type: text/plain; charset=UTF-8",
                "Content-Transfer-Encoding: quoted-printable"],
               quoted_printable(body))


def add_thread(folder):
    root = folder.add(PEOPLE[0], "Planning the summer party", [],
                      "Who can help with the summer party? We need food, music and chairs.\n")
    references = [root]
    for i in range(1, THREAD_LENGTH):
        who = PEOPLE[i % len(PEOPLE)]
        quote = "%s wrote:\n> Point %d of the plan.\n\n" % (PEOPLE[(i - 1) % len(PEOPLE)][0], i)
        mid = folder.add(who, "Re: Planning the summer party",
                         ["In-Reply-To: %s" % references[-1],
                          "References: %s" % " ".join(references[-10:])],
                         quote + "I can take care of point %d.\n" % (i + 1))
        references.append(mid)


def incoming():
    folder = Folder()
    add_letters(folder, 4)
    add_mime(folder)
    add_utf8(folder)
    add_thread(folder)
    return folder.mbox()


def work():
    folder = Folder()
    add_letters(folder, 12)
    return folder.mbox()


def archive():
    folder = Folder()
    add_letters(folder, 3)
    return folder.mmdf()


def main():
    kinds = {"incoming": incoming, "work": work, "archive": archive}
    if len(sys.argv) != 2 or sys.argv[1] not in kinds:
        sys.exit("usage: sample_mail.py incoming|work|archive > FOLDER")
    sys.stdout.buffer.write(kinds[sys.argv[1]]().encode("utf-8"))


if __name__ == "__main__":
    main()
