#!/usr/bin/env python3
"""Keys as a person types them, in a real terminal: the reader (tty backend) and mutt side by
side in tmux at 80x24 on the same generated folders, with the folder size as a column so that a
cost that grows with the folder shows as a growing row.

  open: from the start of the program to its first index screen (beside `cat FOLDER`, the
        floor of reading the file once, from the page cache as the programs read it).
  burst: N 'j' sent in one write, then Enter; the time until the pager shows message N+1.
  one j: a single 'j' then Enter, waited for, the median of a few rounds; beside it the floor of
        such a measurement, `cat` echoing a typed line in a pane of its own.
  sort by subject: from the key that chooses the order to the sorted folder (the reader's
        options editor back at its "Command:" prompt; mutt's index with "sorted by subject" in its
        status line), once.
mutt runs with sort=mailbox-order, so that both walk the folder in its own order.

Usage: bench/reader_keys/run_bench.py [--sizes 10000,100000] [--keys 2000] [BIN-DIR]
Folders are generated once into $TMPDIR/orv-bench-keys (shared/tools/gen_mbox.py beside the
project). mutt is left out when it is not installed.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))
sys.path.insert(0, os.path.join(root, "tests", "support"))
import tmux_pane  # noqa: E402

POLL = 0.005


def folder_of(size, cache):
    path = os.path.join(cache, "folder-%d" % size)
    if not os.path.exists(path):
        gen = os.path.join(root, "..", "shared", "tools", "gen_mbox.py")
        with open(path + ".tmp", "wb") as out:
            subprocess.run([sys.executable, gen, "--messages", str(size), "--seed", "7"],
                           stdout=out, check=True)
        os.rename(path + ".tmp", path)
    return path


def wait_screen(pane, text, timeout=120):
    deadline = time.monotonic() + timeout
    while text not in pane.screen():
        if time.monotonic() > deadline:
            raise SystemExit("waited for %r; the screen is:\n%s" % (text, pane.screen()))
        time.sleep(POLL)


class Reader:
    name = "orv"

    def __init__(self, bin_dir, folder, scratch):
        home = os.path.join(scratch, "home")
        os.makedirs(os.path.join(home, "tmp"), exist_ok=True)
        os.makedirs(os.path.join(home, "folders"), exist_ok=True)
        package = os.path.join(scratch, "orv")
        os.makedirs(package, exist_ok=True)
        for f in ("orvrc.def", "orvrc.inf"):
            shutil.copy(os.path.join(bin_dir, "..", f), package)
        with open(os.path.join(home, "orv.rc"), "w") as rc:
            rc.write("maildir = ~/folders\ntmpdir = ~/tmp/\npager = builtin\nweed = ON\n")
        open(os.path.join(home, "mbox"), "w").close()
        env = {"HOME": home, "USER": "bench", "MAIL": os.path.join(home, "mbox"), "ORV": package,
               "ORV_PROFILE": os.path.join(scratch, "WINORV.INI"), "TEMP": os.path.join(home, "tmp"),
               "MAILCAPS": os.path.join(home, "mailcap"), "TERM": "screen", "LANG": "C.UTF-8",
               # MIME messages are shown as text, as mutt shows them, not offered to the viewer:
               # the question would stop a burst of keys at the first one.
               "NOTARVO": "1"}
        start = time.monotonic()
        self.pane = tmux_pane.Pane([os.path.join(bin_dir, "winorv"), "-u", "bench", "-f", folder],
                                   env=env)
        wait_screen(self.pane, "  1   ")
        self.open_seconds = time.monotonic() - start
        time.sleep(0.5)

    def shown(self, n, total):
        return "Message %d/%d" % (n, total)

    def back_to_index(self):
        self.pane.keys("i")
        wait_screen(self.pane, "Messages")

    def sort_by_subject(self):
        self.pane.keys("o")
        wait_screen(self.pane, "Options Editor")
        self.pane.keys("S")
        wait_screen(self.pane, "(SPACE for next")
        # From the default (Reverse Date Mail Sent) on to Reverse Message Subject, then turned.
        self.pane.keys("Space", "Space", "Space", "Space", "r")
        wait_screen(self.pane, ": Message Subject ")
        start = time.monotonic()
        self.pane.keys("Enter")
        wait_screen(self.pane, "Command:")
        took = time.monotonic() - start
        self.back_to_index()
        return took


class Mutt:
    name = "mutt"

    def __init__(self, folder, scratch):
        home = os.path.join(scratch, "mutt-home")
        os.makedirs(os.path.join(home, "Mail"), exist_ok=True)
        start = time.monotonic()
        self.pane = tmux_pane.Pane(["mutt", "-n", "-F", "/dev/null", "-e", "set sort=mailbox-order",
                                    "-e", "set status_format='Msgs:%m sorted by %s'",
                                    "-R", "-f", folder], env={"HOME": home, "TERM": "screen"})
        wait_screen(self.pane, "Msgs:")
        self.open_seconds = time.monotonic() - start
        time.sleep(0.5)

    def shown(self, n, total):
        return " %d/%d:" % (n, total)

    def back_to_index(self):
        self.pane.keys("i")
        wait_screen(self.pane, "Msgs:")

    def sort_by_subject(self):
        self.pane.keys("o")
        wait_screen(self.pane, "Sort ")
        start = time.monotonic()
        self.pane.keys("s")
        wait_screen(self.pane, "sorted by subject")
        return time.monotonic() - start


def burst(program, keys, total, at):
    start = time.monotonic()
    program.pane.type("j" * keys)
    program.pane.keys("Enter")
    wait_screen(program.pane, program.shown(at + keys, total))
    took = time.monotonic() - start
    program.back_to_index()
    return took


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sizes", default="10000,100000")
    parser.add_argument("--keys", type=int, default=2000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("bin_dir", nargs="?", default=os.path.join(root, "build", "release", "bin"))
    args = parser.parse_args()
    tmux_pane.require_tmux()
    cache = os.path.join(os.environ.get("TMPDIR", "/tmp"), "orv-bench-keys")
    os.makedirs(cache, exist_ok=True)
    sizes = [int(s) for s in args.sizes.split(",")]
    programs = ["orv"] + (["mutt"] if shutil.which("mutt") else [])
    print("%-6s %-22s %s" % ("", "work", "  ".join("%10d" % s for s in sizes)))
    rows = {}
    # The floor of a key waited for: `cat` in a pane echoing one typed character, timed the
    # same way (tmux's delivery and the screen poll), beside which "one j" is read.
    floor_pane = tmux_pane.Pane(["cat"], env={"TERM": "screen"})
    try:
        wait_screen(floor_pane, "")
        echoes = []
        for i in range(args.rounds * 3):
            mark = "k%d" % i
            start = time.monotonic()
            floor_pane.type(mark)
            floor_pane.keys("Enter")
            wait_screen(floor_pane, mark + "\n" + mark)  # typed, then written back by cat
            echoes.append(time.monotonic() - start)
    finally:
        floor_pane.close()
    floor = statistics.median(echoes)
    for size in sizes:
        folder = folder_of(size, cache)
        subprocess.run(["cat", folder], stdout=subprocess.DEVNULL, check=True)  # into the cache
        start = time.monotonic()
        subprocess.run(["cat", folder], stdout=subprocess.DEVNULL, check=True)
        rows.setdefault(("cat", "read the folder once"), []).append(time.monotonic() - start)
        for name in programs:
            scratch = tempfile.mkdtemp(prefix="orv-bench-keys-")
            try:
                program = (Reader(os.path.abspath(args.bin_dir), folder, scratch)
                           if name == "orv" else Mutt(folder, scratch))
                try:
                    bursts = [burst(program, args.keys, size, 1 + i * args.keys)
                              for i in range(min(args.rounds, (size - 1) // args.keys))]
                    singles = []
                    at = 1 + len(bursts) * args.keys
                    for _ in range(args.rounds):
                        singles.append(burst(program, 1, size, at))
                        at += 1
                    sorted_in = program.sort_by_subject()
                finally:
                    program.pane.close()
            finally:
                shutil.rmtree(scratch, ignore_errors=True)
            rows.setdefault((name, "open, first screen"), []).append(program.open_seconds)
            rows.setdefault((name, "%d j in one burst" % args.keys), []).append(
                statistics.median(bursts))
            rows.setdefault((name, "one j, waited for"), []).append(statistics.median(singles))
            rows.setdefault((name, "sort by subject"), []).append(sorted_in)
    for (name, work), figures in rows.items():
        print("%-6s %-22s %s" % (name, work, "  ".join("%9.4fs" % f for f in figures)))
    print("floor  a key echoed by cat    %9.4fs (any folder)" % floor)
    print("(median of %d rounds; each includes tmux's own delivery and the %g s screen poll)"
          % (args.rounds, POLL))


if __name__ == "__main__":
    main()
