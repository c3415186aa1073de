#!/usr/bin/python3
"""An SMTP sink with TLS and AUTH on 127.0.0.1 (aiosmtpd), for the spooler's interop tests.

    tls_sink.py OUTDIR USER PASSWORD PORT:MODE:CERT[:login-only] ...

MODE starttls: plain at first, offering STARTTLS; MAIL and AUTH are refused before the upgrade.
MODE smtps: TLS from the first byte (RFC 8314). CERT names CERT.pem and CERT.key. AUTH PLAIN and
LOGIN (only LOGIN with login-only) take USER with PASSWORD, and every message needs it.
Each message becomes NNNNNN.eml (the bytes of DATA, CR LF kept) and NNNNNN.json (envelope, the
port, whether it came over TLS and who logged in) in OUTDIR.
"""
import asyncio
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

outdir, user, password = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
count = [sum(n.endswith(".json") for n in os.listdir(outdir))]


class Sink:
    def __init__(self, port, implicit):
        self.port, self.implicit = port, implicit

    async def handle_DATA(self, server, session, env):
        count[0] += 1
        base = os.path.join(outdir, "%06d" % count[0])
        meta = {"mail_from": env.mail_from, "rcpt_tos": env.rcpt_tos, "helo": session.host_name,
                "port": self.port, "tls": self.implicit or session.ssl is not None,
                "login": (session.login_data or b"").decode(errors="replace")}
        for ext, blob in ((".eml", env.original_content), (".json", json.dumps(meta).encode())):
            with open(base + ext + ".tmp", "wb") as f:
                f.write(blob)
            os.rename(base + ext + ".tmp", base + ext)
        return "250 OK queued as %06d" % count[0]


def check(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == user and data.password == password
    return AuthResult(success=ok, handled=False, auth_data=data if ok else None)


def context(cert):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert + ".pem", cert + ".key")
    return ctx


async def main():
    for spec in sys.argv[4:]:
        port, mode, cert, *options = spec.split(":")
        port, ctx, implicit = int(port), context(cert), mode == "smtps"
        excluded = ["PLAIN"] if "login-only" in options else None

        def factory(port=port, ctx=ctx, implicit=implicit, excluded=excluded):
            return SMTP(Sink(port, implicit), tls_context=None if implicit else ctx,
                        require_starttls=not implicit, authenticator=check, auth_required=True,
                        auth_require_tls=not implicit, auth_exclude_mechanism=excluded)

        await asyncio.get_running_loop().create_server(factory, "127.0.0.1", port,
                                                       ssl=ctx if implicit else None)
    await asyncio.Event().wait()


asyncio.run(main())
