#!/usr/bin/env python3
"""The demo as a newcomer starts it: scripts/demo-home makes the home from the project's own
sample mail with no outside corpus, the reader shows it in the tty backend under tmux, a MIME
message goes to the viewer, which is handed the file's Linux path, and closing the terminal
while the viewer runs ends the reader instead of leaving it spinning.

Usage: demo_tmux_test.py SOURCE-DIR BUILD-DIR [unittest arguments]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402

SOURCE = ""
BUILD = ""


def demo_home(directory, package=None):
    """Runs scripts/demo-home as the demo does, with no corpus beside the project."""
    env = dict(os.environ, ORV_DEMO_CORPUS=os.path.join(directory, "no-corpus-here"))
    return subprocess.run([os.path.join(SOURCE, "scripts", "demo-home"),
                           os.path.join(directory, "demo"), package or BUILD],
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def descendants(pid):
    """The processes below `pid`, from /proc."""
    found = []
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = [int(c) for c in f.read().split()]
    except OSError:
        return found
    for child in children:
        found.append(child)
        found += descendants(child)
    return found


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[1][0] != "Z"
    except OSError:
        return False


def command_of(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


class DemoTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="orv-demo-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_the_home_is_made_whole_or_not_at_all(self):
        made = demo_home(self.dir)
        self.assertEqual(made.returncode, 0, made.stderr)
        home = os.path.join(self.dir, "demo", "home")
        for name in ["mbox", "orv.rc", "mailcap", "folders/work", "folders/archive"]:
            self.assertTrue(os.path.getsize(os.path.join(home, name)) > 0, name)
        self.assertFalse(os.path.exists(os.path.join(home, "folders", "list-archive")))
        with open(os.path.join(home, "folders", "archive"), "rb") as f:
            self.assertTrue(f.read().startswith(b"\x01\x01\n"))
        # The same sample every time.
        again = os.path.join(self.dir, "again")
        os.mkdir(again)
        self.assertEqual(demo_home(again).returncode, 0)
        for name in ["mbox", "folders/work", "folders/archive"]:
            with open(os.path.join(home, name), "rb") as a, \
                    open(os.path.join(again, "demo", "home", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        # A step that fails (no package directory) leaves nothing behind.
        broken = os.path.join(self.dir, "broken")
        failed = demo_home(broken, package=os.path.join(self.dir, "no-package"))
        self.assertNotEqual(failed.returncode, 0)
        self.assertFalse(os.path.exists(os.path.join(broken, "demo")))

    def test_the_help_screens_are_found_and_fit_an_80_column_terminal(self):
        self.assertEqual(demo_home(self.dir).returncode, 0)
        demo = os.path.join(self.dir, "demo")
        home = os.path.join(demo, "home")
        pane = tmux_pane.Pane(
            [os.path.join(BUILD, "bin", "winorv"), "-u", "demo"], columns=80, rows=24, cwd=home,
            env={"HOME": home, "USER": "demo", "MAIL": os.path.join(home, "mbox"),
                 "ORV": os.path.join(demo, "orv"), "ORV_PROFILE": os.path.join(demo, "WINORV.INI"),
                 "MAILCAPS": os.path.join(home, "mailcap"), "TEMP": os.path.join(home, "tmp")},
            marker="READER-EXITED")
        self.addCleanup(pane.close)
        pane.wait_for(r"Re: Planning the summer party")
        pane.keys("?")
        pane.wait_for(r"Help for key:")
        pane.keys("?")
        pane.wait_for(r"ORV: the keys of the message index")
        pages = [pane.screen()]
        while "Press any key to return." not in pages[-1]:
            self.assertLess(len(pages), 5, pages[-1])
            pane.keys("Space")
            deadline = time.monotonic() + tmux_pane.WAIT_SECONDS
            while pane.screen() == pages[-1]:
                self.assertLess(time.monotonic(), deadline, "the next page did not come")
                time.sleep(0.05)
            time.sleep(0.1)  # the page drawn whole
            pages.append(pane.screen())
        text = "\n".join(pages)
        self.assertNotIn("Couldn't open file", text)
        self.assertNotIn("Not in this version yet", text)
        self.assertIn("reply to the sender of the current message", text)
        self.assertIn("(also the down / up arrows)", text)
        pane.keys("q")
        pane.wait_for(r"Re: Planning the summer party")

    def test_the_viewer_gets_a_linux_path_and_a_closed_terminal_ends_the_reader(self):
        self.assertEqual(demo_home(self.dir).returncode, 0)
        demo = os.path.join(self.dir, "demo")
        home = os.path.join(demo, "home")
        pane = tmux_pane.Pane(
            [os.path.join(BUILD, "bin", "winorv"), "-u", "demo"], columns=100, rows=30, cwd=home,
            env={"HOME": home, "USER": "demo", "MAIL": os.path.join(home, "mbox"),
                 "ORV": os.path.join(demo, "orv"), "ORV_PROFILE": os.path.join(demo, "WINORV.INI"),
                 "MAILCAPS": os.path.join(home, "mailcap"), "TEMP": os.path.join(home, "tmp"),
                 "PATH": os.path.join(BUILD, "bin")
                 + os.pathsep + os.environ.get("PATH", "")},
            marker="READER-EXITED")
        self.addCleanup(pane.close)
        pane.wait_for(r"Orv for Windows")
        pane.wait_for(r"Re: Planning the summer party")
        # The keyboard starts on the Messages list, sorted newest first; the picture is the
        # seventh message from the end.
        pane.keys("End")
        pane.keys(*["Up"] * 6)
        pane.wait_for(r"Cy Cole\s+\(\d+\)\s+A picture alone")
        pane.keys("Enter")
        pane.wait_for(r"Decode and display it as Multi-Media\?")
        pane.keys("Enter")  # Yes
        pane.wait_for(r"Multi-Media Mail Display")
        temp = os.path.join(home, "tmp", "tarvo.tmp")
        pane.wait_for(r"\|" + temp.replace(".", r"\.") + r"\s")

        shell = int(pane.tmux("display-message", "-p", "-t", "0", "#{pane_pid}"))
        programs = {pid: command_of(pid) for pid in descendants(shell)}
        readers = [pid for pid, command in programs.items() if "winorv" in command]
        viewers = [pid for pid, command in programs.items() if "tarvplay" in command]
        self.assertEqual(len(readers), 1, programs)
        self.assertEqual(len(viewers), 1, programs)
        self.assertIn(temp, programs[viewers[0]])

        pane.tmux("kill-server")  # the terminal goes away
        deadline = time.monotonic() + 10
        while (alive(readers[0]) or alive(viewers[0])) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertFalse(alive(viewers[0]), "the viewer outlived its terminal")
        self.assertFalse(alive(readers[0]), "the reader outlived its terminal")


def main():
    global SOURCE, BUILD
    SOURCE, BUILD = tmux_pane.test_arguments("SOURCE-DIR", "BUILD-DIR")
    unittest.main()


if __name__ == "__main__":
    main()
