"""A POP3 server on loopback for the mail tests (standard library only).

Usage: pop3_peer.py ROOT. Prints the port on the first line of stdout and
serves until stdin closes. ROOT/<user>/ is a mailbox: its file "password",
its messages "*.eml" in name order (the UID is the name without ".eml"),
an optional file "control" of key=value lines read at each login, and the
file "log" that gets one line per command (passwords shown as "***").
Messages marked with DELE are removed when the session ends with QUIT.
ROOT/cert.pem and ROOT/key.pem, when present, make STLS available.

Control keys: drop_in_retr=N cuts the line half-way through the Nth RETR
answer of a session; err_retr=N answers -ERR to RETR N; no_uidl=1 refuses
UIDL; quit_err=1 answers -ERR to QUIT and deletes nothing.
"""
import os
import socket
import socketserver
import ssl
import sys
import threading

ROOT = sys.argv[1]


def read_control(box):
    out = {}
    try:
        with open(os.path.join(box, "control")) as f:
            for line in f:
                if "=" in line:
                    k, v = line.strip().split("=", 1)
                    out[k] = v
    except OSError:
        pass
    return out


class Session(socketserver.StreamRequestHandler):
    def send(self, text):
        self.wfile.write(text.encode("latin-1") + b"\r\n")
        self.wfile.flush()

    def log(self, line):
        if self.box:
            with open(os.path.join(self.box, "log"), "a") as f:
                f.write(line + "\n")

    def handle(self):
        # Answers go out line by line; without this each waits for an ACK.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.box = None
        self.user = None
        self.messages = []
        self.deleted = set()
        self.control = {}
        self.retrs = 0
        self.send("+OK lumora test peer ready")
        while True:
            raw = self.rfile.readline()
            if not raw:
                return
            line = raw.decode("latin-1").rstrip("\r\n")
            cmd, _, arg = line.partition(" ")
            cmd = cmd.upper()
            self.log("PASS ***" if cmd == "PASS" else line)
            if not self.dispatch(cmd, arg):
                return

    def message(self, arg):
        try:
            n = int(arg)
        except ValueError:
            return None
        if 1 <= n <= len(self.messages) and n not in self.deleted:
            return n
        return None

    def dispatch(self, cmd, arg):
        if cmd == "CAPA":
            caps = ["USER"]
            if "no_uidl" not in self.control:
                caps.append("UIDL")
            if os.path.exists(os.path.join(ROOT, "cert.pem")) and not isinstance(self.connection, ssl.SSLSocket):
                caps.append("STLS")
            self.send("+OK")
            for c in caps:
                self.send(c)
            self.send(".")
        elif cmd == "STLS":
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(os.path.join(ROOT, "cert.pem"), os.path.join(ROOT, "key.pem"))
            self.send("+OK begin TLS")
            self.connection = context.wrap_socket(self.connection, server_side=True)
            self.rfile = self.connection.makefile("rb")
            self.wfile = self.connection.makefile("wb")
        elif cmd == "USER":
            self.user = arg
            self.send("+OK")
        elif cmd == "PASS":
            box = os.path.join(ROOT, self.user or "")
            try:
                with open(os.path.join(box, "password")) as f:
                    good = f.read().strip() == arg
            except OSError:
                good = False
            if not self.user or not good:
                self.send("-ERR login refused")
                return True
            self.box = box
            self.log("LOGIN " + self.user + (" TLS" if isinstance(self.connection, ssl.SSLSocket) else ""))
            self.control = read_control(box)
            self.messages = sorted(n for n in os.listdir(box) if n.endswith(".eml"))
            self.send("+OK logged in")
        elif self.box is None:
            self.send("-ERR log in first")
        elif cmd == "STAT":
            self.send("+OK %d %d" % (len(self.messages), sum(self.size(i + 1) for i in range(len(self.messages)))))
        elif cmd in ("LIST", "UIDL"):
            if cmd == "UIDL" and "no_uidl" in self.control:
                self.send("-ERR no UIDL here")
                return True
            value = (lambda n: str(self.size(n))) if cmd == "LIST" else (lambda n: self.messages[n - 1][:-4])
            if arg:
                n = self.message(arg)
                self.send("+OK %d %s" % (n, value(n)) if n else "-ERR no such message")
                return True
            self.send("+OK")
            for n in range(1, len(self.messages) + 1):
                if n not in self.deleted:
                    self.send("%d %s" % (n, value(n)))
            self.send(".")
        elif cmd == "RETR":
            n = self.message(arg)
            if not n or self.control.get("err_retr") == str(n):
                self.send("-ERR no such message")
                return True
            self.retrs += 1
            data = self.text(n)
            lines = [(b"." + l if l.startswith(b".") else l) for l in data.split(b"\r\n")]
            body = b"\r\n".join(lines)
            if not body.endswith(b"\r\n"):
                body += b"\r\n"
            answer = b"+OK %d octets\r\n" % len(data) + body + b".\r\n"
            if self.control.get("drop_in_retr") == str(self.retrs):
                self.wfile.write(answer[: len(answer) // 2])
                self.wfile.flush()
                self.log("DROPPED")
                return False
            self.wfile.write(answer)
            self.wfile.flush()
        elif cmd == "DELE":
            n = self.message(arg)
            if n:
                self.deleted.add(n)
            self.send("+OK deleted" if n else "-ERR no such message")
        elif cmd == "RSET":
            self.deleted.clear()
            self.send("+OK")
        elif cmd == "NOOP":
            self.send("+OK")
        elif cmd == "QUIT":
            if self.control.get("quit_err"):
                self.send("-ERR cannot update the mailbox")
                return False
            for n in sorted(self.deleted):
                os.remove(os.path.join(self.box, self.messages[n - 1]))
            self.log("COMMITTED %d" % len(self.deleted))
            self.send("+OK bye")
            return False
        else:
            self.send("-ERR unknown command")
        return True

    def text(self, n):
        with open(os.path.join(self.box, self.messages[n - 1]), "rb") as f:
            data = f.read()
        # Messages are kept with any line ends; the wire wants CR LF.
        return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")

    def size(self, n):
        return len(self.text(n))


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Session)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
