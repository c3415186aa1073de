#!/usr/bin/env python3
"""tarvrec unattended in the headless backend, driven by scripts as the reader's user would
drive it: every body it writes is read back by an independent reader (Python's email package),
which must find each file byte for byte with the type chosen for it; compose and edit commands
make and change files whose copies are gone when the program ends; Cancel writes nothing.

Usage: tarvrec_headless_test.py PATH-TO-TARVREC [unittest arguments]
"""

import email
import email.policy
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

TARVREC = ""
MAILCAP = """\
text/plain; cat %s; compose=sh -c 'echo composed > "$0"' %s; \
edit=sh -c 'echo edited >> "$0"' %s
text/html; w3m %s; file-extension=html
image/gif; xv %s; file-extension=gif
application/octet-stream; hexdump %s
"""
TYPES = sorted(line.split(";")[0] for line in MAILCAP.replace("\\\n", "").splitlines())


class TarvrecHeadlessTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="orv-tarvrec-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)
        with open(os.path.join(self.dir, "mailcap"), "w") as f:
            f.write(MAILCAP)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def run_tarvrec(self, args, script):
        env = dict(os.environ, HOME=self.dir, ORV_DISPLAY="headless",
                   MAILCAPS=self.path("mailcap"), TEMP=self.tmp,
                   ORV_SCRIPT=self.path("run.orvscript"))
        env.pop("ORV_TEXT_CRLF", None)
        with open(self.path("run.orvscript"), "w") as f:
            f.write("\n".join(["wait dialog ENCODEBOX 5"] + script) + "\n")
        return subprocess.run([TARVREC] + args, cwd=self.dir, env=env, timeout=60,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)

    @staticmethod
    def open_steps(content_type, path):
        return [f"select 153 {TYPES.index(content_type)}", "click 309",
                "wait dialog FILEOPEN 5", f'set 100 "{path}"', "click 1",
                "wait dialog ENCODEBOX 5"]

    def compose(self, files, subtype_button=None):
        """Attaches (type, bytes) files with Open, presses Ok; the parsed message and the files."""
        script, paths = [], []
        for n, (content_type, data) in enumerate(files):
            paths.append(self.write(f"file{n}", data))
            script += self.open_steps(content_type, paths[-1])
        if subtype_button:
            script.append(f"click {subtype_button}")
        script.append("click 100")
        result = self.run_tarvrec(["body.txt"], script)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(self.tmp), [])
        with open(self.path("body.txt"), "rb") as f:
            raw = f.read()
        # The body is the end of a header block: the reader puts its own header lines first.
        return email.message_from_bytes(b"Subject: t\n" + raw, policy=email.policy.compat32), raw

    def assert_part(self, part, content_type, data):
        self.assertEqual(part.get_content_type(), content_type)
        self.assertEqual(part.get_payload(decode=True), data)

    def test_one_text_part(self):
        msg, raw = self.compose([("text/plain", b"Hello,\nthis is the text.\n")])
        self.assertEqual(raw, b"MIME-Version: 1.0\nContent-Type: text/plain\n"
                              b"Content-Transfer-Encoding: 7bit\n"
                              b'Content-Disposition: inline; filename="file0"\n'
                              b"\nHello,\nthis is the text.\n")
        self.assert_part(msg, "text/plain", b"Hello,\nthis is the text.\n")

    def test_one_image(self):
        gif = b"GIF89a" + bytes(random.Random(1).randrange(256) for _ in range(5000))
        msg, raw = self.compose([("image/gif", gif)])
        self.assertEqual(msg["Content-Transfer-Encoding"], "base64")
        self.assertTrue(all(len(line) <= 72 for line in raw.split(b"\n")))
        self.assert_part(msg, "image/gif", gif)

    def test_three_parts_in_each_subtype(self):
        files = [("text/plain", b"plain text\n"), ("text/html", b"<p>no line end</p>"),
                 ("image/gif", b"GIF89a\x00\x01\x02")]
        for button, subtype in ((407, "mixed"), (409, "parallel"), (415, "alternative")):
            with self.subTest(subtype):
                msg, _ = self.compose(files, button)
                self.assertTrue(msg.is_multipart())
                self.assertEqual(msg.get_content_type(), "multipart/" + subtype)
                self.assertEqual(msg.defects, [])
                parts = msg.get_payload()
                self.assertEqual(len(parts), 3)
                for part, (content_type, data) in zip(parts, files):
                    self.assert_part(part, content_type, data)
                    self.assertEqual(part["MIME-Version"], "1.0")

    def test_utf8_text_and_random_binary(self):
        text = "Grüße aus München, ½ € 日本\n".encode()
        binary = bytes(random.Random(2).randrange(256) for _ in range(70000))
        for files in ([("text/plain", text)],
                      [("text/plain", text), ("application/octet-stream", binary)]):
            with self.subTest(len(files)):
                msg, _ = self.compose(files)
                parts = msg.get_payload() if msg.is_multipart() else [msg]
                self.assertEqual(parts[0]["Content-Transfer-Encoding"], "8bit")
                if msg.is_multipart():
                    self.assertEqual(msg["Content-Transfer-Encoding"], "8bit")
                for part, (content_type, data) in zip(parts, files):
                    self.assert_part(part, content_type, data)

    def test_a_text_holding_a_composed_message_and_boundary_like_lines(self):
        # A message composed a moment ago, forwarded as the text of a new one in the same second.
        first, _ = self.compose([("text/plain", b"one\n"), ("text/plain", b"two\n")])
        with open(self.path("body.txt"), "rb") as f:
            forwarded = f.read()
        now = int(time.time())
        lines = b"".join(b"--BoundaryMarker%d%s\n" % (t, s)
                         for t in range(now - 1, now + 3) for s in (b"", b"--", b"_"))
        files = [("text/plain", forwarded + lines), ("text/plain", b"after\n")]
        msg, _ = self.compose(files)
        self.assertEqual(msg.defects, [])
        parts = msg.get_payload()
        self.assertEqual(len(parts), 2)
        for part, (content_type, data) in zip(parts, files):
            self.assert_part(part, content_type, data)
        self.assertNotEqual(msg.get_boundary(), first.get_boundary())

    def test_a_long_line_goes_in_base64(self):
        text = b"x" * 2000 + b"\nshort\n"
        msg, _ = self.compose([("text/plain", text), ("text/plain", b"b\n")])
        part = msg.get_payload()[0]
        self.assertEqual(part["Content-Transfer-Encoding"], "base64")
        self.assert_part(part, "text/plain", text)

    def test_composed_and_edited_files_go_out_and_their_copies_are_removed(self):
        keep = self.write("mine.txt", b"mine\n")
        # While a command runs the box is disabled; the script waits out the short command.
        script = [f"select 153 {TYPES.index('text/plain')}", "click 310",  # Compose
                  "sleep 3", "expect lines 150 1"]
        script += self.open_steps("text/plain", keep)
        script += ["select 150 1", "click 321", "sleep 3", "click 100"]  # Edit, Ok
        result = self.run_tarvrec(["body.txt"], script)
        self.assertEqual(result.returncode, 0, result.stderr)
        msg = email.message_from_bytes(b"Subject: t\n" + open(self.path("body.txt"), "rb").read())
        self.assertEqual([p.get_payload(decode=True) for p in msg.get_payload()],
                         [b"composed\n", b"mine\nedited\n"])
        self.assertEqual(open(keep, "rb").read(), b"mine\n")
        self.assertEqual(os.listdir(self.tmp), [])

    def test_cancel_writes_nothing(self):
        self.write("body.txt", b"the user's text\n")
        script = [f"select 153 {TYPES.index('text/plain')}", "click 310", "sleep 3", "click 2"]
        result = self.run_tarvrec(["body.txt"], script)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(open(self.path("body.txt"), "rb").read(), b"the user's text\n")
        self.assertEqual(os.listdir(self.tmp), [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: tarvrec_headless_test.py PATH-TO-TARVREC")
    TARVREC = os.path.abspath(sys.argv.pop(1))
    unittest.main()
