#!/usr/bin/env python3
"""Spooler benchmark against real servers on 127.0.0.1, side by side with smtplib, msmtp and
fetchmail.

usage: bench/spooler/run_bench.py [--bin build/release/bin] [--send 1000] [--fetch 5000] [--no-tls]
                                  [--imap-only]

Sending: SEND queued messages of 5 KB, sent by one round of the spooler's queue runner (the
whole queue over one SMTP connection, RSET only after a message the relay did not take), the
same files sent by Python's smtplib over one connection, and handed to msmtp one by one (a
connection each), all to the same aiosmtpd relay. Fetching: FETCH messages (tools/gen_mbox.py,
mean ~4.6 KB) put into a Dovecot maildrop and fetched with delete, once by the spooler's POP3
retriever into a mailbox (once without and once with its ids file, each id written as its
message is stored), once, from an identical maildrop, by Python's poplib into an mbox file
(RETR, write, DELE, as a minimal fetcher does), and by fetchmail into a BSMTP file (no delivery
agent).
With TLS (unless --no-tls): the same sends over STARTTLS with AUTH PLAIN to the TLS sink of
scripts/servers (the spooler's round, smtplib over one connection, msmtp a connection each), and
the same fetch over POP3S from Dovecot (the spooler's retriever, fetchmail), every certificate
checked against the test CA. Beside them the plain runs of the same counts: the TLS cost.
IMAP: the same FETCH messages over IMAPS from the same Dovecot, fetched with delete (\\Deleted and
EXPUNGE) by the spooler's IMAP retriever into a mailbox, by fetchmail (proto IMAP, ssl) into a BSMTP
file, and by Python's imaplib (one UID FETCH of every message, written to an mbox file with
From_ quoting, then STORE and EXPUNGE), each from an identical maildrop (--imap-only: just these).
Prints wall-clock seconds, messages per second and peak resident memory of each.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

def find_gen_mbox():
    # The shared material sits beside the project's root (a worktree is one level deeper).
    for up in (os.path.dirname(ROOT), os.path.dirname(os.path.dirname(ROOT))):
        path = os.path.join(up, "shared", "tools", "gen_mbox.py")
        if os.path.exists(path):
            return path
    sys.exit("tools/gen_mbox.py not found beside the project")


def run_measured(commands, stdin_files=None):
    """Runs the commands one after another; returns (seconds, peak RSS in KB of any of them).

    Each runs under GNU time, whose small process forks it: a child forked from this Python
    would count the interpreter's memory as its own."""
    peak = 0
    report = tempfile.mktemp(prefix="orv-bench-rss-")
    start = time.monotonic()
    for i, cmd in enumerate(commands):
        stdin = open(stdin_files[i], "rb") if stdin_files else subprocess.DEVNULL
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + cmd, stdin=stdin,
                              stdout=subprocess.DEVNULL)
        if stdin_files:
            stdin.close()
        if proc.returncode != 0:
            sys.exit("benchmark step failed (%d): %s" % (proc.returncode, " ".join(cmd)))
        with open(report) as f:
            peak = max(peak, int(f.read().split()[-1]))
    os.unlink(report)
    return time.monotonic() - start, peak


def five_kb_message(n):
    head = ("From: Bench Sender <sender@orv.example>\r\nTo: rcpt%d@bench.example\r\n"
            "Subject: benchmark message %d\r\nMessage-ID: <bench%d@orv.example>\r\n\r\n" % (n, n, n))
    body = []
    size = len(head)
    i = 0
    while size < 5120 - 80:
        line = ("." if i % 17 == 0 else "") + ("line %d of message %d " % (i, n)).ljust(70, "x") + "\r\n"
        body.append(line)
        size += len(line)
        i += 1
    return (head + "".join(body)).encode()


def maildrop_messages(count):
    mbox = subprocess.run([sys.executable, find_gen_mbox(), "--messages", str(count), "--seed", "5", "--mmdf"],
                          check=True, capture_output=True).stdout
    parts = [p.lstrip(b"\n") for p in mbox.split(b"\x01\x01\x01\x01\n")]
    return [p for p in parts if p.strip()]


def fill_maildrop(homes, user, messages):
    maildir = os.path.join(homes, user, "Maildir")
    for sub in ("new", "cur", "tmp"):
        os.makedirs(os.path.join(maildir, sub), exist_ok=True)
    for path in (os.path.join(homes, user), maildir, *(os.path.join(maildir, s) for s in ("new", "cur", "tmp"))):
        os.chmod(path, 0o777)
    for i, m in enumerate(messages):
        name = os.path.join(maildir, "new", "%d.M%d.bench" % (1700000000 + i, i))
        with open(name, "wb") as f:
            f.write(m)
        os.chmod(name, 0o666)


def maildrop_count(homes, user):
    maildir = os.path.join(homes, user, "Maildir")
    return sum(len(os.listdir(os.path.join(maildir, s))) for s in ("new", "cur"))


def count_received(out_dir):
    return sum(1 for n in os.listdir(out_dir) if n.endswith(".eml"))


def fetch_ours(bench, user, password, host, mailbox, homes, options=()):
    """The spooler's retriever into MAILBOX; (messages stored, seconds, peak RSS)."""
    secs, rss = run_measured([[bench, "fetch", user, password, host, mailbox] + list(options)])
    with open(mailbox, "rb") as f:
        got = sum(1 for line in f if line.startswith(b"From mailer-daemon "))
    if maildrop_count(homes, user) != 0:
        sys.exit("the spooler left messages on the server")
    return got, secs, rss


def fetch_fetchmail(work, name, rc_text):
    """fetchmail with the run control RC_TEXT into a BSMTP file; (messages, seconds, peak RSS)."""
    home = os.path.join(work, name + "-home")
    os.makedirs(home)
    rc = os.path.join(home, ".fetchmailrc")
    with open(rc, "w") as f:
        f.write(rc_text)
    os.chmod(rc, 0o600)
    bsmtp = os.path.join(work, name + ".bsmtp")
    os.environ["HOME"] = home
    os.environ["FETCHMAILHOME"] = home
    secs, rss = run_measured([["fetchmail", "-f", rc, "-N", "--nosyslog", "--bsmtp", bsmtp, "--silent"]])
    with open(bsmtp, "rb") as f:
        got = sum(1 for line in f if line.rstrip(b"\r\n") == b"DATA")
    return got, secs, rss


# Python's poplib: RETR, append to an mbox file behind a From_ line, DELE; QUIT at the end.
POPLIB_FETCHER = """
import poplib, sys
p = poplib.POP3(sys.argv[1], int(sys.argv[2]))
p.user(sys.argv[3]); p.pass_(sys.argv[4])
count = p.stat()[0]
with open(sys.argv[5], "ab") as box:
    for i in range(1, count + 1):
        lines = p.retr(i)[1]
        box.write(b"From mailer-daemon Thu Jan  1 00:00:00 2026\\n")
        for line in lines:
            if line.startswith(b"From "):
                box.write(b">")
            box.write(line + b"\\n")
        p.dele(i)
p.quit()
"""


def fetch_poplib(user, password, host, port, mailbox, homes):
    secs, rss = run_measured([[sys.executable, "-c", POPLIB_FETCHER, host, port, user, password, mailbox]])
    with open(mailbox, "rb") as f:
        got = sum(1 for line in f if line.startswith(b"From mailer-daemon "))
    if maildrop_count(homes, user) != 0:
        sys.exit("poplib left messages on the server")
    return got, secs, rss


# Python's smtplib over one connection: the yardstick for a send round.
SMTPLIB_SENDER = """
import smtplib, sys
s = smtplib.SMTP(sys.argv[1], int(sys.argv[2]), local_hostname="orv.example")
for name in sys.argv[3:]:
    with open(name, "rb") as f:
        s.sendmail("sender@orv.example", ["rcpt@bench.example"], f.read())
s.quit()
"""


# smtplib with STARTTLS and AUTH over one connection, the certificate checked.
SMTPLIB_TLS_SENDER = """
import smtplib, ssl, sys
ctx = ssl.create_default_context(cafile=sys.argv[3])
s = smtplib.SMTP(sys.argv[1], int(sys.argv[2]), local_hostname="orv.example")
s.starttls(context=ctx)
s.login(sys.argv[4], sys.stdin.readline().strip())
for name in sys.argv[5:]:
    with open(name, "rb") as f:
        s.sendmail("sender@orv.example", ["rcpt@bench.example"], f.read())
s.quit()
"""


IMAPLIB_FETCHER = r"""
import imaplib, ssl, sys
host, port, ca, user, out = sys.argv[1:6]
pw = sys.stdin.readline().rstrip("\n")
m = imaplib.IMAP4_SSL(host, int(port), ssl_context=ssl.create_default_context(cafile=ca))
m.login(user, pw)
m.select("INBOX")
typ, data = m.uid("FETCH", "1:*", "(BODY.PEEK[])")
with open(out, "wb") as f:
    for item in data:
        if not isinstance(item, tuple):
            continue
        f.write(b"From mailer-daemon Thu Jan  1 00:00:00 2026\n")
        for line in item[1].split(b"\r\n"):
            f.write((b">" if line.startswith(b"From ") else b"") + line + b"\n")
m.uid("STORE", "1:*", "+FLAGS.SILENT", "(\\Deleted)")
m.expunge()
m.logout()
"""


def imap_rows(bench, work, env, messages, password):
    """IMAPS fetches with delete: ours beside fetchmail and imaplib, from identical maildrops."""
    rows = []
    ca = env["ORV_TEST_CA_FILE"]
    homes = env["ORV_TEST_POP3_HOMES"]
    imaps = env["ORV_TEST_IMAPS"]
    host, port = imaps.split(":")
    for user in ("benchimap", "benchimapfetchmail", "benchimaplib"):
        fill_maildrop(homes, user, messages)
    got, secs, rss = fetch_ours(bench, "benchimap", password, imaps, os.path.join(work, "mailbox-imap"),
                                homes, ["--protocol=imap", "--security=tls", "--ca-file=" + ca])
    rows.append(("fetch", "vantd IMAPS", got, secs, rss))
    got, secs, rss = fetch_fetchmail(
        work, "fetchmail-imap",
        'poll localhost with proto IMAP service %s\n  user "benchimapfetchmail" there with password "%s"\n'
        '  options fetchall nokeep ssl sslcertck sslcertfile "%s"\n' % (port, password, ca))
    if maildrop_count(homes, "benchimapfetchmail") != 0:
        sys.exit("fetchmail left messages on the server")
    rows.append(("fetch", "fetchmail IMAPS", got, secs, rss))
    secret = os.path.join(work, "imap-password")
    with open(secret, "w") as f:
        f.write(password + "\n")
    os.chmod(secret, 0o600)
    out = os.path.join(work, "imaplib.mbox")
    secs, rss = run_measured([[sys.executable, "-c", IMAPLIB_FETCHER, host, port, ca, "benchimaplib", out]],
                             [secret])
    with open(out, "rb") as f:
        got = sum(1 for line in f if line.startswith(b"From mailer-daemon "))
    if maildrop_count(homes, "benchimaplib") != 0:
        sys.exit("imaplib left messages on the server")
    rows.append(("fetch", "python imaplib IMAPS", got, secs, rss))
    return rows


def tls_rows(args, bench, work, env, files, messages, password):
    """The TLS half: STARTTLS sends and POP3S fetches, ours beside msmtp, smtplib, fetchmail."""
    rows = []
    ca = env["ORV_TEST_CA_FILE"]
    out = env["ORV_TEST_SMTP_TLS_OUT"]
    host, port = env["ORV_TEST_SMTP_STARTTLS"].split(":")
    secret = os.path.join(work, "password")
    with open(secret, "w") as f:
        f.write(password + "\n")
    os.chmod(secret, 0o600)

    spool = os.path.join(work, "spool-tls")
    subprocess.run([bench, "queue", spool, "unused.example", "sender@orv.example", "rcpt@bench.example"]
                   + files, check=True, stdout=subprocess.DEVNULL)
    os.environ.update({"ORV_BENCH_SMTP_RELAY": env["ORV_TEST_SMTP_STARTTLS"],
                       "ORV_BENCH_SMTP_SECURITY": "starttls", "ORV_BENCH_SMTP_USER": "orvtest",
                       "ORV_BENCH_SMTP_PASSWORD": password, "ORV_BENCH_CA_FILE": ca})
    before = count_received(out)
    secs, rss = run_measured([[bench, "send", spool, os.path.join(work, "folders-tls")]])
    for k in ("ORV_BENCH_SMTP_RELAY", "ORV_BENCH_SMTP_PASSWORD"):
        del os.environ[k]
    rows.append(("send", "vantd STARTTLS+AUTH", count_received(out) - before, secs, rss))

    before = count_received(out)
    secs, rss = run_measured([[sys.executable, "-c", SMTPLIB_TLS_SENDER, host, port, ca, "orvtest"] + files],
                             [secret])
    rows.append(("send", "smtplib STARTTLS+AUTH", count_received(out) - before, secs, rss))

    before = count_received(out)
    msmtp = ["msmtp", "-C", "/dev/null", "--host=localhost", "--port=" + port, "--tls=on",
             "--tls-starttls=on", "--tls-trust-file=" + ca, "--auth=plain", "--user=orvtest",
             "--passwordeval=cat " + secret, "--domain=orv.example", "--from=sender@orv.example",
             "rcpt@bench.example"]
    secs, rss = run_measured([msmtp] * len(files), files)
    rows.append(("send", "msmtp STARTTLS+AUTH", count_received(out) - before, secs, rss))

    homes = env["ORV_TEST_POP3_HOMES"]
    fill_maildrop(homes, "benchtls", messages)
    fill_maildrop(homes, "benchtlsfetchmail", messages)
    got, secs, rss = fetch_ours(bench, "benchtls", password, env["ORV_TEST_POP3S"],
                                os.path.join(work, "mailbox-tls"), homes,
                                ["--security=tls", "--ca-file=" + ca])
    rows.append(("fetch", "vantd POP3S", got, secs, rss))
    got, secs, rss = fetch_fetchmail(
        work, "fetchmail-tls",
        'poll localhost with proto POP3 service %s\n  user "benchtlsfetchmail" there with password "%s"\n'
        '  options fetchall nokeep ssl sslcertck sslcertfile "%s"\n'
        % (env["ORV_TEST_POP3S"].split(":")[1], password, ca))
    rows.append(("fetch", "fetchmail POP3S", got, secs, rss))
    return rows


def print_results(results, sent, messages):
    print()
    print("%-6s %-22s %9s %9s %10s %14s" % ("", "program", "messages", "seconds", "msgs/s", "peak RSS (KB)"))
    for kind, name, count, secs, rss in results:
        print("%-6s %-22s %9d %9.2f %10.1f %14d" % (kind, name, count, secs, count / secs, rss))
    sizes = [len(m) for m in messages]
    print("\nsend: %d messages of %d bytes; fetch: %d messages, mean %d bytes" %
          (sent, len(five_kb_message(0)), len(messages), sum(sizes) // len(sizes)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin"))
    ap.add_argument("--send", type=int, default=1000)
    ap.add_argument("--fetch", type=int, default=5000)
    ap.add_argument("--no-tls", action="store_true", help="only the plain runs")
    ap.add_argument("--imap-only", action="store_true", help="only the IMAPS fetches")
    args = ap.parse_args()
    bench = os.path.join(args.bin, "bench_spooler")
    for tool in ("msmtp", "fetchmail", "dovecot", "/usr/bin/time"):
        if not shutil.which(tool):
            sys.exit("%s is not installed: run scripts/setup" % tool)

    work = tempfile.mkdtemp(prefix="orv-bench-")
    os.chmod(work, 0o755)  # Dovecot works as an unprivileged user below it
    state = os.path.join(work, "servers")
    subprocess.run([os.path.join(ROOT, "scripts", "servers"), "start", state], check=True)
    try:
        env = dict(line.strip().split("=", 1) for line in open(os.path.join(state, "env")) if "=" in line)
        smtp_host, smtp_port = env["ORV_TEST_SMTP"].split(":")
        pop3 = env["ORV_TEST_POP3"]
        homes, password, out = env["ORV_TEST_POP3_HOMES"], env["ORV_TEST_POP3_PASSWORD"], env["ORV_TEST_SMTP_OUT"]
        results = []
        if args.imap_only:
            messages = maildrop_messages(args.fetch)
            print_results(imap_rows(bench, work, env, messages, password), 0, messages)
            return
        # --- sending ---
        outgoing = os.path.join(work, "outgoing")
        os.makedirs(outgoing)
        files = []
        for n in range(args.send):
            files.append(os.path.join(outgoing, "m%05d" % n))
            with open(files[-1], "wb") as f:
                f.write(five_kb_message(n))
        spool = os.path.join(work, "spool")
        subprocess.run([bench, "queue", spool, env["ORV_TEST_SMTP"], "sender@orv.example", "rcpt@bench.example"]
                       + files, check=True, stdout=subprocess.DEVNULL)
        before = count_received(out)
        secs, rss = run_measured([[bench, "send", spool, os.path.join(work, "folders")]])
        got = count_received(out) - before
        results.append(("send", "vantd queue round", got, secs, rss))

        before = count_received(out)
        secs, rss = run_measured([[sys.executable, "-c", SMTPLIB_SENDER, smtp_host, smtp_port] + files])
        got = count_received(out) - before
        results.append(("send", "python smtplib", got, secs, rss))

        before = count_received(out)
        msmtp = ["msmtp", "-C", "/dev/null", "--host=" + smtp_host, "--port=" + smtp_port, "--auth=off",
                 "--tls=off", "--domain=orv.example", "--from=sender@orv.example", "rcpt@bench.example"]
        secs, rss = run_measured([msmtp] * len(files), files)
        got = count_received(out) - before
        results.append(("send", "msmtp", got, secs, rss))

        # --- fetching ---
        messages = maildrop_messages(args.fetch)
        fill_maildrop(homes, "benchours", messages)
        fill_maildrop(homes, "benchoursids", messages)
        fill_maildrop(homes, "benchpoplib", messages)
        fill_maildrop(homes, "benchfetchmail", messages)
        host, port = pop3.split(":")
        got, secs, rss = fetch_ours(bench, "benchours", password, pop3, os.path.join(work, "mailbox"), homes)
        results.append(("fetch", "vantd POP3 retriever", got, secs, rss))
        os.environ["ORV_BENCH_POP3IDS"] = os.path.join(work, "pop3ids")
        got, secs, rss = fetch_ours(bench, "benchoursids", password, pop3, os.path.join(work, "mailbox-ids"), homes)
        del os.environ["ORV_BENCH_POP3IDS"]
        results.append(("fetch", "vantd, ids file", got, secs, rss))
        got, secs, rss = fetch_poplib("benchpoplib", password, host, port, os.path.join(work, "mailbox-poplib"), homes)
        results.append(("fetch", "python poplib", got, secs, rss))
        got, secs, rss = fetch_fetchmail(
            work, "fetchmail",
            'poll %s with proto POP3 service %s\n  user "benchfetchmail" there with password "%s"\n'
            '  options fetchall nokeep sslproto ""\n' % (host, port, password))
        results.append(("fetch", "fetchmail", got, secs, rss))

        if not args.no_tls:
            results += tls_rows(args, bench, work, env, files, messages, password)
            results += imap_rows(bench, work, env, messages, password)
        print_results(results, args.send, messages)
    finally:
        subprocess.run([os.path.join(ROOT, "scripts", "servers"), "stop", state])
        if os.environ.get("ORV_BENCH_KEEP"):
            print("kept", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
