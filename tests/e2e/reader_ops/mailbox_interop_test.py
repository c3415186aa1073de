#!/usr/bin/env python3
"""The incoming mailbox as other Linux mail programs read it after Orv quit it: kept messages
rewritten in place, read ones moved to the received folder. Python's mailbox module and mutt
(in tmux, when installed) must count every message and see each one's own From_ line, and the
bodies that look like separators must read back as they were.

Usage: mailbox_interop_test.py PATH-TO-LEAVE-HELPER [unittest arguments]
"""

import mailbox
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402

HELPER = ""
COUNT = 40


def message(i):
    """Message i: read when odd. Its body has a line that other readers take for a separator
    unless it is quoted, and one quoted already."""
    status = "Status: RO\n" if i % 2 else ""
    return ("From sender%d@example.org Mon Jan  4 10:%02d:00 1999\n"
            "From: Sender %d <sender%d@example.org>\nSubject: message %d\n%s\n"
            "body of message %d\nFrom the start of a line\n>From a quoted line\nlast\n\n"
            % (i, i % 60, i, i, i, status, i))


def read_by_python(path):
    """(From_ line, subject, body) of each message, as Python's mailbox module reads it."""
    box = mailbox.mbox(path, create=False)
    try:
        return [(m.get_from(), m["Subject"], m.get_payload()) for m in box]
    finally:
        box.close()


def count_by_mutt(path, home):
    """The message count mutt shows for `path`, or None when mutt is not installed."""
    if shutil.which("mutt") is None:
        return None
    pane = tmux_pane.Pane(["mutt", "-n", "-F", "/dev/null", "-R", "-f", path],
                          env={"HOME": home, "TERM": "xterm"}, cwd=home)
    try:
        pane.wait_for(r"Msgs:\d+")
        return int(re.search(r"Msgs:(\d+)", pane.screen()).group(1))
    finally:
        pane.close()


class MailboxInteropTest(unittest.TestCase):
    def setUp(self):
        self.addCleanup(os.umask, os.umask(0o022))
        self.home = tempfile.mkdtemp(prefix="orv-mbox-interop-")
        self.addCleanup(shutil.rmtree, self.home, True)
        os.makedirs(os.path.join(self.home, "tmp"))
        os.makedirs(os.path.join(self.home, "Mail"))  # mutt asks to make it otherwise
        self.inbox = os.path.join(self.home, "inbox")
        self.received = os.path.join(self.home, "received")
        with open(self.inbox, "w") as f:
            f.write("".join(message(i) for i in range(1, COUNT + 1)))

    def run_helper(self, mode):
        done = subprocess.run([HELPER, self.home, self.inbox, mode], capture_output=True,
                              text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def expect_messages(self, path, numbers):
        read = read_by_python(path)
        self.assertEqual([r[0] for r in read],
                         ["sender%d@example.org Mon Jan  4 10:%02d:00 1999" % (i, i % 60)
                          for i in numbers])
        self.assertEqual([r[1] for r in read], ["message %d" % i for i in numbers])
        for (_, subject, body) in read:
            # The line that would split the message is quoted; the one quoted already stays.
            # (Python leaves out the empty line before the next From_ line.)
            self.assertEqual(body.rstrip("\n"), "body of %s\n>From the start of a line\n"
                             ">From a quoted line\nlast" % subject, subject)
        counted = count_by_mutt(path, self.home)
        if counted is not None:
            self.assertEqual(counted, len(numbers), "mutt's count of " + path)

    def test_kept_messages_stay_a_mailbox_others_read(self):
        os.chmod(self.inbox, 0o640)
        self.run_helper("quit-incoming")  # keeps every message; the new ones get Status: O
        with open(self.inbox) as f:
            self.assertTrue(f.read().startswith("From sender1@example.org "))
        self.expect_messages(self.inbox, range(1, COUNT + 1))
        self.assertEqual(os.stat(self.inbox).st_mode & 0o777, 0o640)  # rewritten in place
        # And Orv reads it back the same.
        self.assertIn("read=%d" % COUNT, self.run_helper("read-incoming"))

    def test_moved_messages_keep_their_own_from_lines(self):
        self.run_helper("move-incoming")
        self.expect_messages(self.inbox, range(2, COUNT + 1, 2))
        self.expect_messages(self.received, range(1, COUNT + 1, 2))
        self.assertEqual(os.stat(self.received).st_mode & 0o777, 0o600)


def main():
    global HELPER
    HELPER, = tmux_pane.test_arguments("PATH-TO-LEAVE-HELPER")
    unittest.main()


if __name__ == "__main__":
    main()
