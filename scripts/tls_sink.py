#!/usr/bin/python3
"""An SMTP sink with TLS and AUTH on 127.0.0.1 (aiosmtpd), for the spooler's interop tests.

    tls_sink.py OUTDIR USER PASSWORD PORT:MODE:CERT[:login-only] ...

MODE starttls: plain at first, offering STARTTLS; MAIL and AUTH are refused before the upgrade.
MODE smtps: TLS from the first byte (RFC 8314). CERT names CERT.pem and CERT.key. AUTH PLAIN and
LOGIN (only LOGIN with login-only) take USER with PASSWORD, and every message needs it.
With ORV_SINK_OAUTH_TOKEN_FILE and ORV_SINK_OAUTH_USER in the environment it also offers XOAUTH2
and OAUTHBEARER (RFC 7628), which take that user with the first line of the file as the token;
another token gets the error challenge, and 535 once the client has answered it.
Each message becomes NNNNNN.eml (the bytes of DATA, CR LF kept) and NNNNNN.json (envelope, the
port, whether it came over TLS and who logged in) in OUTDIR.
"""
import asyncio
import base64
import binascii
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

outdir, user, password = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
count = [sum(n.endswith(".json") for n in os.listdir(outdir))]
oauth_user = os.environ.get("ORV_SINK_OAUTH_USER", "").encode()
oauth_token = None
if os.environ.get("ORV_SINK_OAUTH_TOKEN_FILE"):
    with open(os.environ["ORV_SINK_OAUTH_TOKEN_FILE"], "rb") as f:
        oauth_token = f.readline().strip()


def oauth_fields(mechanism, message):
    """(user, token) of a client's first message, or (None, None)."""
    try:
        if mechanism == "XOAUTH2":
            fields = message.split(b"\x01")
            who = fields[0][5:] if fields[0].startswith(b"user=") else None
        else:
            gs2, rest = message.split(b"\x01", 1)
            fields = rest.split(b"\x01")
            who = next((p[2:] for p in gs2.split(b",") if p.startswith(b"a=")), None)
            if who is not None:
                who = who.replace(b"=2C", b",").replace(b"=3D", b"=")
        auth = next(f for f in fields if f.startswith(b"auth=Bearer "))
        return who, auth[len(b"auth=Bearer "):]
    except (ValueError, StopIteration):
        return None, None


async def oauth(server, args, mechanism):
    if len(args) >= 2:
        try:
            message = base64.b64decode(args[1], validate=True)
        except binascii.Error:
            return AuthResult(success=False, handled=False)
    else:
        message = await server.challenge_auth("", encode_to_b64=False)
        if not isinstance(message, bytes):
            return AuthResult(success=False, handled=False)
    who, token = oauth_fields(mechanism, message)
    if oauth_token and who == oauth_user and token == oauth_token:
        return AuthResult(success=True, handled=False, auth_data=LoginPassword(who, b""))
    await server.challenge_auth(b'{"status":"401","schemes":"bearer"}')
    return AuthResult(success=False, handled=False)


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

    async def auth_XOAUTH2(self, server, args):
        return await oauth(server, args, "XOAUTH2")

    async def auth_OAUTHBEARER(self, server, args):
        return await oauth(server, args, "OAUTHBEARER")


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
