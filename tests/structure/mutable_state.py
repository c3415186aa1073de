"""Checks that the reader keeps its state in the Reader it is passed, not in the program: the
reader library's object files define no writable variable of static storage (a global, a
file-level static or a function-local static) but those listed below, each with the reason it
is not the reader's state.

Reads the symbol tables of the library archive (objdump -t), so a variable in an anonymous
namespace or inside a function counts as much as an extern one. A constant that needs code to
build it (a static const std::string) lands in a writable section too: make such tables
constexpr, or list them with their reason.

Usage: python3 -B mutable_state.py LIBRARY_ARCHIVE
"""

import re
import subprocess
import sys

# Demangled name (std::string_view spelled so) -> why it may stay.
ALLOWED = {
    "orv::make_message_id[abi:cxx11](std::string_view)::random":
        "the random source of Message-IDs: seeded once, no state of any reader",
    "orv::(anonymous namespace)::standard_output":
        "where the process's standard output and error go: one per process, like the streams; "
        "it holds what is printed before a terminal window exists",
    "orv::no_front_end()::none":
        "the do-nothing front end answering for a reader that has none: it holds nothing",
    "orv::(anonymous namespace)::utf8_terminal()::utf8":
        "whether the locale is UTF-8, read once from the environment, never written after",
}

SYMBOL = re.compile(r"^[0-9a-f]+ (.{7}) (\S+)\t[0-9a-f]+\s+(.*)$")
WRITABLE = re.compile(r"^\.(data|bss|tdata|tbss)(\.|$)")
READ_ONLY = re.compile(r"^\.data\.rel\.ro")
MEMBER = re.compile(r"^(\S+\.o):\s+file format")
STRING_VIEW = "std::basic_string_view<char, std::char_traits<char> >"


def mutable_variables(archive):
    """(object file, demangled name) of every data object in a writable section."""
    out = subprocess.run(["objdump", "-t", "-C", archive], capture_output=True, text=True,
                         check=True).stdout
    member = "?"
    found = set()
    for line in out.splitlines():
        m = MEMBER.match(line)
        if m:
            member = m.group(1)
            continue
        m = SYMBOL.match(line)
        if not m:
            continue
        flags, section, name = m.groups()
        if "O" not in flags or not WRITABLE.match(section) or READ_ONLY.match(section):
            continue
        if name.startswith("guard variable") or name.startswith("."):
            continue
        found.add((member, name.replace(STRING_VIEW, "std::string_view")))
    return sorted(found)


def main():
    variables = mutable_variables(sys.argv[1])
    if not variables and not ALLOWED:
        print("no symbols read")
        return 1
    unexpected = [(f, n) for f, n in variables if n not in ALLOWED]
    seen = {n for _, n in variables}
    stale = [n for n in ALLOWED if n not in seen]
    for f, n in unexpected:
        print(f"{f}: program-wide mutable variable: {n}")
    for n in stale:
        print(f"listed but no longer defined (take it out of the list): {n}")
    if unexpected or stale:
        return 1
    print(f"no program-wide mutable state but the {len(ALLOWED)} listed")
    return 0


sys.exit(main())
