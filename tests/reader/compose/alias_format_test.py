#!/usr/bin/env python3
"""The alias database newalias writes, read by a reader written here from the file layout alone:
aliashsh is 63 records of 52 bytes (a NUL-terminated name in 48 bytes, then a little-endian
unsigned 32-bit offset into aliasdat); a name sits in the first free slot from the sum of its
lower-cased character codes modulo 63; its record in aliasdat runs to the line end."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SLOTS, RECORD, NAME = 63, 52, 48


def read_table(path):
    data = open(path, "rb").read()
    assert len(data) == SLOTS * RECORD, f"hash file is {len(data)} bytes"
    table = []
    for i in range(SLOTS):
        name_field, offset = struct.unpack_from("<48sI", data, i * RECORD)
        assert b"\0" in name_field, f"slot {i}: name not NUL-terminated"
        table.append((name_field.split(b"\0", 1)[0].decode(), offset))
    return table


def expected_slots(names):
    """Linear probing from each name's home slot, in the order the names were placed."""
    taken = {}
    for name in names:
        slot = sum(ord(c) for c in name.lower()) % SLOTS
        while slot in taken:
            slot = (slot + 1) % SLOTS
        taken[slot] = name
    return taken


def record_at(data, offset):
    end = min([i for i in (data.find(b"\n", offset), data.find(b"\r", offset)) if i >= 0] + [len(data)])
    return data[offset:end].decode()


def build(newalias, home, text):
    with open(os.path.join(home, "aliastxt"), "w") as f:
        f.write(text)
    subprocess.run([newalias, "-h", home], check=True)


def main():
    newalias = sys.argv[1]
    home = tempfile.mkdtemp(prefix="orv-alias-format.")
    try:
        cases = [
            # name in file order, full name, address, the record expected in aliasdat
            ("ab", "First", "first@x.example", "first@x.example (First)"),
            ("ba", "Second", "second@x.example", "second@x.example (Second)"),  # same sum as ab
            ("Team", "", "team@x.example", "team@x.example"),
            ("meat", "Meat", "meat@x.example", "meat@x.example (Meat)"),  # same sum as team
            ("staff", "", "anne, host!bob, staff2", "!anne,host!bob,staff2"),
            ("x" * 47, "Longest", "long@x.example", "long@x.example (Longest)"),
        ]
        build(newalias, home, "".join(f"{n} = {f} = {a}\n" for n, f, a, _ in cases))
        table = read_table(os.path.join(home, "aliashsh"))
        data = open(os.path.join(home, "aliasdat"), "rb").read()
        want = expected_slots([c[0] for c in cases])
        for slot, (name, offset) in enumerate(table):
            assert name == want.get(slot, ""), f"slot {slot}: {name!r}, expected {want.get(slot, '')!r}"
        for name, _, _, record in cases:
            slot = next(s for s, n in want.items() if n == name)
            got = record_at(data, table[slot][1])
            assert got == record, f"{name}: record {got!r}, expected {record!r}"

        # A full table: 63 names, every slot taken, each in its probed place.
        names = [f"n{i}" for i in range(SLOTS)]
        build(newalias, home, "".join(f"{n} = {n}@x.example\n" for n in names))
        table = read_table(os.path.join(home, "aliashsh"))
        want = expected_slots(names)
        assert all(table[s][0] == want[s] for s in range(SLOTS)), "full table misplaced"

        # One too many: refused, the database stays as it was.
        before = open(os.path.join(home, "aliashsh"), "rb").read()
        with open(os.path.join(home, "aliastxt"), "a") as f:
            f.write("n63 = n63@x.example\n")
        result = subprocess.run([newalias, "-h", home], capture_output=True, text=True)
        assert result.returncode != 0, "64 aliases accepted"
        assert "aliastxt:64:" in result.stderr, result.stderr
        assert open(os.path.join(home, "aliashsh"), "rb").read() == before
    finally:
        shutil.rmtree(home)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
