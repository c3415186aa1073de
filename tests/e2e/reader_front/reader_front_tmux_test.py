#!/usr/bin/env python3
"""The reader's folder box in the tty backend under tmux, used as a new user would: the
message list of the incoming mailbox, a message read and paged through in the terminal window,
back to the index, the arrow keys in the list, new mail appended from outside and noticed
after the next command, another folder opened (answering the question about leaving the
incoming mailbox), and Fast Exit.

Usage: reader_front_tmux_test.py PATH-TO-PROGRAM CORPUS-DIR [unittest arguments]
Every wait is on the screen's contents, bounded in time.
"""

import itertools
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = ""
CORPUS = ""
WAIT_SECONDS = 10
_sessions = itertools.count()

NEW_MESSAGE = (b"From newcomer@example.org Thu Mar  1 10:00:00 2001\n"
               b"From: Newcomer <newcomer@example.org>\n"
               b"To: joe@example.com\n"
               b"Subject: Fresh from outside\n\n"
               b"Hello there.\n")


class Pane:
    """One tmux server with one pane running the reader on a scratch home."""

    def __init__(self, columns=100, rows=40):
        self.socket = "orv-front-%d-%d" % (os.getpid(), next(_sessions))
        self.home = tempfile.mkdtemp(prefix="orv-front-")
        os.makedirs(os.path.join(self.home, "Mail"))
        os.makedirs(os.path.join(self.home, "tmp"))
        self.incoming = os.path.join(self.home, "incoming")
        shutil.copyfile(os.path.join(CORPUS, "mbox", "list-archive.mbox"), self.incoming)
        with open(os.path.join(self.home, "Mail", "work"), "wb") as f:
            f.write(NEW_MESSAGE.replace(b"Fresh from outside", b"Only in work"))
        settings = {"ORV_DISPLAY": "tty", "HOME": self.home, "USER": "joe",
                    "MAIL": self.incoming}
        assignments = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in settings.items())
        command = "cd %s && env %s %s; echo READER-EXITED $?; sleep 600" % (
            shlex.quote(self.home), assignments, shlex.quote(PROGRAM))
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(columns), "-y", str(rows),
                  "sh", "-c", command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    def keys(self, *names):
        for name in names:
            self.tmux("send-keys", "-t", "0", name)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "0")

    def wait_for(self, pattern, timeout=WAIT_SECONDS):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            match = re.search(pattern, screen)
            if match:
                return match
            if time.monotonic() > deadline:
                raise AssertionError("waited %ss for %r; the screen is:\n%s"
                                     % (timeout, pattern, screen))
            time.sleep(0.05)

    def wait_gone(self, pattern, timeout=WAIT_SECONDS):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if not re.search(pattern, screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("waited %ss for %r to go; the screen is:\n%s"
                                     % (timeout, pattern, screen))
            time.sleep(0.05)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(self.home, ignore_errors=True)


class FolderBoxTmuxTest(unittest.TestCase):
    def test_a_new_user_reads_pages_and_sees_new_mail(self):
        pane = Pane()
        self.addCleanup(pane.close)
        pane.wait_for(r"Orv for Windows")
        screen = pane.wait_for(r"2   Feb 9  Lincoln, D\. E\.\s+\(98\)").string
        self.assertIn("<New Mail>", screen)
        self.assertIn("Bounce Message", screen)

        # Read message 2 in the terminal window and page through it: Tab from the Info list to
        # the Messages list, down to the second line, Enter (a list line's double click).
        pane.keys("Tab", "Down", "Enter")
        pane.wait_for(r"Message 2/45  From Lincoln, D\. E\.")
        left = int(pane.wait_for(r"There are (\d+) lines left \(\d+%\)\. "
                                 r"Press <space> for more").group(1))
        for _ in range(10):
            pane.keys("Space")
            match = pane.wait_for(r"There are (?!%d )(\d+) lines left|"
                                  r"Command \('i' to return to index\)" % left)
            if match.group(1) is None:
                break
            self.assertLess(int(match.group(1)), left)
            left = int(match.group(1))
        else:
            self.fail("still paging after ten screens")
        pane.keys("i")
        pane.wait_gone(r"Message 2/45")
        pane.wait_for(r"Display message")  # the command's title in the Info list

        # The arrow keys move in the message list; Enter reads the selected message.
        pane.keys("Down")
        pane.keys("Enter")
        pane.wait_for(r"Message 3/45  From Steve Dotson")
        pane.keys("i")
        pane.wait_gone(r"Message 3/45")

        # Mail appended from outside is noticed after the next command.
        with open(pane.incoming, "ab") as f:
            f.write(NEW_MESSAGE)
        pane.keys("Enter")
        pane.wait_for(r"Message 3/45")
        pane.keys("i")
        pane.wait_for(r"New mail has arrived")
        pane.keys("Enter")
        pane.wait_for(r"Message 3/46")
        pane.keys("i")
        pane.wait_gone(r"Message 3/46")
        pane.keys("End")
        pane.wait_for(r"46  Mar 1  Newcomer\s+\(6\)\s+Fresh from outside")

        # Another folder from the Folders list.
        pane.keys("Tab", "End", "Enter")  # to the Folders list, its last line
        # Leaving the incoming mailbox asks about the read messages; Enter takes "No".
        pane.wait_for(r"Move messages to Received fol")
        pane.keys("Enter")
        pane.wait_for(r"1   Mar 1  Newcomer\s+\(6\)\s+Only in work")
        pane.wait_gone(r"Lincoln")

        # Fast Exit from the Commands list leaves at once.
        pane.keys("Tab")  # from the Folders list to the Commands list
        pane.keys("End", "Up", "Up")
        pane.keys("Enter")
        pane.wait_for(r"READER-EXITED 0")


def main():
    global PROGRAM, CORPUS
    if len(sys.argv) < 3:
        sys.exit("usage: reader_front_tmux_test.py PROGRAM CORPUS-DIR [unittest arguments]")
    PROGRAM, CORPUS = os.path.abspath(sys.argv[1]), sys.argv[2]
    del sys.argv[1:3]
    if shutil.which("tmux") is None:
        if os.environ.get("CI") == "true":
            sys.exit("tmux is missing")
        print("tmux not found: skipped")
        sys.exit(77)
    if not os.path.isdir(CORPUS):
        if os.environ.get("CI") == "true":
            sys.exit("corpus missing")
        print("corpus not found: skipped")
        sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
