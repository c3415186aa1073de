#!/usr/bin/env python3
"""winorv in the tty backend under tmux at 80x24, its folder sorted by thread: the Messages
list draws each conversation's tree before the subjects (box drawing in a UTF-8 locale, ASCII
in the C locale), 'v' and 'V' collapse and expand threads, ^N, ^P and P move by thread and to
the parent, D marks a whole thread deleted and S saves it to a folder.

Usage: threads_tmux_test.py PATH-TO-WINORV BUILD-DIR [unittest arguments]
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


def message(name, day, headers, subject):
    return ("From %s@example.org Wed Jan  %d 10:00:00 1999\n"
            "From: %s <%s@example.org>\nTo: joe@example.com\nSubject: %s\n"
            "Date: Wed, %d Jan 1999 10:00:00 +0000\nMessage-ID: <%s@example.org>\n%s\n"
            "Body of %s.\n\n" % (name, day, name.title(), name, subject, day, name, headers, name))


def refs(*names):
    return "References: %s\n" % " ".join("<%s@example.org>" % n for n in names)


PICNIC = "Plans for the picnic"
# Ann's thread: Bob and Dan answer her, Cat answers Bob, Hal answers Dan through a missing
# message; Eve's thread has Fay's reply without References (In-Reply-To only); Gus is alone;
# Ida's reply carries no ids and joins Eve's by its subject.
MAILBOX = (message("ann", 1, "", PICNIC)
           + message("bob", 2, refs("ann"), "Re: " + PICNIC)
           + message("cat", 3, refs("ann", "bob"), "Re: " + PICNIC)
           + message("dan", 4, refs("ann"), "Re: " + PICNIC)
           + message("eve", 5, "", "Quarterly report")
           + message("fay", 6, "In-Reply-To: <eve@example.org>\n", "Re: Quarterly report")
           + message("gus", 7, "", "Lonely message")
           + message("hal", 8, refs("ann", "dan", "gone"), "Re: " + PICNIC)
           + message("ida", 9, "", "RE: quarterly report"))

# The Messages list in thread order, newest thread first (Ann's ends with Hal on the 8th, Eve's
# with Ida on the 9th): name, then what stands before the subject.
UTF8_TREE = [("Eve", ""), ("Fay", "├─>"), ("Ida", "└─>"), ("Ann", ""), ("Bob", "├─>"),
             ("Cat", "│ └─>"), ("Dan", "└─>"), ("Hal", "  └─>"), ("Gus", "")]
ASCII_TREE = [(n, p.replace("├─>", "|->").replace("└─>", "`->").replace("│", "|"))
              for n, p in UTF8_TREE]


class Home:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="orv-threads-tmux-")
        self.home = os.path.join(self.dir, "home")
        self.folders = os.path.join(self.home, "folders")
        self.orv = os.path.join(self.dir, "orv")
        for d in (self.folders, os.path.join(self.home, "tmp"), self.orv):
            os.makedirs(d)
        for name in ("orvrc.def", "orvrc.inf"):
            shutil.copyfile(os.path.join(BUILD_DIR, name), os.path.join(self.orv, name))
        self.incoming = os.path.join(self.home, "mbox")
        with open(self.incoming, "w", encoding="utf-8") as f:
            f.write(MAILBOX)
        with open(os.path.join(self.home, "orv.rc"), "w") as f:
            f.write("maildir = ~/folders\ntmpdir = ~/tmp/\npager = builtin\nuserlevel = 1\n"
                    "sortby = Reverse-Threads\n")

    def start(self, lang):
        env = {"HOME": self.home, "USER": "joe", "MAIL": self.incoming, "ORV": self.orv,
               "NOTARVO": "1", "LANG": lang, "LC_ALL": lang,
               "ORV_PROFILE": os.path.join(self.dir, "WINORV.INI")}
        return tmux_pane.Pane([PROGRAM, "-u", "joe"], columns=80, rows=24, cwd=self.home,
                              env=env, marker="WINORV-EXITED")

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def message_lines(screen):
    """(number, status letter, sender, subject column) of each line of the Messages list. The
    subject column starts 7 columns after the "(lines)" count's parenthesis, where the padding
    after the count lines subjects up."""
    out = []
    for line in screen.splitlines():
        m = re.match(r"\|\|\s{2}.(.).\s?(\d+)\s+\w{3} \d+\s+(\w+)\s+(\()\d+\)", line)
        if m:
            subject = line[m.start(4) + 7:].rstrip().rstrip("|").rstrip()
            out.append((int(m.group(2)), m.group(1), m.group(3), subject))
    return out


class ThreadsTmuxTest(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)

    def start(self, lang="C.UTF-8"):
        pane = self.home.start(lang)
        self.addCleanup(pane.close)
        pane.wait_for(re.escape("Lonely message"))
        return pane

    def assert_tree(self, pane, tree):
        """Each line's sender and the tree before its subject, and nothing more of a tree."""
        shown = []
        for _, _, sender, subject in message_lines(pane.screen()):
            bare = subject.lstrip("├└│─>|`- ")
            shown.append((sender, subject[:len(subject) - len(bare)].rstrip(" ") if bare else subject))
        want = [(sender, prefix) for sender, prefix in tree]
        self.assertEqual(shown, want, pane.screen())

    def current(self, pane):
        """The sender on the highlighted line of the Messages list."""
        for line in pane.tmux("capture-pane", "-p", "-e", "-t", "0").splitlines():
            if "\x1b[1;7m" in line or "\x1b[7m" in line:
                m = re.search(r"\d+\s+\w{3} \d+\s+(\w+)", re.sub(r"\x1b\[[0-9;]*m", "", line))
                if m:
                    return m.group(1)
        return None

    def press(self, pane, key, expected_current):
        pane.keys(key)
        deadline = time.monotonic() + tmux_pane.WAIT_SECONDS
        while self.current(pane) != expected_current:
            if time.monotonic() > deadline:
                self.fail("%s should reach %s; at %s:\n%s"
                          % (key, expected_current, self.current(pane), pane.screen()))
            time.sleep(0.05)

    def test_the_tree_in_a_utf8_terminal_and_collapsing(self):
        pane = self.start()
        self.assert_tree(pane, UTF8_TREE)

        # 'v' folds the current thread into its first line with the count of replies it
        # hides; the numbers of the lines after it stay those of the index.
        self.press(pane, "=", "Eve")
        pane.keys("v")
        pane.wait_for(re.escape("[+2] Quarterly report"))
        lines = message_lines(pane.screen())
        self.assertEqual([(n, s) for n, _, s, _ in lines],
                         [(1, "Eve"), (4, "Ann"), (5, "Bob"), (6, "Cat"), (7, "Dan"), (8, "Hal"),
                          (9, "Gus")])
        self.press(pane, "j", "Ann")  # moving down passes over the hidden replies
        self.press(pane, "k", "Eve")
        pane.keys("v")
        pane.wait_gone(re.escape("[+2]"))
        self.assert_tree(pane, UTF8_TREE)

        # 'V' folds every thread of more than one message, and a second 'V' opens them all.
        pane.keys("V")
        pane.wait_for(re.escape("[+4] " + PICNIC))
        self.assertEqual([s for _, _, s, _ in message_lines(pane.screen())], ["Eve", "Ann", "Gus"])
        pane.keys("V")
        pane.wait_gone(re.escape("[+4]"))
        self.assert_tree(pane, UTF8_TREE)

        # Moving by thread and to the parent; Hal's parent is Dan (the message between them
        # is missing), Dan's is Ann.
        self.press(pane, "C-n", "Ann")
        self.press(pane, "C-n", "Gus")
        pane.keys("C-n")
        pane.wait_for(re.escape("No more threads below."))
        self.press(pane, "C-p", "Ann")
        self.press(pane, "C-p", "Eve")
        pane.keys("C-p")
        pane.wait_for(re.escape("No more threads above."))
        self.press(pane, "*", "Gus")
        self.press(pane, "K", "Hal")
        self.press(pane, "P", "Dan")
        self.press(pane, "P", "Ann")
        pane.keys("P")
        pane.wait_for(re.escape("This message starts its thread."))

        # D marks the whole thread deleted wherever in it the cursor is.
        self.press(pane, "j", "Bob")
        pane.keys("D")
        pane.wait_for(re.escape("5 messages marked for deletion."))
        deleted = [s for _, flag, s, _ in message_lines(pane.screen()) if flag == "D"]
        self.assertEqual(deleted, ["Ann", "Bob", "Cat", "Dan", "Hal"])

        # S saves Eve's thread (and only it) to a new folder.
        self.press(pane, "=", "Eve")
        pane.keys("S")
        pane.wait_for(re.escape("Save messages to:"))
        pane.type("=quarter")
        pane.keys("Enter")
        pane.wait_for(re.escape("Messages saved."))
        with open(os.path.join(self.home.folders, "quarter"), encoding="utf-8") as f:
            saved = f.read()
        self.assertEqual(re.findall(r"^From: (\w+)", saved, re.M), ["Eve", "Fay", "Ida"])
        pane.keys("X")
        pane.wait_for(r"WINORV-EXITED 0")

    def test_ascii_tree_and_thread_keys_elsewhere(self):
        pane = self.start("C")
        self.assert_tree(pane, ASCII_TREE)
        # In another order the tree goes and the thread keys say why they do nothing.
        pane.keys("o")
        pane.wait_for(re.escape("S)orting criteria    : Reverse Message Threads"))
        pane.keys("s", "Space", "Enter")
        pane.wait_for(re.escape("S)orting criteria    : Reverse Date Mail Sent"))
        pane.keys("i")
        pane.wait_for(r"\|\|\s+N\s+1\s+Jan 9\s+Ida")
        self.assertEqual([s for _, _, s, _ in message_lines(pane.screen())],
                         ["Ida", "Hal", "Gus", "Fay", "Eve", "Dan", "Cat", "Bob", "Ann"])
        self.assertFalse(any(s.startswith(("|->", "`->")) for _, _, _, s in
                             message_lines(pane.screen())))
        pane.keys("v")
        pane.wait_for(re.escape("Not sorted by thread."))
        # The key help knows the thread keys.
        pane.keys("?")
        pane.wait_for(re.escape("Help for key:"))
        pane.keys("v")
        pane.wait_for(re.escape("v = Collapse the current thread to its first message"))
        pane.keys("C-n")
        pane.wait_for(re.escape("^N = Go to the first message of the next thread"))


def main():
    global PROGRAM, BUILD_DIR
    PROGRAM, BUILD_DIR = tmux_pane.test_arguments("PROGRAM", "BUILD-DIR")
    unittest.main()


if __name__ == "__main__":
    main()
