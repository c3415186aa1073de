#!/usr/bin/env python3
"""tarvplay started as the reader starts it, unattended in the headless backend with a script:
the file dialog when no file is named, the silent end when the file cannot be opened, a
message that cannot be walked ending through the "Error Exit" box, never a crash, and an
incomplete message opening with a note.

Usage: tarvplay_headless_test.py PATH-TO-TARVPLAY [unittest arguments]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

TARVPLAY = ""


class TarvplayHeadlessTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="orv-tarvplay-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        os.mkdir(os.path.join(self.dir, "tmp"))
        with open(os.path.join(self.dir, "mailcap"), "w") as f:
            f.write("text/plain; cat %s\n")

    def run_tarvplay(self, args, script=None, cwd=None, env=None):
        env = dict(os.environ, ORV_DISPLAY="headless", MAILCAPS=os.path.join(self.dir, "mailcap"),
                   TEMP=os.path.join(self.dir, "tmp"), **(env or {}))
        env.pop("ORV_SCRIPT", None)
        if script is not None:
            path = os.path.join(self.dir, "run.orvscript")
            with open(path, "w") as f:
                f.write(script)
            env["ORV_SCRIPT"] = path
        return subprocess.run([TARVPLAY] + args, cwd=cwd or self.dir, env=env, timeout=60,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def test_a_file_that_cannot_be_opened_ends_silently(self):
        result = self.run_tarvplay(["missing.eml"])
        self.assertEqual((result.returncode, result.stdout, result.stderr), (1, "", ""))

    def test_without_a_file_name_the_file_dialog_asks(self):
        self.write("msg.eml", "Subject: x\n\nhello\n")
        result = self.run_tarvplay([], script="\n".join([
            "wait dialog FILEOPEN 5",
            'expect caption "File to process"',
            'set 100 "msg.eml"',
            "click 1",
            "wait dialog MMDISPLAYBOX 5",
            'expect line 404 0 "1.1 M [text/plain, 7bit, 0.1K]"',
            "click 100", ""]))
        self.assertEqual(result.returncode, 0, result.stderr)
        cancelled = self.run_tarvplay([], script="wait dialog FILEOPEN 5\nclick 2\n")
        self.assertEqual(cancelled.returncode, 1, cancelled.stderr)

    def test_a_message_that_cannot_be_walked_ends_through_error_exit(self):
        self.write("broken.eml", "Subject: x\nFrom: y\n")
        result = self.run_tarvplay(["broken.eml"], script="\n".join([
            "wait dialog MESSAGEBOX 5",
            'expect caption "Error Exit"',
            'expect text 100 "Could not find end of mail headers"',
            "click 1", ""]))
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertNotIn("script", result.stderr)
        self.assertEqual(os.listdir(os.path.join(self.dir, "tmp")), [])

    def test_an_incomplete_message_opens_with_a_note(self):
        self.write("cut.eml", "Content-Type: multipart/mixed; boundary=b\n\n"
                   "--b\n\nfirst\n--b\n\nsecond, then the message was cut\n")
        result = self.run_tarvplay(["cut.eml"], script="\n".join([
            "wait dialog TRACEBOX 5",
            'expect line 406 0 "This message is incomplete: a multipart body in it has no end."',
            'expect line 406 1 "The parts found before that are listed."',
            "click 2",
            "wait dialog MMDISPLAYBOX 5",
            "expect lines 404 2",
            'expect line 404 1 "1.2 M [text/plain, 7bit, 0.1K]"',
            "click 100", ""]))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("script", result.stderr)

    def test_file_as_offers_the_name_but_never_a_path_out_of_the_directory(self):
        os.makedirs(os.path.join(self.dir, "save", "here"))
        self.write("names.eml", "Content-Type: multipart/mixed; boundary=b\n\n"
                   "--b\nContent-Type: text/plain\n"
                   "Content-Disposition: attachment; filename=\"../../.bashrc\"\n\n"
                   "echo owned\n"
                   "--b\nContent-Type: application/pdf; name=\"a.pdf\"\n"
                   "Content-Disposition: attachment;\n filename*0*=UTF-8''%E2%82%AC-;\n"
                   " filename*1=\"invoice.pdf\"\nContent-Transfer-Encoding: base64\n\n"
                   "JVBERi0xLjQK\n--b--\n")
        with open(os.path.join(self.dir, "mailcap"), "a") as f:
            f.write("application/*; cat %s\n")
        here = os.path.join(self.dir, "save", "here")
        # Run from save/here: "../../.bashrc" taken as it stands would land in the test's own
        # directory.
        result = self.run_tarvplay([os.path.join(self.dir, "names.eml")], cwd=here, script="\n".join([
            "wait dialog MMDISPLAYBOX 5",
            'expect line 404 0 "1.1 M ../../.bashrc [text/plain, 7bit, 0.1K]"',
            'expect line 404 1 "1.2 M \u20ac-invoice.pdf [application/pdf, base64, 0.1K]"',
            "click 410",
            "wait dialog FILESAVE 5",
            'expect text 100 ".bashrc"',
            "click 1",
            "wait dialog MMDISPLAYBOX 5",
            "select 404 1",
            "click 410",
            "wait dialog FILESAVE 5",
            'expect text 100 "\u20ac-invoice.pdf"',
            "click 1",
            "wait dialog MMDISPLAYBOX 5",
            "click 100", ""]))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(here, ".bashrc")) as f:
            self.assertEqual(f.read(), "echo owned")  # the line break belongs to the delimiter
        with open(os.path.join(here, "\u20ac-invoice.pdf"), "rb") as f:
            self.assertEqual(f.read(), b"%PDF-1.4\n")
        self.assertFalse(os.path.exists(os.path.join(self.dir, ".bashrc")))
        self.assertEqual(sorted(os.listdir(here)), [".bashrc", "\u20ac-invoice.pdf"])

    MIXED = ("Content-Type: multipart/mixed; boundary=b\n\n"
             "--b\n\none\n--b\n\ntwo\n--b\n\nthree\n--b--\n")

    def wait_for_lines(self, path, count, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as f:
                    lines = f.read().splitlines()
                if len(lines) >= count:
                    return lines
            time.sleep(0.05)
        self.fail("%s never had %d lines" % (path, count))

    def test_a_data_file_stays_until_its_viewer_has_read_it(self):
        # A viewer that reads its file only after a while; the viewer is closed meanwhile.
        self.write("mixed.eml", self.MIXED)
        log = os.path.join(self.dir, "log")
        with open(os.path.join(self.dir, "mailcap"), "w") as f:
            f.write("text/plain; sleep 0.5 && (cat %%s && echo) >> %s 2>&1\n" % log)
        for button in ("408", "412"):  # Do All, then Do One
            with self.subTest(button=button):
                if os.path.exists(log):
                    os.remove(log)
                result = self.run_tarvplay(["mixed.eml"], script="\n".join([
                    "wait dialog MMDISPLAYBOX 5", "click " + button, "sleep 0.2", "quit", ""]))
                self.assertEqual(result.returncode, 0, result.stderr)
                # The part being played when the window closed is read whole; no other part
                # was started after it.
                self.assertEqual(self.wait_for_lines(log, 1), ["one"])
                time.sleep(0.8)
                with open(log) as f:
                    self.assertEqual(f.read(), "one\n")

    def test_a_viewer_that_cannot_run_is_named(self):
        self.write("mixed.eml", self.MIXED)
        with open(os.path.join(self.dir, "mailcap"), "w") as f:
            f.write("text/plain; command -v xdg-open >/dev/null 2>&1 && xdg-open %s || "
                    "orv-no-such-viewer %s\n")
        result = self.run_tarvplay(["mixed.eml"], script="\n".join([
            "wait dialog MMDISPLAYBOX 5",
            "click 412",
            "wait dialog TRACEBOX 5",
            'expect caption "Viewer command"',
            'expect line 406 0 "Cannot run \\"orv-no-such-viewer\\": it is not installed or not '
            'on the search path."',
            "click 2",
            "wait dialog MMDISPLAYBOX 5",
            "click 100", ""]), env={"PATH": "/usr/bin:/bin"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(os.path.join(self.dir, "tmp")), [])

    def test_the_decoded_copy_of_an_enclosed_message_is_removed_at_the_end(self):
        self.write("fwd.eml", "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
                   "Content-Type: message/rfc822\nContent-Transfer-Encoding: base64\n\n"
                   "U3ViamVjdDogaW5uZXIKCmlubmVyIHRleHQK\n--b--\n")  # "Subject: inner"...
        result = self.run_tarvplay(["fwd.eml"], script="\n".join([
            "wait dialog MMDISPLAYBOX 5",
            "expect lines 404 1",
            'expect line 404 0 "1.1 M [text/plain, 7bit, 0.1K]"',
            "click 100", ""]))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("script", result.stderr)
        self.assertEqual(os.listdir(os.path.join(self.dir, "tmp")), [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: tarvplay_headless_test.py PATH-TO-TARVPLAY")
    TARVPLAY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
