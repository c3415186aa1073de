#!/usr/bin/env python3
"""winorv -h, vantd -h and pop3 -h as a newcomer types them: each prints its usage and ends at
once, in a scratch directory that stays empty, with a home and profile of the test's own.

Usage: usage_test.py BIN-DIR [unittest arguments]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BIN = ""


class UsageTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="orv-usage-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.cwd = os.path.join(self.dir, "cwd")
        os.mkdir(self.cwd)
        self.env = dict(os.environ, HOME=os.path.join(self.dir, "home"), USER="newbie",
                        ORV_PROFILE=os.path.join(self.dir, "WINORV.INI"), ORV_DISPLAY="headless",
                        TMPDIR=self.dir)
        self.env.pop("ORV_SCRIPT", None)

    def run_program(self, *words):
        return subprocess.run([os.path.join(BIN, words[0])] + list(words[1:]), cwd=self.cwd,
                              env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=20)

    def test_each_program_prints_its_usage_and_leaves_nothing_behind(self):
        rows = [
            # program, words, exit status, a line the usage must hold
            ("winorv", ["-h"], 1,
             "\t -ux\t\tUser 'x' - start as user 'x' of the profile, without the login box\n"),
            ("vantd", ["-h"], 0, "\t-h homedir\tthe home directory"),
            ("vantd", ["--help"], 0, "usage: vantd [-u user]"),
            ("pop3", ["-h"], 0, "usage: pop3 [-dfFOLDER pPASSWD] <loc_file> <host> [dbg]\n"),
        ]
        for program, words, status, line in rows:
            with self.subTest(program=program, words=words):
                done = self.run_program(program, *words)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertIn(line, done.stdout)
                self.assertEqual(os.listdir(self.cwd), [])
        self.assertFalse(os.path.exists(self.env["ORV_PROFILE"]))


def main():
    global BIN
    if len(sys.argv) < 2:
        sys.exit("usage: usage_test.py BIN-DIR [unittest arguments]")
    BIN = os.path.abspath(sys.argv[1])
    del sys.argv[1]
    unittest.main()


if __name__ == "__main__":
    main()
