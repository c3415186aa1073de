#!/usr/bin/env python3
"""Every command of the reader, pressed in the tty backend under tmux at 80x24 and at 120x40:
each one-key command of the index and of the pager, each quick button of the folder box and
each line of its Commands list. After each, the command's own screen or prompt must show
within a bound, the reader must not spin while it waits there (its processor time, read from
/proc, stays small), and Esc must bring the index (the folder box) back.

The keys and the Commands list's lines are those of the command tables in the sources (the
index's and the pager's): a key or a list line without a row here fails the test.

Usage: command_table_tmux_test.py WINORV SOURCE-DIR BUILD-DIR [unittest arguments]
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tmux_pane  # noqa: E402

WINORV = SOURCE = BUILD = ""
SIZES = [(80, 24), (120, 40)]
SHOW_SECONDS = 5       # the command's screen must show within this
IDLE_SECONDS = 0.3     # while it waits there, the reader may use at most
IDLE_CPU_SECONDS = 0.12  # this much processor time
WORKERS = 6

# What shows when the folder box is back in front: its caption on the top line and no other
# window's system-menu box on the screen.
BOX = "BOX"
PAGER = r"(Message|\[deleted\]) \d+/32  From"
EXITED = r"READER-EXITED \d+"
# Leaving asks first when messages were marked.
EXIT_ASKS = EXITED + r"|Abandon changes? to mailbox\?"
QUIT_QUESTIONS = EXITED + r"|Delete messages\?|Move messages to Received|Keep unread in inbox"

NOT_THREADED = r"Not sorted by thread\."

# The index: (key as the command table writes it, what the command shows). Keys are pressed in
# the Messages list, as a user of the folder box types them.
INDEX = {
    "ctrl('D')": r"Delete messages that match pattern",
    "'d'": BOX, "'^'": BOX, "'u'": BOX, "'t'": BOX,
    "'\\n'": PAGER, "'\\r'": PAGER, "' '": PAGER, "'h'": PAGER, "'n'": PAGER,
    "ctrl('L')": BOX,
    "ctrl('Q')": EXIT_ASKS, "'x'": EXIT_ASKS, "'X'": EXITED,
    "'q'": QUIT_QUESTIONS, "'Q'": QUIT_QUESTIONS,
    "ctrl('T')": r"Tag messages that match pattern",
    "ctrl('U')": r"Undelete messages that match pattern",
    "'j'": BOX, "'k'": BOX, "'J'": BOX, "'K'": BOX, "'='": BOX, "'*'": BOX,
    "'+'": r"Already on last page\.", "'-'": r"Already on first page\.",
    "'/'": r"Match pattern:",
    "'!'": r"Shell command:",
    "'|'": r"do_pipe: Not available",
    "'#'": r"Please Press any key to return\.",
    "'@'": r"Press any key to return\.",
    "'$'": r"Resynchronize folder",
    "'%'": r"@example\.org",
    "'<'": r"Calendar function disabled",
    "'e'": r"Folder editing isn't configured",
    "'s'": r"Save message to:", "'>'": r"Save message to:", "'C'": r"Copy message to:",
    "'?'": r"Help for key:",
    "'a'": r"Alias commands",
    "'b'": r"Send the message to:",
    "'c'": r"Change to which folder:",
    "'f'": r"Enter details", "'g'": r"Enter details", "'m'": r"Enter details",
    "'r'": r"Enter details",
    "'l'": r"Enter criteria or '\?' for help:",
    "'o'": r"ORV Options Editor",
    "'p'": BOX,
    "'z'": r"POP Server Setup", "'Z'": r"POP Server Setup",
    "escape_key": BOX,
    # The thread keys refuse in any other order than by thread (the folder here is not).
    "ctrl('N')": NOT_THREADED, "ctrl('P')": NOT_THREADED, "'P'": NOT_THREADED,
    "'v'": NOT_THREADED, "'V'": NOT_THREADED, "'D'": NOT_THREADED, "'S'": NOT_THREADED,
}
# The digits are one row of the table, a range of keys.
INDEX.update({"'%d'" % d: r"Set current message to" for d in range(1, 10)})
# Not keys a person can press: no key at all, and the end of input.
NOT_KEYS = {"0", "-1"}

# The pager: pressed with the first message shown.
PAGER_KEYS = {
    "'\\n'": PAGER, "'\\r'": PAGER, "' '": PAGER + "|" + BOX,
    "'j'": PAGER, "'n'": PAGER, "'J'": PAGER, "'k'": BOX, "'K'": BOX,
    "escape_key": BOX,
    "'!'": r"Shell command:",
    "'%'": r"@example\.org",
    "'<'": r"Can't scan for calendar entries",
    "'s'": r"Save message to:", "'>'": r"Save message to:", "'C'": r"Copy message to:",
    "'?'": r"Help for key:",
    "'b'": r"Send the message to:",
    "'d'": PAGER, "'u'": PAGER, "'t'": r"Message tagged\.",
    "'f'": r"Enter details", "'g'": r"Enter details", "'m'": r"Enter details",
    "'r'": r"Enter details",
    "'h'": r"From: Dee Dunn",
    "'i'": BOX, "'q'": BOX,
    "'p'": r"Queued for printing|Overwrite\?|Print",
    "'x'": EXIT_ASKS,
    "'|'": PAGER,  # the pager does not pipe: the bell, and the message stays
}

# The quick buttons, by their Alt letters.
QUICK = {
    "&Mail": ("M-m", r"Enter details"),
    "&Reply": ("M-r", r"Enter details"),
    "&Forward": ("M-f", r"Enter details"),
    "&Delete": ("M-d", BOX),
    "&Save": ("M-s", r"Save message to:"),
    "&Quit": ("M-q", QUIT_QUESTIONS),
}

# The Commands list, line by line.
COMMANDS = {
    "Bounce Message": r"Send the message to:",
    "Delete": BOX,
    "Forward": r"Enter details",
    "Next": BOX,
    "Options edit": r"ORV Options Editor",
    "Previous": BOX,
    "Print Message(s)": BOX,
    "Quit": QUIT_QUESTIONS,
    "Fast Quit": QUIT_QUESTIONS,
    "Read": PAGER,
    "Reply": r"Enter details",
    "Run a command": r"Shell command:",
    "Save to folder": r"Save message to:",
    "Send": r"Enter details",
    "Tag Message": BOX,
    "Fast Exit": EXITED,
    "Undelete": BOX,
    "Dos Command": r"Shell command:",
}

TMUX_NAMES = {"'\\n'": "C-j", "'\\r'": "Enter", "' '": "Space", "escape_key": "Escape"}


def tmux_key(key):
    """The key as tmux send-keys names it, and whether it is sent literally."""
    if key in TMUX_NAMES:
        return TMUX_NAMES[key], False
    m = re.fullmatch(r"ctrl\('(.)'\)", key)
    if m:
        return "C-" + m.group(1).lower(), False
    m = re.fullmatch(r"'(.)'", key)
    if m:
        return m.group(1), True
    raise AssertionError("no tmux name for the key %s" % key)


def table_text(path, table):
    """The rows of the constant table named `table` in the C++ file at `path`."""
    with open(path) as f:
        text = f.read()
    start = re.search(r"\b%s\[\] = \{\n" % re.escape(table), text)
    assert start, "%s not found in %s" % (table, path)
    return text[start.end():text.index("\n};\n", start.end())]


def table_keys(path, table):
    """The keys of the table's rows; a row with .through stands for its range of characters."""
    keys = set()
    for key, through in re.findall(r"\{\.key = ([^,}]+)(?:,\s*\.through = ([^,}]+))?",
                                   table_text(path, table)):
        if not through:
            keys.add(key)
            continue
        first, last = re.fullmatch(r"'(.)'", key).group(1), re.fullmatch(r"'(.)'", through).group(1)
        keys.update("'%s'" % chr(c) for c in range(ord(first), ord(last) + 1))
    return keys


def command_list_lines(path):
    """The Commands list as the folder box fills it: the rows' menu lines, then their second."""
    rows = table_text(path, "index_table")
    return (re.findall(r'\.menu = "([^"]+)"', rows) +
            re.findall(r'\.second_menu = "([^"]+)"', rows))


def quick_buttons(path):
    with open(path) as f:
        text = f.read()
    box = re.search(r"dialog FOLDERBOX .*?\nend", text, re.S).group(0)
    return [label for ident, label in re.findall(r'button\s+(\d+)[^"]*"([^"]+)"', box)
            if ident in ("330", "331", "334", "335", "410", "100")]


def make_home():
    top = tempfile.mkdtemp(prefix="orv-commands-")
    home = os.path.join(top, "home")
    os.makedirs(os.path.join(home, "folders"))
    os.makedirs(os.path.join(home, "tmp"))
    package = os.path.join(top, "orv")
    os.makedirs(package)
    for name in ["orvrc.def", "orvrc.inf"] + ["orv-help.%d" % n for n in range(4)]:
        shutil.copy(os.path.join(BUILD, name), package)
    for folder, kind in [("mbox", "incoming"), ("folders/work", "work")]:
        with open(os.path.join(home, folder), "wb") as f:
            subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "sample_mail.py"), kind],
                           stdout=f, check=True)
    with open(os.path.join(home, "orv.rc"), "w") as f:
        f.write("editor = true\nprint = true %s\nmaildir = ~/folders\ntmpdir = ~/tmp/\n"
                "pager = builtin\nuserlevel = 0\nweed = ON\n")
    return top


class Reader(tmux_pane.Pane):
    """winorv on a scratch home in a pane of the given size, its process watched."""

    def __init__(self, columns, rows):
        self.top = make_home()
        home = os.path.join(self.top, "home")
        super().__init__([WINORV, "-u", "demo"], columns=columns, rows=rows, cwd=home,
                         env={"HOME": home, "USER": "demo", "MAIL": os.path.join(home, "mbox"),
                              "ORV": os.path.join(self.top, "orv"),
                              "ORV_PROFILE": os.path.join(self.top, "WINORV.INI"),
                              "TEMP": os.path.join(home, "tmp"), "PATH": os.environ["PATH"]},
                         marker="READER-EXITED")
        self.wait_for(r"Planning the summer party")
        self.pid = self.reader_pid()

    def reader_pid(self):
        shell = int(self.tmux("display-message", "-p", "-t", "0", "#{pane_pid}").strip())
        deadline = time.monotonic() + SHOW_SECONDS
        while time.monotonic() < deadline:
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                    with open("/proc/%s/comm" % entry) as f:
                        name = f.read().strip()
                except OSError:
                    continue
                if int(fields[1]) == shell and name == "winorv":
                    return int(entry)
            time.sleep(0.05)
        raise AssertionError("no winorv process under the pane")

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def press(self, name, literal=False):
        if literal:
            self.type(name)
        else:
            self.keys(name)

    def box_in_front(self, screen):
        lines = screen.splitlines()
        return bool(lines) and "Orv for Windows" in lines[0] and \
            not any("[-]" in line for line in lines[1:])

    def shows(self, expected):
        """Waits until the screen shows `expected` (BOX or a pattern); the screen."""
        deadline = time.monotonic() + SHOW_SECONDS
        while True:
            screen = self.screen()
            found = [p for p in expected.split("|") if p == BOX] and self.box_in_front(screen)
            patterns = "|".join(p for p in expected.split("|") if p != BOX)
            if found or (patterns and re.search(patterns, screen)):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("waited %ss for %r; the screen is:\n%s"
                                     % (SHOW_SECONDS, expected, screen))
            time.sleep(0.05)

    def idle_cpu(self):
        before = self.cpu_seconds()
        time.sleep(IDLE_SECONDS)
        return self.cpu_seconds() - before

    def back_to_index(self, may_end=False):
        """Esc until the folder box is in front again (three at most); how many it took."""
        for presses in range(4):
            deadline = time.monotonic() + 1.5
            while time.monotonic() < deadline:
                screen = self.screen()
                if self.box_in_front(screen):
                    return presses
                if re.search(EXITED, screen):
                    if may_end:
                        return presses
                    raise AssertionError("the reader ended:\n" + screen)
                time.sleep(0.05)
            if presses < 3:
                self.press("Escape")
        raise AssertionError("Esc did not bring the index back:\n" + self.screen())

    def close(self):
        super().close()
        shutil.rmtree(self.top, ignore_errors=True)


def run_row(reader, before, key, literal, expected):
    """Presses the row's keys; a failure text or None."""
    try:
        for name in before:
            reader.press(name)
        if before:
            reader.shows(PAGER)
        reader.press(key, literal)
        screen = reader.shows(expected)
        if re.search(EXITED, screen):
            return None
        used = reader.idle_cpu()
        if used > IDLE_CPU_SECONDS:
            return "spins: %.2f s of processor time in %.1f s waiting at:\n%s" % (
                used, IDLE_SECONDS, screen)
        # A command that leaves the reader may go on leaving after its question.
        reader.back_to_index(may_end=EXITED in expected)
        return None
    except AssertionError as e:
        return str(e)


def run_chunk(size, rows, first_keys=(), press_ahead=False):
    """Runs rows one after another in one reader; a row that ends the reader gets a new one,
    and each new reader is given `first_keys` before its first row. With `press_ahead` a row's
    own keys are pressed without waiting for the pager between them (the Commands list's rows).
    Returns the failures as (row name, text)."""
    failures = []
    reader = None
    try:
        for name, before, key, literal, expected in rows:
            if reader is None:
                reader = Reader(*size)
                before = list(first_keys) + before
            if press_ahead:
                for b in before:
                    reader.press(b)
                    time.sleep(0.05)
                before = []
            failure = run_row(reader, before, key, literal, expected)
            if failure:
                failures.append(("%dx%d %s" % (size[0], size[1], name), failure))
            if failure or re.search(EXITED, reader.screen()):
                reader.close()
                reader = None
    finally:
        if reader is not None:
            reader.close()
    return failures


def index_rows():
    rows = []
    for key, expected in INDEX.items():
        name, literal = tmux_key(key)
        rows.append(("index %s" % key, [], name, literal, expected))
    return rows


def pager_rows():
    rows = []
    for key, expected in PAGER_KEYS.items():
        name, literal = tmux_key(key)
        rows.append(("pager %s" % key, ["Home", "Enter"], name, literal, expected))
    return rows


def quick_rows():
    return [("quick button %s" % label, [], alt, False, expected)
            for label, (alt, expected) in QUICK.items()]


class CommandTable(unittest.TestCase):
    def test_the_table_has_a_row_for_every_key_and_list_line(self):
        index_source = os.path.join(SOURCE, "reader/commands/dispatch.cpp")
        dispatch = table_keys(index_source, "index_table")
        pager = table_keys(os.path.join(SOURCE, "reader/commands/pager_commands.cpp"),
                           "pager_table")
        self.assertEqual(dispatch - NOT_KEYS - set(INDEX), set(), "index keys without a row")
        self.assertEqual(set(INDEX) - dispatch, set(), "rows for no index key")
        self.assertEqual(pager - set(PAGER_KEYS), set(), "pager keys without a row")
        self.assertEqual(set(PAGER_KEYS) - pager, set(), "rows for no pager key")
        lines = command_list_lines(index_source)
        self.assertEqual(lines, list(COMMANDS), "the Commands list and its rows")
        buttons = quick_buttons(os.path.join(SOURCE, "resources/winorv/folderbox.dlg"))
        self.assertEqual(sorted(buttons), sorted(QUICK), "the quick buttons and their rows")

    def test_every_command_shows_its_screen_does_not_spin_and_esc_brings_the_index_back(self):
        jobs = []
        rows = index_rows() + pager_rows() + quick_rows()
        for size in SIZES:
            # Rows in chunks, one reader each, the chunks side by side.
            per = (len(rows) + WORKERS - 1) // WORKERS
            for i in range(0, len(rows), per):
                jobs.append((size, rows[i:i + per]))
            # The Commands list, from its first line down, in one reader of its own: the
            # keyboard stays in the list from one command to the next.
            commands = []
            for n, (line, expected) in enumerate(COMMANDS.items()):
                before = ["Home"] + ["Down"] * n
                commands.append(("Commands list %r" % line, before, "Enter", False, expected))
            jobs.append((size, commands))
        failures = []
        started = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            for found in pool.map(lambda job: run_commands_job(*job), jobs):
                failures += found
        print("%d rows at %d sizes in %.0f s" % (
            len(rows) + len(COMMANDS), len(SIZES), time.monotonic() - started))
        self.assertEqual(failures, [], "\n\n".join("%s: %s" % f for f in failures))


def run_commands_job(size, rows):
    """run_chunk; the Commands list's rows start from the Commands list and press their keys
    without waiting for the pager in between."""
    if rows and rows[0][0].startswith("Commands list"):
        # From the Messages list to the Commands list.
        return run_chunk(size, rows, first_keys=["Tab", "Tab"], press_ahead=True)
    return run_chunk(size, rows)


if __name__ == "__main__":
    WINORV, SOURCE, BUILD = tmux_pane.test_arguments("WINORV", "SOURCE-DIR", "BUILD-DIR")
    unittest.main()
