#!/usr/bin/env python3
"""The reader's scrambler against one written here from its description alone: 94 symbols
(blank to '}'), a 13-byte key block (8 key characters, 0, 'O', key[0], key[1], 'V', signed),
a 15-bit running value from seed 0x2b67 with multiplier 1103515245, a reflector of 47 pairs,
four rotors stepping like an odometer and a reflector offset moving with each character of a
line. Any change of the algorithm or its constants fails here."""
import subprocess
import sys

N = 94
MASK = 0x7FFF
SEED = 0x2B67
MULT = 1103515245


def signed(b):
    return b - 256 if b > 127 else b


def key_block(key):
    k = key.encode("latin-1")
    block = [0] * 13
    for i, c in enumerate(k[:8]):
        block[i] = signed(c)
    block[9] = ord("O")
    block[10] = signed(k[0]) if k else 0
    block[11] = signed(k[1]) if len(k) > 1 else 0
    block[12] = ord("V")
    return block


def step(running, add):
    # 32-bit two's complement product, then the 15-bit mask (Python ints are unbounded).
    return (add + running * MULT) & 0xFFFFFFFF & MASK


class Machine:
    def __init__(self, key):
        self.key = key
        self.restart()

    def restart(self):
        b = key_block(self.key)
        running = SEED
        for i in range(13):
            running = ((i + running * b[i]) & 0xFFFFFFFF) & MASK
        scratch = list(range(N))
        for f in range(N):
            running = step(running, b[f % 13])
            scratch[running % N], scratch[f] = scratch[f], scratch[running % N]
        self.reflector = list(range(N))
        for f in range(0, N, 2):
            p, q = scratch[f], scratch[f + 1]
            self.reflector[p], self.reflector[q] = self.reflector[q], self.reflector[p]
        self.rotors, self.inverses = [], []
        for _ in range(4):
            r = list(range(N))
            for k in range(N):
                running = step(running, b[k % 13])
                r[k], r[running % N] = r[running % N], r[k]
            inv = [0] * N
            for k in range(N):
                inv[r[k]] = k
            self.rotors.append(r)
            self.inverses.append(inv)
        self.pos = [0, 0, 0, 0]

    def line(self, text):
        out = []
        offset = 0
        for ch in text:
            c = ord(ch)
            if c < 0x20 or c > 0x7D:
                out.append(ch)
                continue
            x = c - 32
            for i in range(4):
                x = self.rotors[i][(x + self.pos[i]) % N]
            x = (self.reflector[(x + offset) % N] - offset + N) % N
            for i in range(3, -1, -1):
                x = (self.inverses[i][x] - self.pos[i] + N) % N
            for i in range(4):
                self.pos[i] += 1
                if self.pos[i] < N:
                    break
                self.pos[i] = 0
            offset = (offset + 1) % N
            out.append(chr(x + 32))
        return "".join(out)


CASES = [
    ("secret", ["Meet me at noon.", "", "The same line", "The same line", "tab\there ~ end"]),
    ("", ["an empty key is a key too"]),
    ("longerthan8chars", ["keys agree in 8 characters", "x" * 200]),
    ("K", ["{[(<punctuation>)]} 0123456789 !\"#$%&'*+,-./:;=?@\\^_`|"]),
    ("caf\xe9!", ["a key with a byte above 127", "-", "a key with a byte above 127"]),
]

# Computed once by the implementation above; they pin the algorithm down even if both
# implementations were changed alike.
KNOWN = {
    ("secret", "Meet me at noon."): "(s[1`f0.1hj9fk[b",
    ("", "an empty key is a key too"): "k@)k?muYFeK_R-Ux%B0A/]^lI",
}


def run_tool(tool, key, lines):
    got = subprocess.run([tool, key.encode("latin-1")], input="\n".join(lines).encode("latin-1") + b"\n",
                         capture_output=True, check=True).stdout.decode("latin-1")
    return got.split("\n")[:-1]


def expected(key, lines):
    m = Machine(key)
    out = []
    for line in lines:
        if line == "-":
            m.restart()
            continue
        out.append(m.line(line))
    return out


def main():
    tool = sys.argv[1]
    failures = 0
    for key, lines in CASES:
        got = run_tool(tool, key, lines)
        want = expected(key, lines)
        if got != want:
            failures += 1
            print(f"FAIL key {key!r}:\n  got  {got!r}\n  want {want!r}")
    for (key, line), scrambled in KNOWN.items():
        ours = expected(key, [line])[0]
        if ours != scrambled:
            failures += 1
            print(f"FAIL known output for {key!r}: {ours!r} != {scrambled!r}")
    # Eight equal characters make equal machines.
    if run_tool(tool, "longerth", ["keys agree in 8 characters"]) != \
            run_tool(tool, "longerthan8chars", ["keys agree in 8 characters"]):
        failures += 1
        print("FAIL: keys equal in their first 8 characters gave different output")
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
