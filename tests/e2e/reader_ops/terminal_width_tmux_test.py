#!/usr/bin/env python3
"""winorv in the tty backend under tmux at 120x40 and at 80x24: the index's subjects and the
pager's lines take the width there is and break at word boundaries; the whole-text search finds
a quoted-printable word and goes round to the top; the print command and the shell escape run
through the shell, the print file goes, and the shell's output stays in sight until a key.

Usage: terminal_width_tmux_test.py PATH-TO-WINORV BUILD-DIR [unittest arguments]
BUILD-DIR holds the option files orvrc.def and orvrc.inf. Every wait is on the screen's
contents, bounded in time.
"""

import os
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402

PROGRAM = ""
BUILD_DIR = ""

LONG_SUBJECT = "A subject of sixty-odd characters that an 80-column index cuts short"
BODY = ("Guten Morgen, ich habe frische Br=C3=B6tchen vom B=C3=A4cker mitgebracht, die Sie =\n"
        "sich gerne ansehen, und dann zeige ich Ihnen die neue K=C3=BCche mit dem gro=C3=9Fen =\n"
        "Fenster zum Garten hinaus.\n")
SHOWN = ("Guten Morgen, ich habe frische Brötchen vom Bäcker mitgebracht, die Sie sich gerne "
         "ansehen, und dann zeige ich Ihnen die neue Küche mit dem großen Fenster zum Garten "
         "hinaus.")

MAILBOX = (
    "From ann@example.org Wed Jan  6 10:00:00 1999\n"
    "From: Ann Able <ann@example.org>\nTo: joe@example.com\nSubject: " + LONG_SUBJECT + "\n"
    "Date: Wed Jan  6 10:00:00 1999\nMIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
    + BODY + "\n"
    "From bob@example.org Tue Jan  5 11:00:00 1999\n"
    "From: Bob Baker <bob@example.org>\nTo: joe@example.com\nSubject: Short one\n"
    "Date: Tue Jan  5 11:00:00 1999\n\nPlain body.\n\n")


class Home:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="orv-width-tmux-")
        self.home = os.path.join(self.dir, "home")
        self.tmp = os.path.join(self.home, "tmp")
        self.orv = os.path.join(self.dir, "orv")
        for d in (os.path.join(self.home, "folders"), self.tmp, self.orv):
            os.makedirs(d)
        for name in ("orvrc.def", "orvrc.inf"):
            shutil.copyfile(os.path.join(BUILD_DIR, name), os.path.join(self.orv, name))
        self.incoming = os.path.join(self.home, "mbox")
        with open(self.incoming, "w", encoding="utf-8") as f:
            f.write(MAILBOX)
        self.printed = os.path.join(self.home, "printed.txt")
        with open(os.path.join(self.home, "orv.rc"), "w") as f:
            f.write("maildir = ~/folders\ntmpdir = ~/tmp/\npager = builtin\nuserlevel = 1\n"
                    "sortby = Reverse-Sent\nprint = cat %s >> ~/printed.txt\n")

    def start(self, columns, rows):
        # NOTARVO: the MIME message stays in the builtin pager.
        return tmux_pane.Pane([PROGRAM, "-u", "joe"], columns=columns, rows=rows, cwd=self.home,
                              env={"HOME": self.home, "USER": "joe", "MAIL": self.incoming,
                                   "ORV": self.orv, "NOTARVO": "1", "LANG": "C.UTF-8",
                                   "ORV_PROFILE": os.path.join(self.dir, "WINORV.INI")},
                              marker="WINORV-EXITED")

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def pager_rows(screen):
    """The body rows of the pager: the grid's text between the frame's edges."""
    return [line.strip("|").rstrip() for line in screen.splitlines()]


def words_kept_whole(test, rows, text):
    """The rows that show `text` hold whole words of it, in order, and nothing else."""
    start = next(i for i, r in enumerate(rows) if r.startswith(text[:12]))
    joined, taken = "", []
    for row in rows[start:]:
        taken.append(row)
        joined = (joined + " " + row).strip()
        if len(joined) >= len(text):
            break
    test.assertEqual(joined, text, "\n".join(taken))
    return taken


class TerminalWidthTest(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)

    def printed_count(self):
        if not os.path.exists(self.home.printed):
            return 0
        with open(self.home.printed, encoding="utf-8") as f:
            return f.read().count("Subject: " + LONG_SUBJECT)

    def wait_until(self, done, what, timeout=tmux_pane.WAIT_SECONDS):
        deadline = time.monotonic() + timeout
        while not done():
            if time.monotonic() > deadline:
                self.fail("waited %ss for %s" % (timeout, what))
            time.sleep(0.05)

    def test_a_wide_terminal_gives_the_index_and_the_pager_its_columns(self):
        pane = self.home.start(120, 40)
        self.addCleanup(pane.close)
        # The whole subject shows in the index, well past the 80-column layout's 37.
        pane.wait_for(re.escape(LONG_SUBJECT))
        pane.keys("Enter")  # the first line: Ann's message, the newest first
        screen = pane.wait_for(r"Command \('i' to return to index\)").string
        rows = pager_rows(screen)
        taken = words_kept_whole(self, rows, SHOWN)
        self.assertEqual(len(taken), 2, taken)
        self.assertGreater(len(taken[0]), 100, taken)  # the grid is 118 columns wide
        title = next(r for r in rows if r.startswith("Message 1/2"))
        self.assertTrue(title.endswith("Jan 6 '99 at 10:00 am"), title)
        self.assertGreater(len(title), 110, title)
        pane.keys("i")
        pane.wait_gone(r"Command \('i' to return")
        pane.keys("X")
        pane.wait_for(r"WINORV-EXITED 0")

    def test_at_80_by_24_lines_break_at_words_search_wraps_and_commands_use_the_shell(self):
        pane = self.home.start(80, 24)
        self.addCleanup(pane.close)
        pane.wait_for(r"1   Jan 6  Ann Able")
        pane.keys("Enter")
        screen = pane.wait_for(r"Command \('i' to return to index\)").string
        taken = words_kept_whole(self, pager_rows(screen), SHOWN)
        self.assertTrue(all(len(r) <= 80 for r in taken), taken)
        self.assertEqual(len(taken), 3, taken)
        pane.keys("j")  # on to Bob's message, then back to the index
        pane.wait_for(r"Message 2/2  From Bob Baker")
        pane.keys("i")
        pane.wait_gone(r"Command \('i' to return")

        # The word as the pager shows it, from the second message: found in the first.
        pane.keys("/")
        pane.wait_for(r"Match pattern:")
        pane.keys("/")
        pane.wait_for(r"Match pattern \(in entire folder\):")
        pane.type("BRÖTCHEN")
        pane.keys("Enter")
        pane.wait_for(r"Search wrapped to top\.")

        # Printing: the redirection of the print option works, the print file goes, and a
        # second print asks nothing.
        for n in (1, 2):
            pane.keys("p")
            self.wait_until(lambda: self.printed_count() == n, "printout %d" % n)
            pane.wait_for(r"Message sent to print\.")
            self.assertFalse(os.path.exists(os.path.join(self.home.tmp, "orvprint.tmp")))
        self.assertNotIn("already exists", pane.screen())
        self.assertEqual(len(re.findall(r"Message sent to print\.", pane.screen())), 2)

        # The shell escape: the command's output stays until a key, then its status shows.
        pane.keys("!")
        pane.wait_for(r"Shell command:")
        pane.type("echo one-$((40+2)) | tr a-z A-Z; exit 3")
        pane.keys("Enter")
        screen = pane.wait_for(r"Press any key to return to ORV:").string
        self.assertIn("ONE-42", screen)
        pane.keys("x")
        pane.wait_for(r"Return code was 3\.")
        pane.keys("X")
        pane.wait_for(r"WINORV-EXITED 0")


def main():
    global PROGRAM, BUILD_DIR
    PROGRAM, BUILD_DIR = tmux_pane.test_arguments("PROGRAM", "BUILD-DIR")
    unittest.main()


if __name__ == "__main__":
    main()
