#!/usr/bin/env python3
"""Crash rounds: writers register accounts through the real registration
page over HTTP while the server is killed with SIGKILL at a random moment;
then the server is started again and every registration whose answer
arrived must be there, whole (each row carries a long remark made from its
name, so a torn row shows), and the database must pass its integrity check.

  crash_rounds.py --server BIN --web DIR [--rounds N] [--writers N]
                  [--engine sqlite|postgresql] [--pg "host=.. port=.. user=.."]
"""
import argparse
import hashlib
import http.client
import os
import random
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

SA_PASSWORD = "Crash_sa1"
REGISTERED = "MessageBoxClose.asp"


def remark_of(name):
    # 2 KB that only this name gives: a row written in part cannot match it.
    seed = hashlib.sha256(name.encode()).hexdigest()
    return (seed * 32)[:2048]


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Server:
    def __init__(self, args, work):
        self.args, self.work = args, work
        self.data = os.path.join(work, "data")
        self.registry = os.path.join(work, "registry")
        self.proc = None
        self.port = None

    def start(self):
        self.port = free_port()
        env = dict(os.environ, LUMORA_SA_PASSWORD=SA_PASSWORD, LUMORA_REGISTRY_ROOT=self.registry)
        log = open(os.path.join(self.work, "server.log"), "ab")
        self.proc = subprocess.Popen(
            [self.args.server, "--port", str(self.port), "--data", self.data, "--web", self.args.web],
            env=env, stdout=log, stderr=log)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise SystemExit("the server did not start again:\n" + open(os.path.join(self.work, "server.log")).read()[-3000:])
            try:
                c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=2)
                c.request("GET", "/")
                if c.getresponse().status == 200:
                    return
            except OSError:
                time.sleep(0.05)
        raise SystemExit("the server did not answer within 30 s:\n" + open(os.path.join(self.work, "server.log")).read()[-3000:])

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()


def writer(port, prefix, stop, acked, tried, errors):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    n = 0
    while not stop.is_set():
        n += 1
        name = "%sn%d" % (prefix, n)
        body = urllib.parse.urlencode({
            "UserName": name, "UserPassWord": "pw_" + name, "PassWord": "pw_" + name,
            "TureName": "T" + name, "DepartMentID": "1", "UserRemark": remark_of(name)})
        tried.append(name)
        try:
            conn.request("POST", "/NewRegisterDo.asp", body=body,
                         headers={"Content-Type": "application/x-www-form-urlencoded"})
            r = conn.getresponse()
            r.read()
        except (OSError, http.client.HTTPException):
            return  # the server went: this answer never came
        if r.status == 302 and REGISTERED in (r.getheader("Location") or ""):
            acked.append(name)
        else:
            errors.append("registration of %s answered %d %s" % (name, r.status, r.getheader("Location")))
            return


def collate_oa(a, b):
    # The server's text order: ASCII letters in any case alike, trailing
    # blanks ignored, other bytes as UTF-8.
    x = a.encode("utf-8", "surrogateescape").rstrip(b" ").translate(FOLD)
    y = b.encode("utf-8", "surrogateescape").rstrip(b" ").translate(FOLD)
    return (x > y) - (x < y)


FOLD = bytes(c + 32 if 65 <= c <= 90 else c for c in range(256))


class SqliteCheck:
    def __init__(self, server):
        self.path = os.path.join(server.data, "LumoraOA.db")

    def connect(self):
        db = sqlite3.connect(self.path)
        db.create_collation("OA", collate_oa)
        return db

    def rows(self):
        db = self.connect()
        try:
            return db.execute("SELECT UserName, TureName, UserPassWord, UserRemark FROM ZQ_UserInfor"
                              " WHERE UserName LIKE 'r%'").fetchall()
        finally:
            db.close()

    def integrity(self):
        db = self.connect()
        try:
            return db.execute("PRAGMA integrity_check").fetchone()[0]
        finally:
            db.close()


class PgCheck:
    def __init__(self, server, pg):
        self.conninfo = pg
        self.database = "lumora_crash_%d" % os.getpid()
        self.psql("postgres", 'DROP DATABASE IF EXISTS "%s"' % self.database)
        self.psql("postgres", 'CREATE DATABASE "%s" TEMPLATE template0' % self.database)
        params = dict(kv.split("=", 1) for kv in pg.split())
        os.makedirs(server.registry, exist_ok=True)
        with open(os.path.join(server.registry, "registry"), "w") as f:
            f.write("HKEY_LOCAL_MACHINE\\\\Software\\\\lumorasoft\\\\quellin\\\\ConnectString\t"
                    "driver={postgresql};server=%s:%s;database=%s;uid=%s;pwd=\n"
                    % (params.get("host", "127.0.0.1"), params["port"], self.database, params["user"]))
        os.chmod(os.path.join(server.registry, "registry"), 0o600)

    def psql(self, database, sql):
        out = subprocess.run(["psql", "-qAtX", "-F", "\t", "-v", "ON_ERROR_STOP=1",
                              "%s dbname=%s" % (self.conninfo, database), "-c", sql],
                             capture_output=True, text=True)
        if out.returncode != 0:
            raise SystemExit("psql: " + out.stderr)
        return out.stdout

    def rows(self):
        out = self.psql(self.database, "SELECT username, turename, userpassword, userremark"
                                       " FROM lumora.zq_userinfor WHERE username LIKE 'r%'")
        return [tuple(line.split("\t")) for line in out.splitlines() if line]

    def integrity(self):
        # Every btree index agrees with its table, when amcheck is at hand.
        try:
            self.psql(self.database, "CREATE EXTENSION IF NOT EXISTS amcheck")
        except SystemExit:
            return "ok (amcheck not installed: indexes not checked)"
        self.psql(self.database,
                  "SELECT bt_index_check(c.oid, true) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid"
                  " JOIN pg_am a ON a.oid = c.relam JOIN pg_namespace n ON n.oid = c.relnamespace"
                  " WHERE a.amname = 'btree' AND n.nspname IN ('lumora', 'public')")
        return "ok"

    def drop(self):
        self.psql("postgres", 'DROP DATABASE IF EXISTS "%s" WITH (FORCE)' % self.database)


def verify(check, acked_all):
    rows = check.rows()
    found = {}
    for name, true_name, password, remark in rows:
        if true_name != "T" + name or remark != remark_of(name) or not password.startswith("$argon2id$"):
            raise SystemExit("half-written row for %s" % name)
        if name in found:
            raise SystemExit("%s stored twice" % name)
        found[name] = True
    missing = [n for n in acked_all if n not in found]
    if missing:
        raise SystemExit("%d acknowledged registrations are missing, e.g. %s" % (len(missing), missing[:5]))
    integrity = check.integrity()
    if not integrity.startswith("ok"):
        raise SystemExit("integrity check: " + integrity)
    return len(rows), integrity


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--web", required=True)
    p.add_argument("--rounds", type=int, default=50)
    p.add_argument("--writers", type=int, default=8)
    p.add_argument("--engine", choices=["sqlite", "postgresql"], default="sqlite")
    p.add_argument("--pg", default="")
    p.add_argument("--max-wait", type=float, default=2.0, help="longest run before the kill, seconds")
    args = p.parse_args()
    work = tempfile.mkdtemp(prefix="lumora-crash-")
    server = Server(args, work)
    check = None
    try:
        if args.engine == "postgresql":
            check = PgCheck(server, args.pg)
        server.start()
        if args.engine == "sqlite":
            check = SqliteCheck(server)
        acked_all, tried_total = [], 0
        started = time.monotonic()
        for r in range(1, args.rounds + 1):
            stop = threading.Event()
            acked, tried, errors = [], [], []
            threads = [threading.Thread(target=writer, args=(server.port, "r%dw%d" % (r, w), stop, acked, tried, errors))
                       for w in range(args.writers)]
            for t in threads:
                t.start()
            time.sleep(random.uniform(0.2, args.max_wait))
            server.kill()
            stop.set()
            for t in threads:
                t.join()
            if errors:
                raise SystemExit(errors[0])
            acked_all += acked
            tried_total += len(tried)
            server.start()  # the engine recovers on the way up
            rows, integrity = verify(check, acked_all)
            print("round %d: %d acknowledged, %d stored in all, integrity %s" % (r, len(acked), rows, integrity),
                  flush=True)
        print("%s: %d rounds in %.0f s, %d registrations acknowledged, %d sent, none lost or torn"
              % (args.engine, args.rounds, time.monotonic() - started, len(acked_all), tried_total))
    finally:
        if server.proc and server.proc.poll() is None:
            server.kill()
        if isinstance(check, PgCheck):
            check.drop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
