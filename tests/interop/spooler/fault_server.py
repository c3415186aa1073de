#!/usr/bin/env python3
"""Small POP3 and SMTP servers on 127.0.0.1 that misbehave on purpose, for the spooler's tests.

    fault_server.py pop3 STATE MESSAGES FAULT [uidl|nouidl|reuse]
    fault_server.py smtp STATE FAULT

Prints the port it listens on as its first line, then serves one connection after another
until it is killed. The fault applies to the first connection only; later ones are served
properly, so a test can fetch or send again and look at the outcome.

POP3: the maildrop holds MESSAGES messages, number i with the subject "msg-i" and a body of
about 5 KB; DELE takes effect at QUIT, as RFC 1939 says. After every QUIT the subjects still on
the server are written to STATE, one per line. Faults:
    none, drop-after-N (the connection closes halfway through the answer to RETR N+1),
    err-retr-N, err-dele-N (that command is refused), silent (never says anything),
    bare-lf (every line ends in LF alone).
With "reuse" a message's unique id is its place in the maildrop ("uid-1" is the first), which
RFC 1939 allows for a message deleted before, and every QUIT that deletes brings as many new
messages (numbers counting on), as new mail would.
SMTP: every message accepted is appended to STATE as one line, its Subject. Faults:
    none, greet-421, rcpt-452, rcpt-550, stall-after-354 (stops reading after the 354 reply),
    silent.
"""
import socket
import sys
import threading
import time


def listen():
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(4)
    print(s.getsockname()[1], flush=True)
    return s


class Lines:
    def __init__(self, conn):
        self.file = conn.makefile("rb")

    def read(self):
        line = self.file.readline()
        if not line.endswith(b"\n"):
            return None
        return line.rstrip(b"\r\n")


def message(i):
    body = "".join("line %d of message %d, some text to fill it\r\n" % (k, i) for k in range(110))
    return ("From: sender@example.org\r\nSubject: msg-%d\r\n\r\n%s" % (i, body)).encode()


def serve(session):
    """Each connection in a thread of its own: a silent one must not hold up the next."""
    with listen() as server:
        first = True
        while True:
            conn, _ = server.accept()
            threading.Thread(target=lambda c=conn, f=first: session(c, f), daemon=True).start()
            first = False


def closing(session):
    def run(conn, first):
        with conn:
            try:
                session(conn, first)
            except OSError:
                pass
    return run


def pop3(state, count, fault, uidl):
    drop = {i: message(i) for i in range(1, count + 1)}
    serve(closing(lambda conn, first: pop3_session(conn, drop, fault if first else "none",
                                                   uidl, state)))


def uid_of(uidl, place, number):
    return b"uid-%d" % (place if uidl == "reuse" else number)


def pop3_session(conn, drop, fault, uidl, state):
    if fault == "silent":
        time.sleep(3600)
        return
    eol = b"\n" if fault == "bare-lf" else b"\r\n"
    arg = int(fault.rsplit("-", 1)[1]) if fault[-1].isdigit() else 0
    numbers = sorted(drop)
    deleted = set()
    sent = 0

    def say(text):
        conn.sendall(text.replace(b"\r\n", eol))

    say(b"+OK fault server ready\r\n")
    lines = Lines(conn)
    while True:
        line = lines.read()
        if line is None:
            return  # no QUIT: nothing is deleted
        word = line.split(b" ")[0].upper()
        n = int(line.split(b" ")[1]) if b" " in line and line.split(b" ")[1].isdigit() else 0
        if word == b"STAT":
            say(b"+OK %d %d\r\n" % (len(numbers), sum(len(drop[k]) for k in numbers)))
        elif word == b"UIDL" and uidl != "nouidl":
            say(b"+OK\r\n" + b"".join(b"%d %s\r\n" % (i + 1, uid_of(uidl, i + 1, k))
                                       for i, k in enumerate(numbers)) + b".\r\n")
        elif word == b"RETR" and 1 <= n <= len(numbers):
            if fault == "err-retr-%d" % n:
                say(b"-ERR cannot read that one\r\n")
                continue
            text = drop[numbers[n - 1]]
            answer = b"+OK %d octets\r\n" % len(text) + text + b".\r\n"
            if fault.startswith("drop-after-") and sent == arg:
                conn.sendall(answer[: len(answer) // 2].replace(b"\r\n", eol))
                return
            say(answer)
            sent += 1
        elif word == b"DELE" and 1 <= n <= len(numbers):
            if fault == "err-dele-%d" % n:
                say(b"-ERR cannot delete that one\r\n")
                continue
            deleted.add(numbers[n - 1])
            say(b"+OK deleted\r\n")
        elif word == b"QUIT":
            for k in deleted:
                drop.pop(k, None)
            if uidl == "reuse":
                top = max(list(drop) + list(deleted) + [0])
                for j in range(1, len(deleted) + 1):
                    drop[top + j] = message(top + j)
            with open(state, "w") as f:
                f.write("".join("msg-%d\n" % k for k in sorted(drop)))
            say(b"+OK bye\r\n")
            return
        elif word in (b"USER", b"PASS", b"NOOP", b"RSET"):
            say(b"+OK\r\n")
        else:
            say(b"-ERR unknown command\r\n")


def smtp(state, fault):
    serve(closing(lambda conn, first: smtp_session(conn, fault if first else "none", state)))


def smtp_session(conn, fault, state):
    if fault == "silent":
        time.sleep(3600)
        return
    if fault == "greet-421":
        conn.sendall(b"421 fault.example closing, try later\r\n")
        return
    conn.sendall(b"220 fault.example ready\r\n")
    lines = Lines(conn)
    while True:
        line = lines.read()
        if line is None:
            return
        word = line[:4].upper()
        if word == b"RCPT" and fault in ("rcpt-452", "rcpt-550"):
            conn.sendall(b"452 4.2.2 mailbox full\r\n" if fault == "rcpt-452"
                         else b"550 5.1.1 no such user\r\n")
        elif word == b"DATA":
            conn.sendall(b"354 go ahead\r\n")
            if fault == "stall-after-354":
                time.sleep(3600)
                return
            subject = b"?"
            while True:
                text = lines.read()
                if text is None:
                    return
                if text == b".":
                    break
                if text.startswith(b"Subject: ") and subject == b"?":
                    subject = text[9:]
            with open(state, "ab") as f:
                f.write(subject + b"\n")
            conn.sendall(b"250 2.0.0 accepted\r\n")
        elif word == b"QUIT":
            conn.sendall(b"221 bye\r\n")
            return
        else:
            conn.sendall(b"250 ok\r\n")


if __name__ == "__main__":
    if sys.argv[1] == "pop3":
        pop3(sys.argv[2], int(sys.argv[3]), sys.argv[4],
             sys.argv[5] if len(sys.argv) >= 6 else "uidl")
    else:
        smtp(sys.argv[2], sys.argv[3])
