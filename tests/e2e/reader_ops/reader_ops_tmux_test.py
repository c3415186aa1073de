#!/usr/bin/env python3
"""winorv in the tty backend under tmux, used as a new user would: two messages of the incoming
mailbox saved to a new folder from the pager, quit; started again, that folder opened from the
Folders list, a message deleted, quit; and after each run the files on disk.

Usage: reader_ops_tmux_test.py PATH-TO-WINORV BUILD-DIR [unittest arguments]
BUILD-DIR holds the option files orvrc.def and orvrc.inf. Every wait is on the screen's
contents, bounded in time.
"""

import mailbox
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402

PROGRAM = ""
BUILD_DIR = ""

MESSAGES = [
    ("ann@example.org", "Ann Able", "First of three", "Mon Jan  4 10:00:00 1999"),
    ("bob@example.org", "Bob Baker", "Second of three", "Tue Jan  5 11:00:00 1999"),
    ("cy@example.org", "Cy Cole", "Third of three", "Wed Jan  6 12:00:00 1999"),
]


def header_and_body(address, name, subject, date):
    header = ["From: %s <%s>" % (name, address), "To: joe@example.com", "Subject: " + subject,
              "Date: " + date]
    return header, ["", "Body of %s." % subject.lower(), ""]


def incoming_mailbox():
    out = ""
    for address, name, subject, date in MESSAGES:
        header, body = header_and_body(address, name, subject, date)
        out += "From %s %s\n" % (address, date) + "\n".join(header + body) + "\n"
    return out.encode()


def rewritten(message, status):
    """A message as a folder rewrite keeps it: after its own From_ line, LF line ends."""
    address, name, subject, date = message
    header, body = header_and_body(*message)
    return ("From %s %s\n" % (address, date) + "\n".join(header + [status] + body) +
            "\n").encode()


def from_lines_by_python(path):
    """The From_ lines of a mailbox as Python's mailbox module reads it, one per message."""
    box = mailbox.mbox(path, create=False)
    try:
        return [box.get_message(key).get_from() for key in box.keys()]
    finally:
        box.close()


class Home:
    """A scratch home: the incoming mailbox, an orv.rc with a folder directory, the option
    files and the profile."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="orv-ops-tmux-")
        self.home = os.path.join(self.dir, "home")
        self.folders = os.path.join(self.home, "folders")
        self.orv = os.path.join(self.dir, "orv")
        for d in (self.folders, os.path.join(self.home, "tmp"), self.orv):
            os.makedirs(d)
        for name in ("orvrc.def", "orvrc.inf"):
            shutil.copyfile(os.path.join(BUILD_DIR, name), os.path.join(self.orv, name))
        self.incoming = os.path.join(self.home, "mbox")
        with open(self.incoming, "wb") as f:
            f.write(incoming_mailbox())
        with open(os.path.join(self.home, "orv.rc"), "w") as f:
            f.write("maildir = ~/folders\ntmpdir = ~/tmp/\nreceivedmail = =received\n"
                    "sentmail = =sent\npager = builtin\nuserlevel = 0\n")

    def start(self):
        return tmux_pane.Pane([PROGRAM, "-u", "joe"], columns=100, rows=30, cwd=self.home,
                              env={"HOME": self.home, "USER": "joe", "MAIL": self.incoming,
                                   "ORV": self.orv,
                                   "ORV_PROFILE": os.path.join(self.dir, "WINORV.INI")},
                              marker="WINORV-EXITED")

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def leftovers(self):
        """Files a rewrite may leave behind: its temporary copies."""
        found = []
        for top in (self.home, self.folders, os.path.join(self.home, "tmp")):
            found += [n for n in os.listdir(top) if ".snd" in n or n.startswith("snd")]
        return found

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class SaveOpenDeleteQuitTest(unittest.TestCase):
    def test_a_new_user_saves_to_a_new_folder_opens_it_and_deletes_from_it(self):
        home = Home()
        self.addCleanup(home.remove)
        keepers = os.path.join(home.folders, "keepers")

        # First run: the newest two messages saved to "=keepers" from the pager.
        pane = home.start()
        self.addCleanup(pane.close)
        pane.wait_for(r"1   Jan 6  Cy Cole")
        self.assertNotIn("keepers", pane.screen())
        pane.keys("Enter")  # the keyboard starts on the Messages list: read the first
        pane.wait_for(r"Message 1/3  From Cy Cole")
        pane.keys("s")
        pane.wait_for(r"Save message to:")
        pane.type("=keepers")
        pane.keys("Enter")
        pane.wait_for(r"Command \('i' to return to index\)")
        pane.keys("i")
        pane.wait_for(r"Message 1 saved to folder /")  # the Linux path, cut at the edge
        pane.wait_for(r"D  1   Jan 6  Cy Cole")
        pane.keys("Enter")  # the next message is the current one now
        pane.wait_for(r"Message 2/3  From Bob Baker")
        pane.keys("s")
        pane.wait_for(r"Save message to:")
        pane.type("=keepers")
        pane.keys("Enter")
        pane.wait_for(r"Command \('i' to return to index\)")
        pane.keys("i")
        pane.wait_for(r"Message 2 appended to folder /")
        pane.wait_for(r"D  2   Jan 5  Bob Baker")

        # Quit: the saved messages are deleted, the one left stays in the incoming mailbox.
        pane.click_on("[ Quit ]", offset=2)
        pane.wait_for(r"Delete messages\?")
        pane.keys("Enter")  # Yes
        pane.wait_for(r"Move messages to Received fol")
        pane.keys("Enter")  # No
        pane.wait_for(r"WINORV-EXITED 0")
        pane.close()

        # The saved copies keep their own From_ lines, and other programs read them so.
        saved = home.read(keepers).decode()
        self.assertEqual(from_lines_by_python(keepers),
                         ["%s %s" % (m[0], m[3]) for m in (MESSAGES[2], MESSAGES[1])])
        self.assertEqual(re.findall(r"^Subject: (.*)$", saved, re.M),
                         ["Third of three", "Second of three"])
        self.assertEqual(saved.count("\nStatus: OR\n"), 2, saved)
        # The pager may have shown the last message after the second save.
        incoming = home.read(home.incoming)
        self.assertIn(incoming, [rewritten(MESSAGES[0], "Status: O"),
                                 rewritten(MESSAGES[0], "Status: OR")])
        self.assertEqual(from_lines_by_python(home.incoming), ["%s %s" % (MESSAGES[0][0],
                                                                          MESSAGES[0][3])])
        self.assertEqual(home.leftovers(), [])

        # Second run: the new folder is in the Folders list, after the four fixed lines.
        pane = home.start()
        self.addCleanup(pane.close)
        pane.wait_for(r"1   Jan 4  Ann Able")
        pane.wait_for(r"keepers")
        pane.keys("Tab", "End")  # to the Folders list, its last line
        pane.keys("Enter")
        # Leaving the incoming mailbox asks about its read message; Enter takes "No".
        pane.wait_for(r"Move messages to Received fol")
        pane.keys("Enter")
        pane.wait_for(r"1   Jan 6  Cy Cole\s+\(\d+\)\s+Third of three")
        pane.wait_for(r"2   Jan 5  Bob Baker\s+\(\d+\)\s+Second of three")
        pane.wait_gone(r"Ann Able")

        # The first message read and deleted with the pager's 'd'.
        pane.click_on("Cy Cole", times=2)
        pane.wait_for(r"Message 1/2  From Cy Cole")
        pane.keys("d")
        pane.wait_for(r"Message 2/2  From Bob Baker|Command \('i' to return to index\)")
        pane.keys("i")
        pane.wait_for(r"D  1   Jan 6  Cy Cole")

        pane.click_on("[ Quit ]", offset=2)
        pane.wait_for(r"Delete messages\?")
        pane.keys("Enter")  # Yes
        pane.wait_for(r"WINORV-EXITED 0")

        self.assertEqual(home.read(keepers), rewritten(MESSAGES[1], "Status: OR"))
        self.assertEqual(home.read(home.incoming), incoming)
        self.assertEqual(sorted(os.listdir(home.folders)), ["keepers"])
        self.assertEqual(home.leftovers(), [])


def main():
    global PROGRAM, BUILD_DIR
    PROGRAM, BUILD_DIR = tmux_pane.test_arguments("PATH-TO-WINORV", "BUILD-DIR")
    unittest.main()


if __name__ == "__main__":
    main()
