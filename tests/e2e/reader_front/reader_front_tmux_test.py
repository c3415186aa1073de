#!/usr/bin/env python3
"""The reader's folder box in the tty backend under tmux, used as a new user would: the
message list of the incoming mailbox, a message read and paged through in the terminal window,
back to the index, the arrow keys in the list, new mail appended from outside and noticed
after the next command, another folder opened (answering the question about leaving the
incoming mailbox), and Fast Exit.

Usage: reader_front_tmux_test.py PATH-TO-PROGRAM SOURCE-DIR [unittest arguments]
Every wait is on the screen's contents, bounded in time.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402

PROGRAM = ""
SOURCE = ""

NEW_MESSAGE = (b"From newcomer@example.org Thu Mar  1 10:00:00 2001\n"
               b"From: Newcomer <newcomer@example.org>\n"
               b"To: joe@example.com\n"
               b"Subject: Fresh from outside\n\n"
               b"Hello there.\n")


class Pane(tmux_pane.Pane):
    """The reader in a pane, on a scratch home: the project's own sample mail as the incoming
    mailbox and a folder "work" in the folder directory."""

    def __init__(self, columns=100, rows=40):
        self.home = tempfile.mkdtemp(prefix="orv-front-")
        os.makedirs(os.path.join(self.home, "Mail"))
        os.makedirs(os.path.join(self.home, "tmp"))
        self.incoming = os.path.join(self.home, "incoming")
        with open(self.incoming, "wb") as f:
            subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "sample_mail.py"),
                            "incoming"], stdout=f, check=True)
        with open(os.path.join(self.home, "Mail", "work"), "wb") as f:
            f.write(NEW_MESSAGE.replace(b"Fresh from outside", b"Only in work"))
        super().__init__([PROGRAM], columns=columns, rows=rows, cwd=self.home,
                         env={"HOME": self.home, "USER": "joe", "MAIL": self.incoming},
                         marker="READER-EXITED")

    def close(self):
        super().close()
        shutil.rmtree(self.home, ignore_errors=True)


class FolderBoxTmuxTest(unittest.TestCase):
    def test_a_new_user_reads_pages_and_sees_new_mail(self):
        pane = Pane()
        self.addCleanup(pane.close)
        pane.wait_for(r"Orv for Windows")
        screen = pane.wait_for(r"2   Jan 2  Bob Baker\s+\(\d+\)\s+Minutes of the meeting").string
        self.assertIn("<New Mail>", screen)
        self.assertIn("Bounce Message", screen)

        # Read message 2 in the terminal window and page through it: the keyboard starts on the
        # Messages list; down to the second line, Enter (a list line's double click).
        pane.keys("Down", "Enter")
        pane.wait_for(r"Message 2/32  From Bob Baker")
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
        pane.wait_gone(r"Message 2/32")
        pane.wait_for(r"Display message")  # the command's title in the Info list

        # The arrow keys move in the message list; Enter reads the selected message.
        pane.keys("Down")
        pane.keys("Enter")
        pane.wait_for(r"Message 3/32  From Cy Cole")
        pane.keys("i")
        pane.wait_gone(r"Message 3/32")

        # Mail appended from outside is noticed after the next command.
        with open(pane.incoming, "ab") as f:
            f.write(NEW_MESSAGE)
        pane.keys("Enter")
        pane.wait_for(r"Message 3/32")
        pane.keys("i")
        pane.wait_for(r"New mail has arrived")
        pane.keys("Enter")
        pane.wait_for(r"Message 3/33")
        pane.keys("i")
        pane.wait_gone(r"Message 3/33")
        pane.keys("End")
        pane.wait_for(r"33  Mar 1  Newcomer\s+\(6\)\s+Fresh from outside")

        # Another folder from the Folders list.
        pane.keys("Tab", "End", "Enter")  # to the Folders list, its last line
        # Leaving the incoming mailbox asks about the read messages; Enter takes "No".
        pane.wait_for(r"Move messages to Received fol")
        pane.keys("Enter")
        pane.wait_for(r"1   Mar 1  Newcomer\s+\(6\)\s+Only in work")
        pane.wait_gone(r"Bob Baker")

        # Fast Exit from the Commands list leaves at once.
        pane.keys("Tab")  # from the Folders list to the Commands list
        pane.keys("End", "Up", "Up")
        pane.keys("Enter")
        pane.wait_for(r"READER-EXITED 0")


def main():
    global PROGRAM, SOURCE
    PROGRAM, SOURCE = tmux_pane.test_arguments("PROGRAM", "SOURCE-DIR")
    unittest.main()


if __name__ == "__main__":
    main()
