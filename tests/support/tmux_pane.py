"""A program in a pane of a private tmux server, for the terminal tests.

Every wait is on the screen's contents, bounded in time. The server's socket lives in a scratch
directory of its own, so tests can run side by side and nothing is left behind.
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

WAIT_SECONDS = 10
_sessions = itertools.count()


def require_tmux():
    """Exits with 77 (skipped) when tmux is missing; under CI=true that is a failure."""
    if shutil.which("tmux") is None:
        if os.environ.get("CI") == "true":
            sys.exit("tmux is required in CI")
        print("SKIP: tmux is not installed")
        sys.exit(77)


def test_arguments(*names):
    """Takes the paths a test script is given before unittest's own arguments, made absolute:
    one for each of `names` (shown in the usage line when they are missing). Exits with 77
    (skipped) when tmux is missing, as require_tmux does."""
    count = len(names)
    if len(sys.argv) < 1 + count:
        sys.exit("usage: %s %s [unittest arguments]"
                 % (os.path.basename(sys.argv[0]), " ".join(names)))
    paths = [os.path.abspath(a) for a in sys.argv[1:1 + count]]
    del sys.argv[1:1 + count]
    require_tmux()
    return paths


class Pane:
    """One tmux server with one pane running `command` (a list of words) in the tty backend.

    When the program ends the pane shows "<marker> <exit status>" and stays open."""

    def __init__(self, command, columns=80, rows=24, env=None, cwd=None, marker="PROGRAM-EXITED"):
        self.dir = tempfile.mkdtemp(prefix="orv-tmux-%d-" % next(_sessions))
        self.socket = os.path.join(self.dir, "tmux.socket")
        # Temporary files of the program stay in the pane's directory, removed with it.
        settings = {"ORV_DISPLAY": "tty", "TMPDIR": self.dir}
        settings.update(env or {})
        assignments = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in settings.items())
        words = " ".join(shlex.quote(w) for w in command)
        shell = "cd %s && env %s %s; echo %s $?; sleep 600" % (
            shlex.quote(cwd or self.dir), assignments, words, marker)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(columns), "-y", str(rows),
                  "sh", "-c", shell)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    def keys(self, *names):
        for name in names:
            self.tmux("send-keys", "-t", "0", name)

    def type(self, text):
        self.tmux("send-keys", "-t", "0", "-l", text)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "0")

    def wait_for(self, pattern, timeout=WAIT_SECONDS):
        """Waits until the screen matches the regular expression; returns the match."""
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

    def click_on(self, text, times=1, offset=0):
        """Left-clicks the cell `offset` into text where the screen first shows it, in the mouse
        encoding of the pane's terminal description (ESC [ M button column row, each plus 32)."""
        for row, line in enumerate(self.screen().splitlines()):
            column = line.find(text)
            if column >= 0:
                break
        else:
            raise AssertionError("%r is not on the screen:\n%s" % (text, self.screen()))
        where = chr(32 + column + offset + 1) + chr(32 + row + 1)
        # Press and release, as one write so that a double click is not torn apart by a busy
        # machine.
        self.type(("\x1b[M " + where + "\x1b[M#" + where) * times)

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)
