#!/usr/bin/env python3
"""Turns a folder made by gen_mbox.py (which writes no References) into one with conversations.

usage: thread_folder.py IN OUT [--seed S]

About two messages in three become a reply to one of the 300 messages before it whose thread
has not yet reached its length (each thread draws one, mostly a handful, now and then a few
hundred): In-Reply-To and References (the parent's, at most ten ids, then the parent's id) are
added after its Message-ID: line and its subject becomes "Re: " and the parent's subject. One reply in
twenty names a parent that is left out of the folder, and one message in fifty is a reply that
carries no references at all (only the subject says so). Separators are the From_ lines
gen_mbox.py writes (a time field in sixth place); the rest of the bytes are kept.
"""
import argparse
import random
import re

SEPARATOR = re.compile(rb"^From \S+ +\w{3} \w{3} +\d+ \d\d:\d\d:\d\d ")


def messages(data):
    start = 0
    for m in re.finditer(rb"(?m)^From ", data):
        if m.start() == 0:
            continue
        line_end = data.find(b"\n", m.start())
        if SEPARATOR.match(data[m.start():line_end + 1]) and data[m.start() - 2:m.start()] == b"\n\n":
            yield data[start:m.start()]
            start = m.start()
    yield data[start:]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("inp")
    p.add_argument("out")
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args()
    rnd = random.Random(a.seed)
    with open(a.inp, "rb") as f:
        data = f.read()
    seen = []  # (id, references, subject, thread) of the messages so far
    room = []  # replies each thread may still take
    with open(a.out, "wb") as out:
        for n, msg in enumerate(messages(data)):
            head_end = msg.find(b"\n\n")
            if head_end < 0:
                out.write(msg)
                continue
            head, body = msg[:head_end + 1], msg[head_end + 1:]
            lines = head.split(b"\n")
            mid = next((i for i, l in enumerate(lines) if l.lower().startswith(b"message-id:")), None)
            subj = next((i for i, l in enumerate(lines) if l.lower().startswith(b"subject:")), None)
            my_id = lines[mid].split(b":", 1)[1].strip() if mid is not None else None
            my_refs = []
            subject = lines[subj].split(b":", 1)[1].strip() if subj is not None else b""
            thread = None
            recent = [m for m in seen[-300:] if room[m[3]] > 0]
            if my_id and recent and rnd.random() < 0.66:
                pid, prefs, psubj, thread = recent[rnd.randrange(len(recent))]
                room[thread] -= 1
                if rnd.random() < 0.05:
                    pid = b"<left-out-%d@bench.example>" % n
                base = re.sub(rb"^((re|fwd?):\s*)+", b"", psubj, flags=re.I)
                subject = b"Re: " + base
                if subj is not None:
                    lines[subj] = b"Subject: " + subject
                if rnd.random() < 0.02:
                    pass  # a reply whose mailer kept no references
                else:
                    my_refs = (prefs + [pid])[-11:]
                    lines.insert(mid + 1, b"In-Reply-To: " + pid)
                    lines.insert(mid + 2, b"References: " + b"\n\t".join(
                        b" ".join(my_refs[i:i + 3]) for i in range(0, len(my_refs), 3)))
            if my_id:
                if thread is None:
                    thread = len(room)
                    room.append(min(400, int(rnd.expovariate(1 / 6.0))))
                seen.append((my_id, my_refs, subject, thread))
            out.write(b"\n".join(lines) + body)


if __name__ == "__main__":
    main()
