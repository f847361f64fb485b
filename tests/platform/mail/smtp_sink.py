"""A loopback SMTP server for the mail tests.

Usage: smtp_sink.py OUTDIR. Prints its port, then stores each message as
NNN.eml (the bytes received) and NNN.txt (what a mail reader makes of it,
one "key<TAB>value" per line), until its standard input closes. The login
"oa" with the password "s3cret;pw" is accepted; other logins fail. While a
file named "refuse" is in OUTDIR, each message is refused at its end.
"""
import email
import email.policy
import os
import socket
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def esc(value):
    return str(value).replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t")


class Sink:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        if os.path.exists(os.path.join(self.out, "refuse")):
            return "554 5.0.0 Transaction failed"
        self.count += 1
        base = os.path.join(self.out, "%03d" % self.count)
        data = envelope.original_content
        msg = email.message_from_bytes(data, policy=email.policy.default)
        lines = [
            ("mail_from", envelope.mail_from),
            ("rcpt", ",".join(envelope.rcpt_tos)),
            ("login", session.auth_data.login.decode() if session.authenticated else ""),
            ("subject", msg["subject"] or ""),
            ("from", msg["from"] or ""),
            ("to", msg["to"] or ""),
            ("cc", msg["cc"] or ""),
            ("bcc_header", "yes" if "bcc" in msg else "no"),
            ("priority", msg["x-priority"] or ""),
            ("content_type", msg.get_content_type()),
        ]
        for part in msg.walk():
            if part.is_multipart():
                lines.append(("multipart", part.get_content_type()))
                continue
            content = part.get_content()
            if isinstance(content, bytes):
                content = content.hex()
            lines.append(("part", "%s|%s|%s" % (part.get_content_type(), part.get_filename() or "", content)))
        with open(base + ".eml.tmp", "wb") as f:
            f.write(data)
        with open(base + ".txt.tmp", "w", encoding="utf-8") as f:
            for key, value in lines:
                f.write("%s\t%s\n" % (key, esc(value)))
        os.rename(base + ".eml.tmp", base + ".eml")
        os.rename(base + ".txt.tmp", base + ".txt")
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == b"oa" and auth_data.password == b"s3cret;pw"
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


def main():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    controller = Controller(Sink(sys.argv[1]), hostname="127.0.0.1", port=port,
                            authenticator=authenticate, auth_require_tls=False)
    controller.start()
    print(port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
