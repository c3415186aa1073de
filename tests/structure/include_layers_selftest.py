"""The include checker on small trees: what it must refuse, and what it must let through."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_layers  # noqa: E402


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def include(*names):
    return "".join(f'#include "{name}"\n' for name in names)


class IncludeLayers(unittest.TestCase):
    def check(self, files, exceptions=()):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            return include_layers.check(root, list(exceptions))

    def test_refused_includes_are_named_by_file_and_line(self):
        rows = [
            # (including file, its text, expected start of the failure line)
            ("common/meter.cpp", "// x\n" + include("reader/core/folder_state.h"),
             'common/meter.cpp:2: includes "reader/core/folder_state.h": common may not '
             "include reader"),
            ("reader/core/startup.cpp", include("spooler/queue.h"),
             'reader/core/startup.cpp:1: includes "spooler/queue.h": reader/core may not '
             "include spooler"),
            ("reader/screen/screen.cpp", include("reader/core/folder_state.h"),
             "reader/screen/screen.cpp:1: includes \"reader/core/folder_state.h\": reader/screen "
             "may not include reader/core"),
            ("reader/core/dispatch.cpp", include("reader/frontend/folder_box.h"),
             "reader/core/dispatch.cpp:1: includes \"reader/frontend/folder_box.h\": "
             "reader/core may not include reader/frontend"),
            ("platform/fs/dos_fs.cpp", include("common/meter.h"),
             'platform/fs/dos_fs.cpp:1: includes "common/meter.h": platform may not include '
             "common"),
            ("apps/vantd/main.cpp", include("tests/support/test_support.h"),
             "apps/vantd/main.cpp:1: includes \"tests/support/test_support.h\": apps may not "
             "include tests"),
        ]
        targets = {
            "reader/core/folder_state.h": "",
            "spooler/queue.h": "",
            "reader/frontend/folder_box.h": "",
            "common/meter.h": "",
            "tests/support/test_support.h": "",
        }
        for path, text, expected in rows:
            with self.subTest(path=path):
                failures = self.check({**targets, path: text})
                self.assertEqual(len(failures), 1, failures)
                self.assertTrue(failures[0].startswith(expected), failures[0])

    def test_downward_and_own_layer_includes_pass(self):
        files = {
            "platform/fs/dos_path.h": "",
            "common/meter.h": include("platform/fs/dos_path.h"),
            "resources/embedded.h": "",
            "reader/screen/screen.h": "",
            "reader/config/options.h": include("reader/screen/screen.h"),
            "reader/core/paths.h": "",
            "reader/core/paths.cpp": include("reader/core/paths.h", "reader/config/options.h",
                                             "common/meter.h", "resources/embedded.h"),
            "reader/frontend/box.cpp": include("reader/core/paths.h", "reader/screen/screen.h"),
            "tests/reader/box_test.cpp": include("reader/frontend/box.cpp", "tests/x.h"),
            "tests/x.h": "",
            # Beside the including file, as the compiler finds a quoted name first.
            "apps/show/main.cpp": include("window.h"),
            "apps/show/window.h": include("platform/fs/dos_path.h"),
            # Neither in the tree nor generated here: left to the compiler.
            "mime/walk.cpp": include("generated/table.h"),
        }
        self.assertEqual(self.check(files), [])

    def test_a_cycle_between_units_names_every_include_in_it(self):
        files = {
            "platform/fs/dos_fs.h": "",
            "platform/fs/dos_fs.cpp": include("platform/fs/dos_fs.h", "platform/fs/dos_path.h"),
            "platform/fs/dos_path.h": "",
            "platform/fs/dos_path.cpp": "\n" + include("platform/fs/dos_path.h",
                                                       "platform/fs/dos_fs.h"),
            # Not in the cycle: it only includes one of them.
            "platform/fs/file.cpp": include("platform/fs/dos_fs.h"),
        }
        self.assertEqual(self.check(files), [
            "cycle between units {platform/fs/dos_fs, platform/fs/dos_path}:",
            "  platform/fs/dos_fs.cpp:2: platform/fs/dos_fs -> platform/fs/dos_path",
            "  platform/fs/dos_path.cpp:3: platform/fs/dos_path -> platform/fs/dos_fs",
        ])

    def test_a_longer_cycle_through_headers_is_found(self):
        files = {
            "platform/win/a.h": include("platform/win/b.h"),
            "platform/win/b.h": "",
            "platform/win/b.cpp": include("platform/win/c.h"),
            "platform/win/c.h": "",
            "platform/win/c.cpp": include("platform/win/a.h"),
        }
        failures = self.check(files)
        self.assertEqual(failures[0],
                         "cycle between units {platform/win/a, platform/win/b, platform/win/c}:")
        self.assertEqual(len(failures), 4, failures)

    def test_known_exceptions_let_their_edge_through_and_go_stale(self):
        files = {
            "reader/ops/save.h": "",
            "reader/core/leavembox.cpp": include("reader/ops/save.h"),
        }
        exception = ("reader/core/leavembox.cpp", "reader/ops/save.h")
        self.assertEqual(self.check(files, [exception]), [])
        gone = ("reader/core/leavembox.cpp", "reader/ops/sort.h")
        self.assertEqual(self.check(files, [exception, gone]), [
            "known exception reader/core/leavembox.cpp -> reader/ops/sort.h is no longer in the "
            "tree: remove it from KNOWN_EXCEPTIONS"])
        # An exception for one edge does not cover another from the same file.
        files["reader/ops/sort.h"] = ""
        files["reader/core/leavembox.cpp"] += include("reader/ops/sort.h")
        failures = self.check(files, [exception])
        self.assertEqual(len(failures), 1, failures)
        self.assertIn("reader/core/leavembox.cpp:2:", failures[0])

    def test_an_excepted_edge_leaves_the_cycle_check_too(self):
        files = {
            "reader/core/dispatch.h": "",
            "reader/core/dispatch.cpp": include("reader/core/pager.h"),
            "reader/core/pager.h": "",
            "reader/core/pager.cpp": include("reader/core/dispatch.h"),
        }
        self.assertEqual(len(self.check(files)), 3)
        self.assertEqual(self.check(files, [("reader/core/pager.cpp", "reader/core/dispatch.h")]),
                         [])


if __name__ == "__main__":
    unittest.main()
