#!/usr/bin/env python3
"""A token-introspection endpoint (RFC 7662) on 127.0.0.1 for the OAuth tests: Dovecot's oauth2
passdb asks it about each token. One token is active, for one user; every other is not.

usage: oauth_introspect.py PORT USER TOKEN_FILE
The accepted token is the first line of TOKEN_FILE (read at start, so it never shows in the
process list). Each question is counted in TOKEN_FILE.asked (one line per question, "active" or
"inactive"), so tests see that a refresh asked again.
"""
import http.server
import json
import sys
import urllib.parse

port, user, token_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
with open(token_file) as f:
    accepted = f.readline().strip()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        form = urllib.parse.parse_qs(self.rfile.read(length).decode("ascii", "replace"))
        token = form.get("token", [""])[0]
        if not token:  # a bearer header instead of a form
            token = self.headers.get("Authorization", "").removeprefix("Bearer ").strip()
        active = token == accepted
        with open(token_file + ".asked", "a") as f:
            f.write("active\n" if active else "inactive\n")
        body = json.dumps({"active": True, "username": user} if active else {"active": False})
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body.encode())

    do_GET = do_POST

    def log_message(self, *args):
        pass


http.server.HTTPServer(("127.0.0.1", port), Handler).serve_forever()
