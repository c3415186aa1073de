#!/usr/bin/env python3
"""Today's mail on the screen of a real terminal (tmux): a UTF-8, quoted-printable message with
RFC 2047 encoded sender and subject, a base64 ISO-8859-1 one and one with wide characters. In
a UTF-8 terminal the folder box's message list and the pager show the characters, with the
columns of the list lined up by display width; in a terminal that is not UTF-8 they are '?'.

Usage: readable_mail_tmux_test.py PATH-TO-PROGRAM [unittest arguments]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402

PROGRAM = ""

MAILBOX = (
    b"From bm@example.de Mon Dec 21 09:00:00 2026\n"
    b"From: =?UTF-8?Q?Bj=C3=B6rn_M=C3=BCller?= <bm@example.de>\n"
    b"To: joe@example.com\n"
    b"Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=\n"
    b"Date: Mon, 21 Dec 2026 09:00:00 +0100\n"
    b"MIME-Version: 1.0\n"
    b"Content-Type: text/plain; charset=utf-8\n"
    b"Content-Transfer-Encoding: quoted-printable\n"
    b"\n"
    b"Sch=C3=B6ne Gr=C3=BC=C3=9Fe vom Marienplatz, und ein sehr langer Satz, der wei=\n"
    b"ch umbrochen ist.\n"
    b"=E2=82=AC 12,50 f=C3=BCr den Kaffee.\n"
    b"\n"
    b"From ft@example.fr Tue Dec 22 10:00:00 2026\n"
    b"From: =?ISO-8859-1?Q?Fran=E7oise_Tr=E9net?= <ft@example.fr>\n"
    b"To: joe@example.com\n"
    b"Subject: =?iso-8859-1?b?Q2Fm6SBjcuhtZQ==?=\n"
    b"Date: Tue, 22 Dec 2026 10:00:00 +0100\n"
    b"Content-Type: text/plain; charset=ISO-8859-1\n"
    b"Content-Transfer-Encoding: base64\n"
    b"\n"
    b"TGEgY3LobWUgYnL7bOllIGVzdCBwcup0ZS4K\n"
    b"\n"
    b"From yamada@example.jp Wed Dec 23 11:00:00 2026\n"
    b"From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <yamada@example.jp>\n"
    b"To: joe@example.com\n"
    b"Subject: =?UTF-8?B?5pel5pys6Kqe44Gu44Oh44O844Or?=\n"
    b"Date: Wed, 23 Dec 2026 11:00:00 +0900\n"
    b"Content-Type: text/plain; charset=utf-8\n"
    b"\n"
    b"\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\n"
)


def columns_of(text):
    """Display columns, as a terminal counts them."""
    width = 0
    for ch in text:
        if unicodedata.combining(ch):
            continue
        width += 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1
    return width


class Pane(tmux_pane.Pane):
    """The reader on a scratch home whose incoming mailbox is MAILBOX, in a terminal of the
    given locale."""

    def __init__(self, lang, columns=100, rows=40):
        self.home = tempfile.mkdtemp(prefix="orv-mail-")
        os.makedirs(os.path.join(self.home, "Mail"))
        os.makedirs(os.path.join(self.home, "tmp"))
        self.incoming = os.path.join(self.home, "incoming")
        with open(self.incoming, "wb") as f:
            f.write(MAILBOX)
        super().__init__([PROGRAM], columns=columns, rows=rows, cwd=self.home,
                         env={"HOME": self.home, "USER": "joe", "MAIL": self.incoming,
                              "LANG": lang, "LC_ALL": lang, "TERM": "screen"},
                         marker="READER-EXITED")

    def tmux(self, *args):
        # tmux itself speaks UTF-8 (-u), whatever the test's own locale; so does the capture.
        return subprocess.run(["tmux", "-u", "-S", self.socket] + list(args), check=True,
                              stdout=subprocess.PIPE).stdout.decode("utf-8", "replace")

    def close(self):
        super().close()
        shutil.rmtree(self.home, ignore_errors=True)


class ReadableMailTmuxTest(unittest.TestCase):
    def test_utf8_terminal_shows_the_characters(self):
        pane = Pane("C.UTF-8")
        self.addCleanup(pane.close)
        screen = pane.wait_for(r"3   Dec 23 .*\(\d+\)").string
        lines = {}
        for line in screen.splitlines():
            for number in ("1   Dec 21", "2   Dec 22", "3   Dec 23"):
                if number in line:
                    lines[number] = line
        self.assertIn("Björn Müller", lines["1   Dec 21"], screen)
        self.assertIn("Grüße aus München", lines["1   Dec 21"], screen)
        self.assertIn("Françoise Trénet", lines["2   Dec 22"], screen)
        self.assertIn("Café crème", lines["2   Dec 22"], screen)
        self.assertIn("山田太郎", lines["3   Dec 23"], screen)
        self.assertIn("日本語のメール", lines["3   Dec 23"], screen)
        # The line-count column lines up by display width, wide names or not.
        where = {n: columns_of(l[:l.index("(")]) for n, l in lines.items()}
        self.assertEqual(len(set(where.values())), 1, "%r\n%s" % (where, screen))

        # Read the first message (a double click on its line) in the pager.
        pane.click_on("1   Dec 21", times=2)
        screen = pane.wait_for(r"Message 1/3  From Björn Müller").string
        self.assertIn("Grüße aus München", screen)
        self.assertIn("Schöne Grüße vom Marienplatz, und ein sehr langer Satz, der weich "
                      "umbrochen ist.", screen)
        self.assertIn("€ 12,50 für den Kaffee.", screen)
        self.assertNotIn("=C3", screen)
        pane.keys("Space")  # the next message: base64 ISO-8859-1
        screen = pane.wait_for(r"Message 2/3  From Françoise Trénet").string
        self.assertIn("La crème brûlée est prête.", screen)
        pane.keys("Space")
        screen = pane.wait_for(r"Message 3/3  From 山田太郎").string
        self.assertIn("こんにちは", screen)

    def test_terminal_without_utf8_shows_question_marks(self):
        pane = Pane("C")
        self.addCleanup(pane.close)
        screen = pane.wait_for(r"1   Dec 21 .*\(\d+\)").string
        self.assertIn("Bj?rn M?ller", screen)
        self.assertIn("Gr??e aus M?nchen", screen)
        self.assertIn("????????", screen)  # 山田太郎: two '?' a wide character
        self.assertNotIn("ö", screen)


def main():
    global PROGRAM
    (PROGRAM,) = tmux_pane.test_arguments("PROGRAM")
    unittest.main()


if __name__ == "__main__":
    main()
