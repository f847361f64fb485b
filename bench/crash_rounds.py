#!/usr/bin/env python3
"""Crash rounds: writers register accounts through the real registration
page over HTTP, and others save records that carry files (meeting notices
as sa, help-desk requests as customers of the portal), while the server is
killed with SIGKILL at a random moment; then the server is started again
and every registration and every save whose answer arrived must be there,
whole (each row carries a long remark made from its name, each file a
content made from its record and title, so a torn row or file shows),
every file any attachment row lists must be in the upload folder, and the
database must pass its integrity check. Each round also counts the files
under stored names that no row lists (the goal is none: a save writes its
new files under temporary names until it commits) and the temporaries the
start-up sweep left (those younger than --longest-save seconds).

  crash_rounds.py --server BIN --web DIR [--rounds N] [--writers N] [--file-writers N]
                  [--engine sqlite|postgresql] [--pg "host=.. port=.. user=.."] [--longest-save S]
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


def email_of(name):
    # The longest field the application keeps, that only this name gives.
    return (hashlib.sha256(name.encode()).hexdigest() * 2)[:94] + "@t.cn"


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
        # The writers all post from one address: the bounds of what a network
        # may apply for and store are not what these rounds measure.
        env = dict(os.environ, LUMORA_SA_PASSWORD=SA_PASSWORD, LUMORA_REGISTRY_ROOT=self.registry,
                   LUMORA_STAFF_REGISTRATIONS="1000000", LUMORA_PORTAL_DAY_RECORDS="1000000",
                   LUMORA_PORTAL_DAY_UPLOADS="1000000", LUMORA_PORTAL_DAY_UPLOAD_BYTES=str(1 << 40))
        if self.args.longest_save is not None:
            env["LUMORA_LONGEST_SAVE_SECONDS"] = str(self.args.longest_save)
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
            "TureName": "T" + name, "DepartMentID": "1", "Email": email_of(name)})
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


def content_of(record, title):
    # What a file of the record under the title holds: a file written in
    # part, or another's, cannot match it.
    return remark_of(record + ":" + title)[:1500].encode()


def multipart(fields, files):
    boundary = "----LumoraCrash%016x" % random.getrandbits(64)
    out = []
    for name, value in fields:
        out.append(("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n"
                    % (boundary, name, value)).encode())
    for name, file_name, data in files:
        out.append(("--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n"
                    "Content-Type: application/octet-stream\r\n\r\n" % (boundary, name, file_name)).encode())
        out.append(data + b"\r\n")
    out.append(("--%s--\r\n" % boundary).encode())
    return b"".join(out), "multipart/form-data; boundary=" + boundary


def session_of(response):
    for header, value in response.getheaders():
        if header.lower() == "set-cookie" and value.startswith("LumoraSession="):
            return value.split(";", 1)[0]
    return None


def sign_in(conn, path, fields):
    conn.request("POST", path, body=urllib.parse.urlencode(fields),
                 headers={"Content-Type": "application/x-www-form-urlencoded"})
    r = conn.getresponse()
    r.read()
    cookie = session_of(r)
    if r.status != 302 or not cookie:
        raise RuntimeError("sign-in at %s answered %d %s" % (path, r.status, r.getheader("Location")))
    return cookie


def post_files(conn, cookie, path, fields, files):
    body, kind = multipart(fields, files)
    conn.request("POST", path, body=body, headers={"Content-Type": kind, "Cookie": cookie})
    r = conn.getresponse()
    r.read()
    return r.status, r.getheader("Location") or ""


def file_titles(record):
    return [("Attach1", "a.txt", "a", content_of(record, "a")), ("Attach2", "b.doc", "b", content_of(record, "b"))]


def save_with_files(conn, cookie, page, record, fields, answered, stop, acked, tried, errors, then=None):
    """Saves one record after another, each with two files, until stopped
    or the server goes; `answered` tells a saved answer's address. `then`
    goes on with a record once saved; it answers whether to go on."""
    n = 0
    while not stop.is_set():
        n += 1
        name = record(n)
        parts = file_titles(name)
        tried.append(name)
        try:
            status, location = post_files(conn, cookie, page,
                                          fields(name) + [("AttachTitle" + f[0][6:], f[2]) for f in parts],
                                          [(f[0], f[1], f[3]) for f in parts])
        except (OSError, http.client.HTTPException):
            return
        if status != 302 or not answered(location):
            errors.append("%s of %s answered %d %s" % (page, name, status, location))
            return
        acked.append(name)
        if then and not then(name):
            return


def meeting_writer(port, prefix, stop, acked, tried, errors):
    """Meeting notices with two files each, as sa."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        cookie = sign_in(conn, "/loginverify.asp", {"UserName": "sa", "password": SA_PASSWORD})
    except (OSError, http.client.HTTPException):
        return
    notice = lambda title: [
        ("Title", title), ("MeetingDis", remark_of(title)), ("ImpDegree", "1"), ("CanYuRen", "sa;"),
        ("ZhuChiRen", "sa"), ("ShuJiYuan", "sa"), ("InOrOut", "0"), ("saddress1", "一号会议室"),
        ("SYear", "2026"), ("SMonth", "3"), ("SDay", "2"), ("SHour", "9"), ("SMinute", "0"),
        ("EYear", "2026"), ("EMonth", "3"), ("EDay", "2"), ("EHour", "10"), ("EMinute", "0")]
    save_with_files(conn, cookie, "/meetingroom/MeetingInforDo.asp", lambda n: "%sn%d" % (prefix, n), notice,
                    lambda location: "MsgSessionURL.asp" in location, stop, acked, tried, errors)


def request_writer(port, prefix, account, serial, request_type, check, stop, acked, edited, tried, errors):
    """Help-desk requests with two files each, as a customer of the portal;
    each saved request is edited once: file "b" goes and "c" comes, under
    b's serial number and so its stored name, which the save may not
    write over before it commits."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        cookie = sign_in(conn, "/customerhome/systemfile/login.asp",
                         {"action": "login", "username": account, "password": customer_password(account)})
    except (OSError, http.client.HTTPException):
        return
    request = lambda number: [
        ("AddOrEdit", "add"), ("QANumber", number), ("ReqTypeID", request_type), ("ImpDegree", "1"),
        ("UserName", account), ("ODSubject", prefix), ("ODContent", remark_of(number))]
    # Saved, the request goes to its flow's start, or is told there is no
    # default flow.
    saved = lambda location: "HomeQA_ManageSequenceDis.asp" in location or "MessageboxNone.asp" in location

    def edit(number):
        rows = check.query("SELECT a.OAID, a.FileName FROM QA_Manage q JOIN OA_XingWenAttach a"
                           " ON a.XingWenID = q.QAID AND a.Module = 'QA'"
                           " WHERE q.QANumber = '%s' AND a.FileTitle = 'b'" % number)
        if len(rows) != 1:
            errors.append("request %s lists its file b %d times" % (number, len(rows)))
            return False
        fields = [("AddOrEdit", "edit")] + request(number)[1:] + [
            ("DelAttach1", "1"), ("DelFile1", rows[0][1]), ("AttachOAID1", rows[0][0]), ("AttachTitle1", "c")]
        try:
            status, location = post_files(conn, cookie, "/HelpDesk/HomeQA_ManageDo.asp", fields,
                                          [("Attach1", "c.doc", content_of(number, "c"))])
        except (OSError, http.client.HTTPException):
            return False
        if status != 302 or not saved(location):
            errors.append("the edit of request %s answered %d %s" % (number, status, location))
            return False
        edited.append(number)
        return True

    save_with_files(conn, cookie, "/HelpDesk/HomeQA_ManageDo.asp",
                    lambda n: "%s-%014d" % (account, serial * 1000000 + n), request, saved,
                    stop, acked, tried, errors, then=edit)


def customer_password(account):
    return "Pw_" + account[-4:]  # eight characters at most, as the form takes


def prepare_customers(port, count):
    """Customers of the portal, registered through its own page."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    accounts = []
    for i in range(count):
        account = "crashkehu%d" % i
        body, kind = multipart([("addoreditinfo", "add"), ("UserName", account), ("TureName", "客户%d" % i),
                                ("UserPassWord", customer_password(account)), ("PassWord", customer_password(account)),
                                ("EmailAddress", account + "@lumora.cn")], [])
        conn.request("POST", "/HomeNewCustomerDO.asp", body=body, headers={"Content-Type": kind})
        r = conn.getresponse()
        r.read()
        if r.status != 302 or "MessageBoxNone.asp" not in (r.getheader("Location") or ""):
            raise SystemExit("registration of customer %s answered %d %s" % (account, r.status, r.getheader("Location")))
        accounts.append(account)
    return accounts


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
            return db.execute("SELECT UserName, TureName, UserPassWord, Email FROM ZQ_UserInfor"
                              " WHERE UserName LIKE 'r%'").fetchall()
        finally:
            db.close()

    def integrity(self):
        db = self.connect()
        try:
            return db.execute("PRAGMA integrity_check").fetchone()[0]
        finally:
            db.close()

    def query(self, sql):
        db = self.connect()
        try:
            return [tuple("" if v is None else str(v) for v in row) for row in db.execute(sql).fetchall()]
        finally:
            db.close()

    def execute(self, sql):
        db = self.connect()
        try:
            db.execute(sql)
            db.commit()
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
        out = self.psql(self.database, "SELECT username, turename, userpassword, email"
                                       " FROM lumora.zq_userinfor WHERE username LIKE 'r%'")
        return [tuple(line.split("\t")) for line in out.splitlines() if line]

    def query(self, sql):
        out = self.psql(self.database, "SET search_path TO lumora; " + sql)
        return [tuple(line.split("\t")) for line in out.splitlines() if line]

    def execute(self, sql):
        self.psql(self.database, "SET search_path TO lumora; " + sql)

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


ATTACHED = {
    # kind: (record and its files, the one file column of every row)
    "meetings": "SELECT r.Title, a.FileTitle, a.FileName FROM OA_MeetingReg r"
                " JOIN OA_MeetingRegAttachments a ON a.MeetingID = r.OAID",
    "requests": "SELECT q.QANumber, a.FileTitle, a.FileName FROM QA_Manage q"
                " JOIN OA_XingWenAttach a ON a.XingWenID = q.QAID AND a.Module = 'QA'",
}
LISTED = "SELECT FileName FROM OA_MeetingRegAttachments UNION ALL SELECT FileName FROM OA_XingWenAttach"


def verify_files(check, uploads, acked_saves, keep_going):
    """Every listed file is in the folder; every acknowledged save lists
    both its files, each whole. Returns the number of listed files and of
    those missing (only with keep_going, which goes on past them)."""
    listed = [r[0] for r in check.query(LISTED)]
    missing = [n for n in listed if not os.path.isfile(os.path.join(uploads, n))]
    if missing and not keep_going:
        raise SystemExit("%d listed files are missing from the upload folder, e.g. %s" % (len(missing), missing[:5]))
    for kind, sql in ATTACHED.items():
        files = {}
        for record, title, name in check.query(sql):
            if name in missing:
                continue
            with open(os.path.join(uploads, name), "rb") as f:
                if f.read() != content_of(record, title):
                    raise SystemExit("%s: the file %s of %s is not the one sent" % (kind, name, record))
            files.setdefault(record, set()).add(title)
        edited = set(acked_saves.get(kind + " edited", []))

        def whole(record):
            # An edit in flight at the kill may or may not have committed.
            return files.get(record) in ([{"a", "c"}] if record in edited else [{"a", "b"}, {"a", "c"}])

        lost = [r for r in acked_saves[kind] if not whole(r)]
        if lost and not keep_going:
            raise SystemExit("%s: %d acknowledged saves lack their files, e.g. %s" % (kind, len(lost), lost[:5]))
    return len(listed), len(missing)


def unlisted_files(check, uploads):
    """The files under stored names in the upload folder that no row lists,
    and the temporaries there."""
    listed = {r[0].lower() for r in check.query(LISTED)}
    unlisted, temporaries = [], 0
    for name in os.listdir(uploads):
        if not os.path.isfile(os.path.join(uploads, name)):
            continue
        if name == ".lumora-owner":  # the hosts' record of whose folder it is
            continue
        if name.startswith(".upload-"):
            temporaries += 1
        elif name.lower() not in listed:
            unlisted.append(name)
    return sorted(unlisted), temporaries


def verify(check, acked_all):
    rows = check.rows()
    found = {}
    for name, true_name, password, email in rows:
        if true_name != "T" + name or email != email_of(name) or not password.startswith("$argon2id$"):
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
    p.add_argument("--file-writers", type=int, default=4, help="half save meeting notices, half requests")
    p.add_argument("--keep-going", action="store_true",
                   help="count listed files that are missing instead of stopping at the first round with one")
    p.add_argument("--engine", choices=["sqlite", "postgresql"], default="sqlite")
    p.add_argument("--pg", default="")
    p.add_argument("--max-wait", type=float, default=2.0, help="longest run before the kill, seconds")
    p.add_argument("--longest-save", type=int, default=None,
                   help="LUMORA_LONGEST_SAVE_SECONDS of the server (its default when not given)")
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
        uploads = os.path.join(server.data, "file")
        # One request type for the requests; the customers who send them.
        check.execute("INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber) VALUES ('crash rounds', 0, 1)")
        request_type = check.query("SELECT MAX(ReqTypeID) FROM ZQ_ReqType")[0][0]
        meeting_writers = (args.file_writers + 1) // 2
        customers = prepare_customers(server.port, args.file_writers - meeting_writers)
        acked_all, tried_total = [], 0
        acked_saves = {"meetings": [], "requests": [], "requests edited": []}
        saves_tried, listed, missing, rounds_missing = 0, 0, 0, 0
        unlisted, temporaries, most_unlisted, most_temporaries = [], 0, 0, 0
        started = time.monotonic()
        for r in range(1, args.rounds + 1):
            stop = threading.Event()
            acked, tried, errors = [], [], []
            saved = {"meetings": [], "requests": [], "requests edited": []}
            saving = []
            threads = [threading.Thread(target=writer, args=(server.port, "r%dw%d" % (r, w), stop, acked, tried, errors))
                       for w in range(args.writers)]
            threads += [threading.Thread(target=meeting_writer,
                                         args=(server.port, "m%dw%d" % (r, w), stop, saved["meetings"], saving, errors))
                        for w in range(meeting_writers)]
            threads += [threading.Thread(target=request_writer,
                                         args=(server.port, "q%dw%d" % (r, w), a, r, request_type, check, stop,
                                               saved["requests"], saved["requests edited"], saving, errors))
                        for w, a in enumerate(customers)]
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
            for kind in saved:
                acked_saves[kind] += saved[kind]
            saves_tried += len(saving)
            server.start()  # the engine recovers on the way up
            rows, integrity = verify(check, acked_all)
            listed, now_missing = verify_files(check, uploads, acked_saves, args.keep_going)
            rounds_missing += 1 if now_missing > missing else 0
            missing = now_missing
            unlisted, temporaries = unlisted_files(check, uploads)
            most_unlisted = max(most_unlisted, len(unlisted))
            most_temporaries = max(most_temporaries, temporaries)
            print("round %d: %d acknowledged, %d stored in all, %d saves with files acknowledged, %d files listed,"
                  " %d missing, %d unlisted under stored names%s, %d temporaries left, integrity %s"
                  % (r, len(acked), rows, len(saved["meetings"]) + len(saved["requests"]), listed, missing,
                     len(unlisted), " (e.g. %s)" % unlisted[:3] if unlisted else "", temporaries, integrity),
                  flush=True)
        print("%s: %d rounds in %.0f s, %d registrations acknowledged, %d sent; %d saves with files acknowledged"
              " (%d meetings, %d requests, %d of them edited to replace a file under its name), %d sent,"
              " %d files listed, %s; %d unlisted under stored names at the end (%d at most after a round),"
              " %d temporaries left (%d at most)"
              % (args.engine, args.rounds, time.monotonic() - started, len(acked_all), tried_total,
                 len(acked_saves["meetings"]) + len(acked_saves["requests"]), len(acked_saves["meetings"]),
                 len(acked_saves["requests"]), len(acked_saves["requests edited"]), saves_tried, listed,
                 "%d missing after %d of the kills" % (missing, rounds_missing) if missing
                 else "none missing, lost or torn", len(unlisted), most_unlisted, temporaries, most_temporaries))
    finally:
        if server.proc and server.proc.poll() is None:
            server.kill()
        if isinstance(check, PgCheck):
            check.drop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
