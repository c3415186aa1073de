#!/usr/bin/env python3
"""HTML mail read as text in the pager of a real terminal (tmux), through the package's own
mailcap and w3m: an HTML-only newsletter (base64, ISO-8859-1) shows as text with its links
listed at the end, a multipart/alternative whose text half is empty shows its HTML half, and
one with a text half shows that text. The HTML points at a listener on 127.0.0.1 from images,
a style sheet, a frame and a refresh; nothing connects to it.

Usage: html_mail_tmux_test.py PATH-TO-PROGRAM PATH-TO-PACKAGE-MAILCAP [unittest arguments]
"""

import base64
import os
import shutil
import socket
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402

PROGRAM = ""
MAILCAP = ""


def newsletter_html(port):
    remote = "http://127.0.0.1:%d" % port
    return ('<html><head><meta charset="iso-8859-1">'
            '<link rel="stylesheet" href="%s/style.css">'
            '<meta http-equiv="refresh" content="0; url=%s/refresh">'
            '<title>News</title></head><body>'
            '<h1>Caf\xe9 Weekly</h1><p>Our <b>new</b> menu is '
            '<a href="https://example.org/menu">online</a>.</p>'
            '<img src="%s/pixel.gif" alt="tracking pixel">'
            '<iframe src="%s/frame"></iframe>'
            '<p>Unsubscribe <a href="https://example.org/unsub">here</a>.</p>'
            '</body></html>' % (remote, remote, remote, remote))


def mailbox(port):
    html = newsletter_html(port).encode("iso-8859-1")
    return (
        b"From news@example.org Mon Dec 21 09:00:00 2026\n"
        b"From: Cafe News <news@example.org>\n"
        b"To: joe@example.com\n"
        b"Subject: Weekly news\n"
        b"Date: Mon, 21 Dec 2026 09:00:00 +0100\n"
        b"MIME-Version: 1.0\n"
        b"Content-Type: text/html; charset=ISO-8859-1\n"
        b"Content-Transfer-Encoding: base64\n"
        b"\n" + base64.encodebytes(html) + b"\n"
        b"From shop@example.org Tue Dec 22 10:00:00 2026\n"
        b"From: Shop <shop@example.org>\n"
        b"To: joe@example.com\n"
        b"Subject: Empty text half\n"
        b"Date: Tue, 22 Dec 2026 10:00:00 +0100\n"
        b"MIME-Version: 1.0\n"
        b"Content-Type: multipart/alternative; boundary=\"alt\"\n"
        b"\n"
        b"--alt\n"
        b"Content-Type: text/plain; charset=utf-8\n"
        b"\n"
        b"\n"
        b"--alt\n"
        b"Content-Type: text/html; charset=utf-8\n"
        b"Content-Transfer-Encoding: quoted-printable\n"
        b"\n"
        b"<p>Your order <i>4711</i> has shipped: <a href=3D\"https://example.org/t=\n"
        b"rack\">track it</a>.</p>\n"
        b"--alt--\n"
        b"\n"
        b"From pal@example.org Wed Dec 23 11:00:00 2026\n"
        b"From: Pal <pal@example.org>\n"
        b"To: joe@example.com\n"
        b"Subject: Both halves\n"
        b"Date: Wed, 23 Dec 2026 11:00:00 +0100\n"
        b"MIME-Version: 1.0\n"
        b"Content-Type: multipart/alternative; boundary=b2\n"
        b"\n"
        b"--b2\n"
        b"Content-Type: text/plain\n"
        b"\n"
        b"The plain half, shown as it is.\n"
        b"--b2\n"
        b"Content-Type: text/html\n"
        b"\n"
        b"<p>The HTML half, not shown.</p>\n"
        b"--b2--\n")


class Pane(tmux_pane.Pane):
    def __init__(self, port, columns, rows):
        self.home = tempfile.mkdtemp(prefix="orv-html-")
        os.makedirs(os.path.join(self.home, "Mail"))
        os.makedirs(os.path.join(self.home, "tmp"))
        self.incoming = os.path.join(self.home, "incoming")
        with open(self.incoming, "wb") as f:
            f.write(mailbox(port))
        super().__init__([PROGRAM], columns=columns, rows=rows, cwd=self.home,
                         env={"HOME": self.home, "USER": "joe", "MAIL": self.incoming,
                              "MAILCAPS": MAILCAP, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                              "TERM": "screen"},
                         marker="READER-EXITED")

    def tmux(self, *args):
        import subprocess
        return subprocess.run(["tmux", "-u", "-S", self.socket] + list(args), check=True,
                              stdout=subprocess.PIPE).stdout.decode("utf-8", "replace")

    def close(self):
        super().close()
        shutil.rmtree(self.home, ignore_errors=True)


class HtmlMailTmuxTest(unittest.TestCase):
    def setUp(self):
        if shutil.which("w3m") is None:
            self.skipTest("w3m is not installed")
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.listener.setblocking(False)
        self.addCleanup(self.listener.close)

    def assert_nothing_connected(self):
        try:
            conn, _ = self.listener.accept()
            conn.close()
            self.fail("the HTML viewer connected to the listener")
        except BlockingIOError:
            pass

    def read_all_three(self, columns, rows):
        pane = Pane(self.listener.getsockname()[1], columns, rows)
        self.addCleanup(pane.close)
        pane.wait_for(r"3   Dec 23 .*\(\d+\)")
        pane.click_on("1   Dec 21", times=2)
        screen = pane.wait_for(r"Message 1/3  From Cafe News").string
        self.assertNotIn("Multi-Media", screen)
        self.assertIn("Café Weekly", screen)
        self.assertIn("Our new menu is [2]online.", screen)
        self.assertNotIn("<p>", screen)
        self.assertNotIn("PGh0bWw", screen)  # the base64 of "<html"
        # The links, numbered, at the end (on the next page at 24 rows).
        if "https://example.org/unsub" not in screen:
            pane.keys("Space")
            screen = pane.wait_for(r"https://example.org/unsub").string
        self.assertIn("[2] https://example.org/menu", screen)

        pane.keys("n")
        screen = pane.wait_for(r"Message 2/3  From Shop").string
        self.assertIn("Your order 4711 has shipped: [1]track it.", screen)
        self.assertIn("https://example.org/track", screen)

        pane.keys("n")
        screen = pane.wait_for(r"Message 3/3  From Pal").string
        self.assertIn("The plain half, shown as it is.", screen)
        self.assertNotIn("The HTML half", screen)
        self.assertNotIn("--b2", screen)
        self.assert_nothing_connected()

    def test_80x24(self):
        self.read_all_three(80, 24)

    def test_120x40(self):
        self.read_all_three(120, 40)


def main():
    global PROGRAM, MAILCAP
    PROGRAM, MAILCAP = tmux_pane.test_arguments("PROGRAM", "MAILCAP")
    unittest.main()


if __name__ == "__main__":
    main()
