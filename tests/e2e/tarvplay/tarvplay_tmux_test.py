#!/usr/bin/env python3
"""tarvplay on a multipart message in the tty backend under tmux: the parts are listed, a part
is selected with the mouse and played with Do One, its viewer gets the decoded data, and a
viewer that uses the terminal gets it and gives it back.

Usage: tarvplay_tmux_test.py PATH-TO-TARVPLAY [unittest arguments]
Every wait is on the screen's contents or on a file, bounded in time.
"""

import base64
import os
import shlex
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402
from tmux_pane import WAIT_SECONDS  # noqa: E402

TARVPLAY = ""

MESSAGE = (
    "From: alice@example.org\n"
    "Subject: two parts\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"==sep\"\n"
    "\n"
    "preamble\n"
    "--==sep\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "\n"
    "Hello from the text part.\n"
    "--==sep\n"
    "Content-Type: image/gif; name=\"dot.gif\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=\n"
    "--==sep--\n")


def wait_for_file(path, timeout=WAIT_SECONDS):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            raise AssertionError("%s never appeared" % path)
        time.sleep(0.05)
    time.sleep(0.2)  # let the viewer finish writing


class TarvplayTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="orv-tarvplay-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        os.mkdir(os.path.join(self.dir, "tmp"))
        with open(os.path.join(self.dir, "msg.eml"), "w") as f:
            f.write(MESSAGE)
        out = os.path.join(self.dir, "out")
        # The text viewer shows the part on the terminal and waits for Enter, as a pager does.
        with open(os.path.join(self.dir, "mailcap"), "w") as f:
            f.write("text/plain; clear\\; echo VIEWER-START\\; cat %%s\\; read answer\\; "
                    "echo \"$answer\" > %s.answer\n" % shlex.quote(out))
            f.write("image/*; cp %%s %s.gif; file-extension=gif\n" % shlex.quote(out))
        self.out = out
        self.pane = tmux_pane.Pane(
            [TARVPLAY, "msg.eml"], columns=80, rows=25, cwd=self.dir, marker="TARVPLAY-EXITED",
            env={"MAILCAPS": os.path.join(self.dir, "mailcap"),
                 "TEMP": os.path.join(self.dir, "tmp")})
        self.addCleanup(self.pane.close)

    def test_select_and_play_parts(self):
        pane = self.pane
        pane.wait_for(r"Multi-Media Mail Display")
        pane.wait_for(r"1\.1 M \[text/plain, 7bit, 0\.1K\]")
        pane.wait_for(r"1\.2 M dot\.gif \[image/gif, base64, 0\.1K\]")
        self.assertIn("Select part to play/view", pane.screen())

        # The image part: selected with the mouse, its fields shown, played with Do One.
        pane.click_on("1.2 M dot.gif")
        pane.wait_for(r"File Ext: +gif")
        pane.click_on("Do One")
        wait_for_file(self.out + ".gif")
        with open(self.out + ".gif", "rb") as f:
            self.assertEqual(f.read(), base64.b64decode(
                "R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs="))
        pane.wait_for(r"Play part 2 of document 1")
        self.assertEqual(os.listdir(os.path.join(self.dir, "tmp")), [])

        # The text part: its viewer has the terminal until it has read a line.
        pane.click_on("1.1 M [text/plain")
        pane.wait_for(r"File Ext: +text/plain")
        pane.keys("Enter")  # on the focused parts list: a double click, which is Do One
        pane.wait_for(r"VIEWER-START\s+Hello from the text part\.")
        pane.type("seen")
        pane.keys("Enter")
        wait_for_file(self.out + ".answer")
        with open(self.out + ".answer") as f:
            self.assertEqual(f.read(), "seen\n")
        pane.wait_for(r"Multi-Media Mail Display")
        pane.wait_for(r"Play part 1 of document 1")

        pane.click_on("Done")
        pane.wait_for(r"TARVPLAY-EXITED 0")
        self.assertEqual(os.listdir(os.path.join(self.dir, "tmp")), [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: tarvplay_tmux_test.py PATH-TO-TARVPLAY")
    TARVPLAY = os.path.abspath(sys.argv.pop(1))
    tmux_pane.require_tmux()
    unittest.main()
