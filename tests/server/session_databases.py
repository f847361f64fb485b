#!/usr/bin/env python3
"""A session belongs to the database it signed in on.

One table, on the embedded engine and on PostgreSQL: an installation with
two hosts, on each a staff session (sa) and a customer session (kehu01)
signed in on the database served. A switch to another database with
--restart yes, through the window's 是, or a take-over of another
installation's database: every session is signed out at its next request,
on every host, and a fresh sign-in on the new database works. The same
database again (the same text, or another name of its server with another
password) and a switch the hosts cannot take: every session goes on. A
restore with a host running: the sessions of the accounts the archive
keeps go on, the account it holds disabled is signed out.

Each request is made once the store holds every host's record of the
restart (or, after a restore, the host has said it restarted), never after
a sleep.

  session_databases.py BIN_FOLDER SOURCE_FOLDER
"""
import os
import shutil
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import programs  # noqa: E402
import restart_outcomes as ro  # noqa: E402

CUSTOMER = "kehu01"


def customer_sign_in(browser):
    browser.request("/customerhome/systemfile/login.asp")
    browser.request("/customerhome/systemfile/login.asp",
                    {"username": CUSTOMER, "password": ro.SAMPLE_PASSWORD, "action": "login"})
    return customer_signed_in(browser)


def customer_signed_in(browser):
    """Whether a page only a signed-in customer opens opens."""
    status, _, body = browser.request("/HelpDesk/HomeQA_Manage.asp")
    return status == 200 and "请首先登录系统" not in body


class Sessions:
    """On each host: sa's and the customer's browsers, signed in."""

    def __init__(self, inst):
        self.inst = inst
        self.staff, self.customers = [], []
        for host in inst.hosts:
            staff, customer = programs.Browser(host.base), programs.Browser(host.base)
            ro.expect(staff.sign_in("sa", ro.MARKER), f"sa does not sign in at {host.base}")
            ro.expect(customer_sign_in(customer), f"{CUSTOMER} does not sign in at {host.base}")
            ro.expect(ro.staff_signed_in(staff) and customer_signed_in(customer), "the sessions do not hold")
            self.staff.append(staff)
            self.customers.append(customer)

    def after(self, what):
        """Once every host has recorded `what` for the request asked."""
        for host in self.inst.hosts:
            ro.expect(ro.until(lambda h=host: self.inst.answered(h, what)),
                      f"no record '{what}' of {host.process.pid}: {self.inst.restarts()}")

    def expect(self, signed_in, where):
        for i, (staff, customer) in enumerate(zip(self.staff, self.customers)):
            ro.expect(ro.staff_signed_in(staff) == signed_in,
                      f"{where}: sa's session on host {i} is {'signed out' if signed_in else 'still signed in'}")
            ro.expect(customer_signed_in(customer) == signed_in,
                      f"{where}: the customer's session on host {i} is "
                      f"{'signed out' if signed_in else 'still signed in'}")

    def fresh_sign_in(self):
        for host in self.inst.hosts:
            ro.expect(programs.Browser(host.base).sign_in("sa", ro.MARKER),
                      f"sa does not sign in afresh at {host.base}: {host.text()}")


# ---------------------------------------------------------------- engines

def sample_flags(pg, server="127.0.0.1", database="--sample"):
    return ["--postgresql", "--server", server, "--port", pg.port, "--uid", pg.user,
            *(["--sample"] if database == "--sample" else ["--database", database])]


class Embedded:
    name = "embedded"

    def installation(self, label, hosts=2):
        inst = ro.Installation(f"{self.name} {label}")
        for _ in range(hosts):
            inst.start()
        return inst

    def another(self):
        return ["--embedded", "--production"]

    def same_again(self):
        return ["--embedded", "--sample"]

    def cannot_take(self):
        return ro.embedded_rows()[0]["setup"]()

    def sql(self, inst, statement):
        db = sqlite3.connect(os.path.join(inst.data, "LumoraOASample.db"), timeout=ro.LIMIT)
        db.create_collation("OA", lambda a, b: (a.lower().rstrip() > b.lower().rstrip()) -
                            (a.lower().rstrip() < b.lower().rstrip()))
        with db:
            db.execute(statement)
        db.close()


class Server:
    name = "PostgreSQL"

    def __init__(self, pg):
        self.pg = pg

    def installation(self, label, hosts=2):
        """One whose hosts serve a new LumoraOASample on the server."""
        inst = ro.Installation(f"{self.name} {label}")
        # The pair is the row's alone: an earlier row's marks go with it.
        self.pg.sql('DROP DATABASE IF EXISTS "LumoraOA" WITH (FORCE)')
        ro.make_database(self.pg, "LumoraOASample", "plain")
        done = inst.tool(sample_flags(self.pg) + ["--restart", "no"])
        ro.expect(done.returncode in (0, 3), f"the switch to the server: {done.stdout} {done.stderr}")
        for _ in range(hosts):
            inst.start()
        return inst

    def another(self):
        ro.make_database(self.pg, "LumoraOA", "plain")
        return sample_flags(self.pg, database="LumoraOA")

    def same_again(self):
        # Another name of the server, another password (one it does not ask).
        return sample_flags(self.pg, server="localhost") + ["--pwd", "Another_1"]

    def cannot_take(self):
        return ["--postgresql", "--server", "127.0.0.1", "--port", "1", "--uid", self.pg.user, "--sample"]

    def sql(self, inst, statement):
        self.pg.sql("SET search_path = lumora; " + statement, "LumoraOASample")


# ---------------------------------------------------------------- rows

def switched(engine, restart, label, flags_of=None):
    """A switch the hosts take (to another database, or `flags_of`'s):
    every session ends, a fresh sign-in works."""
    inst = engine.installation(label)
    try:
        sessions = Sessions(inst)
        flags = (flags_of or engine.another)()
        if restart == "window":
            _, said = ro.through_the_window(inst, {"setup": lambda: flags})
            ro.expect("数据库配置成功." in said, f"the window's switch: {said}")
        else:
            done = inst.tool(flags + ["--restart", "yes"])
            ro.expect(done.returncode == 0, f"the switch: {done.returncode} {done.stdout} {done.stderr}")
        sessions.after("took")
        sessions.expect(False, f"after the {label}")
        sessions.fresh_sign_in()
    finally:
        inst.stop()


def kept(engine, flags_of, label, what):
    inst = engine.installation(label)
    try:
        sessions = Sessions(inst)
        done = inst.tool(flags_of() + ["--restart", "yes"])
        ro.expect(done.returncode == (0 if what == "took" else 4),
                  f"status {done.returncode}: {done.stdout} {done.stderr}")
        sessions.after(what)
        sessions.expect(True, label)
    finally:
        inst.stop()


def taken_over(engine):
    """Another installation's database, its marks gone for a day: taken
    over, and the sessions of the database left end."""
    pg = engine.pg
    other = ro.Installation("PostgreSQL taken over")
    try:
        ro.make_database(pg, "TK", "plain")
        done = other.tool(sample_flags(pg, database="TK") + ["--restart", "no"])
        ro.expect(done.returncode in (0, 3), f"the other's switch: {done.stdout} {done.stderr}")
        other.start()
    finally:
        other.stop()
    pg.sql("UPDATE lumora.oa_storemark SET refreshtime = refreshtime - interval '2 days',"
           " refreshutc = refreshutc - interval '2 days'", "TK")
    switched(engine, "yes", "take-over", lambda: sample_flags(pg, database="TK") + ["--take-over"])


def restored(engine):
    """An archive made while zhangwei was disabled, restored with the host
    running: sa's and the customer's sessions go on, zhangwei's ends."""
    inst = engine.installation("restored", hosts=1)
    try:
        host = inst.hosts[0]
        archive = os.path.join(inst.folder, "before.tar.zst")
        engine.sql(inst, "UPDATE ZQ_UserInfor SET AccountState = '0' WHERE UserName = 'zhangwei'")
        done = ro.run([ro.program("QuellinBackUp"), "--backup", archive], inst.folder, inst.env)
        ro.expect(done.returncode == 0, f"the backup: {done.stdout} {done.stderr}")
        engine.sql(inst, "UPDATE ZQ_UserInfor SET AccountState = '1' WHERE UserName = 'zhangwei'")
        sessions = Sessions(inst)
        zhangwei = programs.Browser(host.base)
        ro.expect(zhangwei.sign_in("zhangwei", ro.SAMPLE_PASSWORD), "zhangwei does not sign in")
        restarts = len(host.text())
        # The row is about sessions, not the disk the machine has left.
        done = ro.run([ro.program("QuellinBackUp"), "--restore", archive, "--yes"], inst.folder,
                      dict(inst.env, LUMORA_RESTORE_RESERVE="0"))
        ro.expect(done.returncode == 0, f"the restore: {done.stdout} {done.stderr}")
        ro.expect(host.wait_for(r"^Lumora restarted", restarts), f"the host did not restart: {host.text()}")
        sessions.expect(True, "after the restore")
        ro.expect(not ro.staff_signed_in(zhangwei), "zhangwei, disabled in the archive, is still signed in")
    finally:
        inst.stop()


def table(engine):
    rows = [
        ("a switch to another database, --restart yes", lambda: switched(engine, "yes", "switch")),
        ("the same database again", lambda: kept(engine, engine.same_again, "same", "took")),
        ("a switch the hosts cannot take", lambda: kept(engine, engine.cannot_take, "kept", "kept")),
        ("a restore with a host running", lambda: restored(engine)),
    ]
    if shutil.which("tmux"):
        rows.append(("a switch through the window's 是", lambda: switched(engine, "window", "window")))
    if isinstance(engine, Server):
        rows.append(("a take-over", lambda: taken_over(engine)))
    return [(f"{engine.name}: {name}", check) for name, check in rows]


def main():
    situations = table(Embedded())
    pg = ro.Postgres() if shutil.which("psql") else None
    if pg and pg.conninfo:
        situations += table(Server(pg))
    else:
        print("session databases: no PostgreSQL test server, its rows skipped", flush=True)
    ro.run_situations(situations, (pg,), "session databases")


if __name__ == "__main__":
    main()
