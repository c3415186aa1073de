#!/usr/bin/env python3
"""The showcase in the tty backend under tmux: what is typed reaches the right control, Enter
presses the default button, Esc cancels, and the screen shows each control's text.

Usage: showcase_tmux_test.py PATH-TO-SHOWCASE [unittest arguments]
Every wait is on the screen's contents, bounded in time.
"""

import os
import re
import shlex
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402

SHOWCASE = ""


class Pane(tmux_pane.Pane):
    """The showcase in a pane; it writes its final field values to a file in the pane's
    directory."""

    def __init__(self, columns=80, rows=24, env=None, cwd=None):
        result_dir = tempfile.mkdtemp(prefix="orv-showcase-result-")
        self.result_file = os.path.join(result_dir, "result.txt")
        super().__init__([SHOWCASE, self.result_file], columns, rows, env, cwd,
                         marker="SHOWCASE-EXITED")
        self.result_dir = result_dir

    def quit_and_read(self):
        """Quits with q from the main window and returns the values the showcase printed."""
        self.keys("q")
        self.wait_for(r"SHOWCASE-EXITED 0")
        return self.read_result()

    def read_result(self):
        with open(self.result_file) as f:
            return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)

    def close(self):
        super().close()
        shutil.rmtree(self.result_dir, ignore_errors=True)


MAIN_PROMPT = r"Command \(d, o, s, m, e, q\):"


class ShowcaseTest(unittest.TestCase):
    def pane(self, **kwargs):
        pane = Pane(**kwargs)
        self.addCleanup(pane.close)
        pane.wait_for(MAIN_PROMPT)
        return pane

    def open_dialog(self, pane):
        pane.keys("d")
        pane.wait_for(r"Person")

    def test_screen_shows_every_control_text(self):
        pane = self.pane(columns=80, rows=30)
        self.open_dialog(pane)
        screen = pane.wait_for(r"Ticks: \d+").string
        for text in ["Orv Showcase", "Person", "Name:", "Password:", "[ ] Subscribe",
                     "[ ] Maybe", "Kind", "(*) Plain", "( ) Rich", "( ) Both", "Plain text",
                     "/--\\", "alpha", "bravo", "one", "two", "[ Nested ]", "[ Ask ]", "<OK>",
                     "Cancel"]:
            self.assertIn(text, screen)
        # A sorted list: the lines were added out of order.
        self.assertLess(screen.index("alpha"), screen.index("bravo"))
        self.assertLess(screen.index("bravo"), screen.index("charlie"))

    def test_keys_reach_their_controls_and_enter_presses_the_default_button(self):
        pane = self.pane()
        # Typed ahead in one go: d opens the dialog, the rest goes into its first field.
        pane.type("dBob")
        pane.wait_for(r"Name: +Bob_")
        pane.keys("Tab")
        pane.type("secret-password-long")
        # Hidden input, cut at the field's limit of 14.
        pane.wait_for(r"Password: \*{14}_")
        self.assertNotIn("secret", pane.screen())
        pane.keys("M-s")
        pane.wait_for(r"\[X\] Subscribe")
        pane.keys("M-m")
        pane.wait_for(r"\[X\] Maybe")
        pane.keys("M-m")
        pane.wait_for(r"\[-\] Maybe")
        pane.keys("M-r")
        pane.wait_for(r"\(\*\) Rich")
        pane.wait_for(r"Rich text")
        self.assertIn("( ) Plain", pane.screen())
        # Both, then the sorted list; two lines down; Enter acts as a double click on the line.
        pane.keys("Tab", "Tab", "Down", "Down", "Enter")
        pane.wait_for(r"Name: +charlie_")
        # The label's mnemonic moves to its edit; Enter there presses the default button OK.
        pane.keys("M-p", "Enter")
        pane.wait_for(r"Dialog: OK  Name: charlie")
        values = pane.quit_and_read()
        self.assertEqual(values["result"], "OK")
        self.assertEqual(values["name"], "charlie")
        self.assertEqual(values["chosen"], "charlie")
        self.assertEqual(values["password"], "secret-passwor")
        self.assertEqual(values["subscribe"], "1")
        self.assertEqual(values["maybe"], "2")
        self.assertEqual(values["kind"], "rich")
        self.assertEqual(values["sorted"], "charlie")
        self.assertEqual(values["column"], "one")

    def test_esc_cancels_and_modal_boxes_nest_while_the_timer_runs(self):
        pane = self.pane()
        self.open_dialog(pane)
        pane.type("zed")
        pane.wait_for(r"Name: +zed_")
        pane.keys("M-a")
        pane.wait_for(r"Do you like the showcase\?")
        pane.wait_for(r"Yes.*No.*Cancel")
        pane.keys("M-n")
        pane.wait_gone(r"Do you like the showcase\?")
        # The button's mnemonic presses it.
        pane.keys("M-e")
        pane.wait_for(r"Nested dialog 1")
        pane.keys("M-d")
        pane.wait_for(r"Nested dialog 2")
        # The dialog's timer goes on under two nested modal dialogs.
        before = int(pane.wait_for(r"Ticks: (\d+)").group(1))
        pane.wait_for(r"Ticks: (?!%d\b)\d+" % before)
        pane.keys("Escape")
        pane.wait_gone(r"Nested dialog 2")
        pane.wait_for(r"Nested dialog 1")
        pane.keys("Escape")
        pane.wait_gone(r"Nested dialog 1")
        pane.keys("Escape")
        pane.wait_for(r"Dialog: Cancel  Name: zed")
        values = pane.quit_and_read()
        self.assertEqual(values["result"], "Cancel")
        self.assertEqual(values["ask"], "No")
        self.assertEqual(values["nested"], "Cancel")
        self.assertEqual(values["deepest"], "2")
        self.assertGreaterEqual(int(values["dialog_ticks"]), 1)

    def test_small_terminal_keeps_the_prompt_and_the_focus_in_view(self):
        pane = self.pane(columns=80, rows=24)
        # Caption, menu bar and 25 rows do not fit in 24: the prompt row wins over the title.
        screen = pane.screen()
        self.assertNotIn("Orv Showcase", screen)
        self.assertRegex(screen.splitlines()[-1] if screen.splitlines() else "", MAIN_PROMPT)
        pane.tmux("resize-window", "-t", "0", "-x", "80", "-y", "16")
        self.open_dialog(pane)
        screen = pane.wait_for(r"Name:").string
        self.assertNotIn("Cancel", screen)
        for _ in range(12):
            pane.keys("Tab")
        screen = pane.wait_for(r"Cancel").string
        self.assertNotIn("Person", screen)
        pane.keys("Escape")
        pane.wait_for(r"Dialog: Cancel")

    def test_resizing_redraws_for_the_new_size(self):
        pane = self.pane(columns=80, rows=24)
        pane.tmux("resize-window", "-t", "0", "-x", "100", "-y", "40")
        # The redraw may be caught half done: wait for a screen with the title and the prompt.
        screen = pane.wait_for(r"Orv Showcase[\s\S]*" + MAIN_PROMPT).string
        self.assertRegex(screen, MAIN_PROMPT)
        self.assertIn("About", screen)  # the menu bar
        pane.tmux("resize-window", "-t", "0", "-x", "60", "-y", "20")
        pane.wait_gone(r"Orv Showcase")
        pane.wait_for(r"Command \(d, o")

    def test_minimized_window_shows_its_icon_and_keeps_running(self):
        pane = self.pane()
        pane.keys("M-Space")
        pane.wait_for(r"Minimize")
        pane.keys("n")
        pane.wait_for(r"/--\\")
        screen = pane.wait_gone(MAIN_PROMPT)
        self.assertIn("Orv Showcase", screen)
        # Time passing is what is tested here: the timer must tick while the window is an icon.
        time.sleep(2.5)
        pane.keys("Enter")
        pane.wait_for(MAIN_PROMPT)
        pane.wait_for(r"Ticks while minimized: [1-9]")

    def test_mouse_opens_the_system_menu_and_restores_the_icon(self):
        pane = self.pane(columns=80, rows=30)
        pane.click_on("[-]")
        pane.wait_for(r"Minimize")
        pane.click_on("Minimize")
        pane.wait_for(r"/--\\")
        pane.wait_gone(MAIN_PROMPT)
        pane.click_on("/--\\", times=2)
        pane.wait_for(MAIN_PROMPT)

    def test_menu_bar_and_file_dialog(self):
        files = tempfile.mkdtemp(prefix="orv-files-")
        self.addCleanup(shutil.rmtree, files, True)
        for name in ["a.txt", "b.txt", "c.dat"]:
            open(os.path.join(files, name), "w").close()
        pane = self.pane(columns=80, rows=30, cwd=files)
        pane.keys("F10")
        pane.wait_for(r"File")
        pane.keys("Enter")
        pane.wait_for(r"Save As\.\.\.")
        pane.keys("Enter")
        screen = pane.wait_for(r"Open a file").string
        pane.wait_for(r"a\.txt")
        self.assertIn("b.txt", screen)
        self.assertNotIn("c.dat", screen)
        pane.type("b.txt")
        pane.keys("Enter")
        pane.wait_gone(r"Open a file")
        # File, Up to the last item, Exit.
        pane.keys("F10")
        pane.wait_for(r"File")
        pane.keys("Enter")
        pane.wait_for(r"Exit")
        pane.keys("Up", "Enter")
        pane.wait_for(r"SHOWCASE-EXITED 0")
        values = pane.read_result()
        self.assertTrue(values["file"].endswith("b.txt"), values["file"])

    def test_mouse_clicks_buttons_check_boxes_and_list_lines(self):
        pane = self.pane(columns=80, rows=30)
        self.open_dialog(pane)
        pane.click_on("[ ] Subscribe")
        pane.wait_for(r"\[X\] Subscribe")
        pane.click_on("( ) Both")
        pane.wait_for(r"\(\*\) Both")
        pane.wait_for(r"Both kinds")
        pane.click_on("delta", times=2)
        pane.wait_for(r"Name: +delta_")
        pane.click_on("echo")
        # A click on an edit gives it the keyboard.
        pane.click_on("Password: ", offset=12)
        pane.type("pw")
        pane.wait_for(r"Password: \*\*_")
        pane.click_on("[ Nested ]")
        pane.wait_for(r"Nested dialog 1")
        pane.click_on("[ Cancel ]")
        pane.wait_gone(r"Nested dialog 1")
        pane.click_on("<OK>")
        pane.wait_for(r"Dialog: OK  Name: delta")
        values = pane.quit_and_read()
        self.assertEqual(values["subscribe"], "1")
        self.assertEqual(values["kind"], "both")
        self.assertEqual(values["chosen"], "delta")
        self.assertEqual(values["sorted"], "echo")
        self.assertEqual(values["password"], "pw")
        self.assertEqual(values["nested"], "Cancel")

    def test_child_program_gets_the_terminal_and_gives_it_back(self):
        pane = self.pane(env={"SHOWCASE_CHILD": "read line; echo child got $line"})
        pane.keys("e")
        pane.wait_gone(MAIN_PROMPT)
        pane.type("hello")
        pane.keys("Enter")
        pane.wait_for(MAIN_PROMPT)
        pane.wait_for(r"Child: exit 0")
        values = pane.quit_and_read()
        self.assertEqual(values["child"], "exit 0")

    def test_another_window_program_as_child_takes_and_returns_the_terminal(self):
        inner_result = tempfile.mktemp(prefix="orv-inner-", suffix=".txt")
        self.addCleanup(lambda: os.path.exists(inner_result) and os.remove(inner_result))
        pane = self.pane(env={"SHOWCASE_CHILD": "%s %s" % (shlex.quote(SHOWCASE),
                                                            shlex.quote(inner_result))})
        pane.wait_for(r"Level: 1")
        pane.keys("e")
        # The inner showcase draws its own main window; its dialog takes the typing.
        pane.wait_for(r"Level: 2")
        pane.keys("d")
        pane.wait_for(r"Person")
        pane.type("inner")
        pane.wait_for(r"Name: +inner_")
        pane.keys("Enter")
        pane.wait_for(r"Dialog: OK  Name: inner")
        pane.keys("q")
        # Back in the outer one, redrawn whole.
        pane.wait_for(r"Child: exit 0")
        screen = pane.wait_for(MAIN_PROMPT).string
        self.assertIn("Level: 1", screen)
        self.assertIn("Dialog: none", screen)
        values = pane.quit_and_read()
        self.assertEqual(values["name"], "")
        with open(inner_result) as f:
            self.assertIn("name=inner\n", f.read())


def main():
    global SHOWCASE
    (SHOWCASE,) = tmux_pane.test_arguments("PATH-TO-SHOWCASE")
    unittest.main()


if __name__ == "__main__":
    main()
