#!/usr/bin/env python3
"""The folder box and the terminal window as they show in a real terminal under tmux: on 80 by
24 the pager's title row and its prompt both in view, keys typed in the Messages list run as
index commands (a save that asks in the terminal window), the Folders list scrolling by whole
columns, and after a resize to 100 by 30 a box that fills the screen, with the terminal window
drawn in its own frame.

Usage: folder_box_layout_tmux_test.py PATH-TO-PROGRAM [unittest arguments]
The program is the folder box on the stand-in start-up; the home is made here, nothing outside
the project is read. Every wait is on the screen's contents, bounded in time.
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402

PROGRAM = ""
FOLDERS = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india"]


def message(i, body_lines):
    body = "".join("Body line %d\n" % n for n in range(1, body_lines + 1))
    return ("From sender%d@example.com Wed Feb  9 15:44:05 2000\n"
            "From: Sender %d <sender%d@example.com>\n"
            "To: joe@example.com\nSubject: Subject %d\n\n%s" % (i, i, i, i, body))


class Pane(tmux_pane.Pane):
    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="orv-front-layout-")
        os.makedirs(os.path.join(self.home, "Mail"))
        os.makedirs(os.path.join(self.home, "tmp"))
        self.incoming = os.path.join(self.home, "incoming")
        with open(self.incoming, "w") as f:
            f.write("".join(message(i, 40 if i == 1 else 3) for i in range(1, 31)))
        for name in FOLDERS:
            with open(os.path.join(self.home, "Mail", name), "w") as f:
                f.write(message(99, 1))
        super().__init__([PROGRAM], columns=80, rows=24, cwd=self.home,
                         env={"HOME": self.home, "USER": "joe", "MAIL": self.incoming,
                              "TERM": "xterm"},
                         marker="READER-EXITED")

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", "0", "-x", str(columns), "-y", str(rows))

    def close(self):
        super().close()
        shutil.rmtree(self.home, ignore_errors=True)


class FolderBoxLayoutTest(unittest.TestCase):
    def test_layout_on_a_small_and_a_larger_terminal(self):
        pane = Pane()
        self.addCleanup(pane.close)
        pane.wait_for(r"1   Feb 9  Sender 1 ")

        # The keyboard starts on the Messages list: Enter reads the current message. On 80 by
        # 24 the title row (the only place the sender shows) and the prompt are both in view.
        pane.keys("Enter")
        screen = pane.wait_for(r"Press <space> for more").string
        self.assertRegex(screen, r"Message 1/30  From Sender 1")
        pane.keys("i")
        pane.wait_gone(r"Press <space> for more")

        # 's' typed in the Messages list saves as in the index: the terminal window comes to
        # the front with its prompt and takes the keys; no suggestion is taken unasked.
        pane.keys("Down", "s")
        pane.wait_for(r"Save message to:  =sender2")
        pane.wait_for(r"\n=alpha +=bravo +=charlie +=delta +=echo")
        pane.keys("C-u")
        pane.type("=keepers")
        pane.keys("Enter")
        pane.wait_for(r"Orv for Windows")
        pane.wait_for(r"Message 2 saved to folder")
        with open(os.path.join(pane.home, "Mail", "keepers")) as f:
            self.assertIn("Subject: Subject 2", f.read())
        self.assertFalse(os.path.exists(os.path.join(pane.home, "Mail", "sender2")))

        # The Folders list (three rows, columns of twelve) moves a whole column at a time: the
        # fourth name, once selected, heads the first column shown, the rest run down under it.
        pane.keys("Tab", "Home", "Down", "Down", "Down")
        screen = pane.wait_for(r"\|\|<Sent>      charlie").string
        self.assertRegex(screen, r"\|\|alpha       delta ")
        self.assertRegex(screen, r"\|\|bravo       echo ")

        # A larger terminal: the box fills it, the Messages list takes the rows.
        pane.resize(100, 30)
        screen = pane.wait_for(r"Sender 17 ").string
        first = screen.splitlines()[0]
        self.assertEqual(len(first.rstrip()), 100, screen)

        # The terminal window in its own frame: a border on both sides of its grid, which takes
        # the screen's width (98 columns inside the frame), so the folder box does not show
        # through beside it.
        pane.keys("BTab", "Home", "Enter")
        screen = pane.wait_for(r"Body line 1 ").string
        row = next(line for line in screen.splitlines() if "Body line 1 " in line)
        left = row.index("Body line 1")
        self.assertEqual(row[left - 1], "|", screen)
        self.assertEqual(row[left + 98], "|", screen)
        pane.keys("i")
        pane.wait_gone(r"Body line 1 ")

        pane.keys("X")  # Fast Exit, typed in the Messages list
        pane.wait_for(r"READER-EXITED 0")


def main():
    global PROGRAM
    (PROGRAM,) = tmux_pane.test_arguments("PROGRAM")
    unittest.main()


if __name__ == "__main__":
    main()
