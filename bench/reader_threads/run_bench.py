#!/usr/bin/env python3
"""Thread order on a large folder with conversations, the reader beside mutt in the same run.

  in-process: bench_threads reads the folder and sorts its index by thread (and, for scale, by
        date and by subject): the seconds of the sort itself.
  tmux at 80x24, the same folder in both programs, each opened in mailbox order first:
        orv: from the Enter that ends the sort choice (Message Threads) in the options editor,
             followed by 'i', to the index showing the tree;
        mutt: from "t" at its sort prompt (o) to the index "sorted by threads";
        and the open of each, to its first screen.

The folder is gen_mbox.py's (beside the project) with replies added by thread_folder.py: about
two messages in three answer one of the 300 before them, a few through a missing message, a few
with only a Re: subject.

Usage: bench/reader_threads/run_bench.py [--messages 100000] [BIN-DIR]
Folders are made once into $TMPDIR/orv-bench-threads. mutt is left out when not installed.
"""

import argparse
import os
import shutil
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
    plain = os.path.join(cache, "plain-%d" % size)
    path = os.path.join(cache, "threads-%d" % size)
    if not os.path.exists(path):
        if not os.path.exists(plain):
            gen = os.path.join(root, "..", "shared", "tools", "gen_mbox.py")
            with open(plain + ".tmp", "wb") as out:
                subprocess.run([sys.executable, gen, "--messages", str(size), "--seed", "7"],
                               stdout=out, check=True)
            os.rename(plain + ".tmp", plain)
        subprocess.run([sys.executable, os.path.join(here, "thread_folder.py"), plain,
                        path + ".tmp"], check=True)
        os.rename(path + ".tmp", path)
    return path


def wait_screen(pane, text, timeout=300):
    deadline = time.monotonic() + timeout
    while text not in pane.screen():
        if time.monotonic() > deadline:
            raise SystemExit("waited for %r; the screen is:\n%s" % (text, pane.screen()))
        time.sleep(POLL)


def orv(bin_dir, folder, scratch):
    home = os.path.join(scratch, "home")
    os.makedirs(os.path.join(home, "tmp"))
    os.makedirs(os.path.join(home, "folders"))
    package = os.path.join(scratch, "orv")
    os.makedirs(package)
    for f in ("orvrc.def", "orvrc.inf"):
        shutil.copy(os.path.join(bin_dir, "..", f), package)
    with open(os.path.join(home, "orv.rc"), "w") as rc:
        rc.write("maildir = ~/folders\ntmpdir = ~/tmp/\npager = builtin\nsortby = Mailbox\n")
    open(os.path.join(home, "mbox"), "w").close()
    env = {"HOME": home, "USER": "bench", "MAIL": os.path.join(home, "mbox"), "ORV": package,
           "ORV_PROFILE": os.path.join(scratch, "WINORV.INI"), "TEMP": os.path.join(home, "tmp"),
           "MAILCAPS": os.path.join(home, "mailcap"), "TERM": "screen", "LANG": "C.UTF-8"}
    start = time.monotonic()
    pane = tmux_pane.Pane([os.path.join(bin_dir, "winorv"), "-u", "bench", "-f", folder], env=env)
    try:
        wait_screen(pane, "  1   ")
        opened = time.monotonic() - start
        time.sleep(0.5)
        pane.keys("o")
        wait_screen(pane, "Options Editor")
        pane.keys("s")
        wait_screen(pane, "(SPACE for next")
        pane.keys("Space")  # Mailbox Order on to Message Threads
        wait_screen(pane, ": Message Threads ")
        start = time.monotonic()
        pane.keys("Enter", "i")
        wait_screen(pane, "─>")
        return opened, time.monotonic() - start
    finally:
        pane.close()


def mutt(folder, scratch):
    home = os.path.join(scratch, "mutt-home")
    os.makedirs(os.path.join(home, "Mail"))
    start = time.monotonic()
    pane = tmux_pane.Pane(["mutt", "-n", "-F", "/dev/null", "-e", "set sort=mailbox-order",
                           "-e", "set status_format='Msgs:%m sorted by %s'", "-R", "-f", folder],
                          env={"HOME": home, "TERM": "screen", "LANG": "C.UTF-8"})
    try:
        wait_screen(pane, "Msgs:")
        opened = time.monotonic() - start
        time.sleep(0.5)
        pane.keys("o")
        wait_screen(pane, "Sort ")
        start = time.monotonic()
        pane.keys("t")
        wait_screen(pane, "sorted by threads")
        return opened, time.monotonic() - start
    finally:
        pane.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--messages", type=int, default=100000)
    parser.add_argument("bin_dir", nargs="?", default=os.path.join(root, "build", "release", "bin"))
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin_dir)
    cache = os.path.join(os.environ.get("TMPDIR", "/tmp"), "orv-bench-threads")
    os.makedirs(cache, exist_ok=True)
    folder = folder_of(args.messages, cache)
    subprocess.run(["cat", folder], stdout=subprocess.DEVNULL, check=True)  # into the cache

    print("== in this process (bench_threads)")
    subprocess.run([os.path.join(bin_dir, "bench_threads"), folder, "5"], check=True)

    print("== in tmux at 80x24, %s" % folder)
    rows = []
    scratch = tempfile.mkdtemp(prefix="orv-bench-threads-")
    try:
        rows.append(("orv",) + orv(bin_dir, folder, os.path.join(scratch, "orv-run")))
        if shutil.which("mutt"):
            rows.append(("mutt",) + mutt(folder, os.path.join(scratch, "mutt-run")))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%-6s %16s %30s" % ("", "open, first screen", "key to the index by thread"))
    for name, opened, threaded in rows:
        print("%-6s %15.3fs %29.3fs" % (name, opened, threaded))
    print("(each includes tmux's own delivery and the %g s screen poll)" % POLL)


if __name__ == "__main__":
    main()
