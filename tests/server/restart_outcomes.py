#!/usr/bin/env python3
"""A switch the hosts cannot take leaves them on the database they serve,
and the set-up tool says what every host did.

One table: each row a stored connection the installation's host cannot
open or prepare (a password the server refuses, none for want of a
terminal, Ctrl-D at the prompt, the server not answering, a role without
the right to create, the database dropped between the tool's check and
the restart), run with the host running and signed in, then without a
host. A password the server refuses is not stored (status 1, the host on
its database, the next start serving it). Every other row is stored: with
the host, status 4 naming the host, its record in the store saying it
kept its database, sa signing in with the password of the database served
before, the host's log naming the stored database and why; without, the
next start refuses as it does for a database it cannot open. A host that
kept its database takes the stored one at the next restart that can open
it. Two hosts of one store: both took it, success; one stopped (SIGSTOP),
status 4 naming it as not answering within the wait its test setting
shortens.

Each wait is for an event (a line printed, a record written, a program's
end); a generous limit is a safety net only.

  restart_outcomes.py BIN_FOLDER SOURCE_FOLDER
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import programs  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
LIMIT = 120  # seconds: a safety net, never a measure
TMP = tempfile.mkdtemp(prefix="restart-outcomes-")
ENV = {k: v for k, v in os.environ.items() if not k.startswith("LUMORA_") and not k.startswith("PG")}
ENV.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", LUMORA_LOGIN_FAILURES="1000")
MARKER = "Kept_1"  # sa's password in the database served before
PG_PASSWORD = "Pg_pw_1"
failures = []


class Failed(Exception):
    pass


def expect(ok, text):
    if not ok:
        raise Failed(text)


def program(name):
    return os.path.join(BIN, name)


def run(args, cwd, env=None, stdin=subprocess.DEVNULL):
    return subprocess.run(args, cwd=cwd, env=env or ENV, capture_output=True, text=True, timeout=LIMIT, stdin=stdin)


def until(condition):
    return programs.until(condition, LIMIT)


class Installation:
    def __init__(self, name):
        self.folder = os.path.join(TMP, name)
        os.makedirs(self.folder)
        self.data = os.path.join(self.folder, "data")
        self.store = os.path.join(self.data, "registry")
        self.env = dict(ENV, LUMORA_REGISTRY_ROOT=self.store, LUMORA_SA_PASSWORD=MARKER)
        done = run([program("lumora-server"), "--data", self.data, "--sample", "--prepare-only"], self.folder,
                   self.env)
        expect(done.returncode == 0, f"{name} was not prepared: {done.stdout} {done.stderr}")
        self.hosts = []

    def start(self):
        log = os.path.join(self.folder, f"host{len(self.hosts)}.log")
        host = programs.Started([program("lumora-server"), "--port", "0", "--data", self.data, "--web",
                                 os.path.join(SOURCE, "web")], log, self.env, self.folder)
        expect(host.serving(), f"the host did not serve: {host.text()}")
        self.hosts.append(host)
        return host

    def stop(self):
        for h in self.hosts:
            os.kill(h.process.pid, signal.SIGCONT)
            h.stop()
        self.hosts = []

    def registry(self):
        with open(os.path.join(self.store, "registry"), encoding="utf-8") as f:
            return f.read()

    def asked(self):
        return self.restarts()[0]

    def restarts(self):
        """The request last asked on this machine (the only one here), and
        each host's recorded line by pid."""
        asked, lines = None, {}
        try:
            with open(os.path.join(self.store, "restarts"), encoding="utf-8") as f:
                for line in f:
                    if line.startswith("asked "):
                        asked = line.split()[2]
                    else:
                        lines[int(line.split(" ", 1)[0])] = line.rstrip("\n")
        except FileNotFoundError:
            pass
        return asked, lines

    def answered(self, host, what):
        """Whether the host recorded `what` (took, kept) for the request last asked."""
        asked, lines = self.restarts()
        head = lines.get(host.process.pid, "").split("\t", 1)[0].split()
        return asked is not None and len(head) == 6 and head[4] == asked and head[5] == what

    def tool(self, flags, stdin=subprocess.DEVNULL, env=None):
        return run([program("DbLinkSetup"), *flags], self.folder, dict(self.env, **(env or {})), stdin)

    def tool_on_a_terminal(self, flags, prompt, answer, env=None):
        """The tool with a pty for its terminal, the answer typed once the
        prompt shows."""
        status, text, answered = programs.on_a_terminal([program("DbLinkSetup"), *flags], self.folder,
                                                        dict(self.env, **(env or {})), prompt, answer, LIMIT)
        expect(status is not None, f"the tool waits: {text}")
        expect(answered, f"the tool asked for nothing: {text}")
        return subprocess.CompletedProcess(flags, status, text, text)


# ---------------------------------------------------------------- the window

def flat(text):
    """A screen's text without its frames and blanks, so that a line the box
    broke reads whole."""
    return re.sub(r"[\s│─┌┐└┘├┤]", "", text)


class Window:
    """DbLinkSetup's window in a tmux of 120 x 40 of its own."""
    opened = 0

    def __init__(self, inst, env):
        Window.opened += 1
        self.tmux = ["tmux", "-u", "-f", "/dev/null", "-L", f"restart-outcomes-{os.getpid()}-{Window.opened}"]
        given = dict(inst.env, TERM="xterm-256color", **env)
        assigned = " ".join(f"{k}={shlex.quote(v)}" for k, v in given.items() if k.startswith(("LUMORA_", "LANG", "LC_", "TERM", "PATH")))
        subprocess.run(self.tmux + ["new-session", "-d", "-s", "w", "-x", "120", "-y", "40", "-c", inst.folder,
                                    f"env {assigned} {shlex.quote(program('DbLinkSetup'))}"], check=True)

    def screen(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p", "-t", "w"], capture_output=True, text=True).stdout

    def wait_for(self, *texts):
        """The screen, flattened, once it shows one of the texts."""
        shown = [""]

        def showing():
            shown[0] = flat(self.screen())
            return any(flat(t) in shown[0] for t in texts)
        expect(until(showing), f"the window does not show {texts}: {self.screen()}")
        return shown[0]

    def keys(self, *keys, literal=False):
        subprocess.run(self.tmux + ["send-keys", "-t", "w"] + (["-l"] if literal else []) + list(keys), check=True)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)


def through_the_window(inst, row):
    """OK and 是 in the window on the stored text (the password fields
    typed when the row gives one): what its last box said."""
    env = {"LUMORA_TEST_BEFORE_RESTART": row["seam"]} if row.get("seam") else {}
    flags = row["setup"]()
    password = row["extra"][1] if "extra" in row else None
    # The stored text the window shows: OK then stores the same again.
    done = inst.tool(flags + ["--restart", "no"], env=env)
    expect(done.returncode in (0, 4), f"the text for the window: {done.stdout} {done.stderr}")
    w = Window(inst, env)
    try:
        w.wait_for("数据库连接参数")
        if password is not None:
            w.keys("Tab", "Tab", "Tab")
            w.keys(password, literal=True)
            w.keys("Tab")
            w.keys(password, literal=True)
        w.keys("M-o")
        shown = w.wait_for("是否需要重新启动", "拒绝了用户")
        if "是否需要重新启动" in shown:
            w.keys("y")
            shown = w.wait_for("继续使用原来的数据库", "数据库配置成功.", "没有回应")
        return done, shown
    finally:
        w.close()


# ---------------------------------------------------------------- PostgreSQL

class Postgres:
    def __init__(self):
        self.folder = os.path.join(TMP, "pg")
        done = run(["bash", os.path.join(SOURCE, "scripts", "pg-test-server.sh"), "start", self.folder], TMP)
        m = re.search(r"^LUMORA_TEST_PG=(.*)$", done.stdout, re.M)
        self.conninfo = m.group(1) if done.returncode == 0 and m else None
        if self.conninfo:
            self.port = re.search(r"port=(\d+)", self.conninfo).group(1)
            self.user = re.search(r"user=(\S+)", self.conninfo).group(1)

    def sql(self, statement, database="postgres"):
        done = run(["psql", "-qtA", f"{self.conninfo} dbname={database}", "-c", statement], TMP)
        expect(done.returncode == 0, f"{statement}: {done.stderr}")
        return done.stdout.strip()

    def drop_command(self, database):
        return f"psql -q '{self.conninfo} dbname=postgres' -c 'DROP DATABASE \"{database}\" WITH (FORCE)'"

    def stop(self):
        run(["bash", os.path.join(SOURCE, "scripts", "pg-test-server.sh"), "stop", self.folder], TMP)


def server_flags(pg, user, database, port=None):
    chosen = ["--production"] if database == "LumoraOA" else ["--database", database]
    return ["--postgresql", "--server", "127.0.0.1", "--port", port or pg.port, "--uid", user] + chosen


def make_database(pg, name, kind):
    """A new database: owned by the role that signs in with its password,
    one the other roles may not create in, or a plain one."""
    pg.sql(f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)')
    pg.sql(f'CREATE DATABASE "{name}"{" OWNER lumora_password" if kind == "owned" else ""} TEMPLATE template0')
    if kind == "no rights":
        pg.sql(f'REVOKE CREATE, TEMPORARY ON DATABASE "{name}" FROM PUBLIC')
        pg.sql("REVOKE CREATE ON SCHEMA public FROM PUBLIC", name)


# Each row: how the tool is run (flags for a database of a kind; a
# terminal's answer to the password prompt; the seam between its check and
# the restart), whether the text is stored, and what the host's log names.
# The window chooses only the sample and the production database: its rows
# make LumoraOA of the row's kind.
def rows(pg, database=None):
    def flags(user, name, kind, port=None):
        def setup():
            make_database(pg, database or name, kind)
            return server_flags(pg, user, database or name, port)
        return {"setup": setup, "database": database or name}
    d = database
    return [
        {"name": "a password the server refuses", **flags("lumora_password", "DW", "owned"),
         "extra": ["--pwd", "wrong"], "stored": False,
         "words": ["拒绝了用户 lumora_password 的密码", "password authentication failed", "没有保存任何设置"]},
        {"name": "no password for want of a terminal", **flags("lumora_password", "DW", "owned"),
         "stored": True, "log": [d or "DW", "password"]},
        {"name": "Ctrl-D at the prompt", **flags("lumora_password", "DW", "owned"), "answer": "\x04",
         "stored": True, "log": [d or "DW", "password"]},
        {"name": "the server not answering", **flags(pg.user, "DW", "owned", port="1"),
         "stored": True, "log": [d or "DW", "127.0.0.1:1"]},
        {"name": "a role without the right to create", **flags("lumora_norights", "DN", "no rights"),
         "stored": True, "log": [d or "DN", "permission denied"]},
        {"name": "the database dropped after the check", **flags(pg.user, "DD", "plain"),
         "seam": pg.drop_command(d or "DD"), "stored": True, "log": [d or "DD", "does not exist"]},
    ] + embedded_rows()


def embedded_rows():
    """The embedded engine's: a damaged database file in a folder of its own."""
    def damaged():
        folder = tempfile.mkdtemp(dir=TMP, prefix="damaged ")
        with open(os.path.join(folder, "LumoraOA.db"), "wb") as f:
            f.write(b"not a database, " * 512)
        return ["--embedded", "--folder", folder, "--production"]
    return [{"name": "a damaged embedded database", "setup": damaged, "stored": True, "log": ["LumoraOA", "文件夹"]}]


def run_row(inst, row, restart="yes"):
    flags = row["setup"]() + row.get("extra", []) + ["--restart", restart]
    env = {"LUMORA_TEST_BEFORE_RESTART": row["seam"]} if row.get("seam") else {}
    if "answer" in row:
        return inst.tool_on_a_terminal(flags, "的密码", row["answer"], env)
    return inst.tool(flags, env=env)


def with_a_host(pg, row, window=False):
    inst = Installation(("window " if window else "host ") + row["name"])
    try:
        host = inst.start()
        browser = programs.Browser(host.base)
        expect(browser.sign_in("sa", MARKER), "sa does not sign in before the switch")
        before = inst.registry()
        if window:
            pre, said = through_the_window(inst, row)
            before = inst.registry() if not row["stored"] else before
            status = {"拒绝了用户" in said: 1, "继续使用原来的数据库" in said: 4}.get(True, 0)
            words = [flat(w) for w in row.get("words", [])]
            named = flat(f"进程 {host.process.pid}")
        else:
            done = run_row(inst, row)
            said, status = done.stdout + done.stderr, done.returncode
            words, named = row.get("words", []), f"进程 {host.process.pid}"
        expect("数据库配置成功." not in said, f"told as a success: {said}")
        if not row["stored"]:
            expect(status == 1, f"status {status}: {said}")
            for w in words:
                expect(w in said, f"the refusal does not say {w}: {said}")
            expect(inst.registry() == before, "the refused password was stored")
            expect(inst.asked() is None, "a restart was asked for")
        else:
            expect(status == 4, f"status {status}: {said}")
            expect(named in said and "继续使用原来的数据库" in said,
                   f"the host is not named as keeping its database: {said}")
            expect(inst.registry() != before, "nothing was stored")
            expect(until(lambda: inst.answered(host, "kept")), f"no record of the kept database: {inst.restarts()}")
            line = host.wait_for(r"^lumora-server: restart: .*继续使用原来的数据库。$")
            expect(line and all(w in line.group(0) for w in row["log"]),
                   f"the log does not name {row['log']}: {host.text()}")
        expect(programs.Browser(host.base).sign_in("sa", MARKER), f"sa no longer signs in: {host.text()}")
        expect(browser.sign_in("sa", MARKER), "the signed-in session no longer works")
        if row.get("seam"):
            # Back again, the text kept from is taken at the next restart.
            row["setup"]()
            asked = inst.asked()
            os.kill(host.process.pid, signal.SIGHUP)
            expect(until(lambda: inst.restarts()[1].get(host.process.pid, "").split(" ")[4:5] == [asked]
                         and inst.answered(host, "took")),
                   f"the restart did not take DD: {inst.restarts()} {host.text()}")
            expect(pg.sql("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'lumora'",
                          row["database"]) != "0", f"{row['database']} was not prepared")
    finally:
        inst.stop()


def without_a_host(pg, row):
    inst = Installation("alone " + row["name"])
    before = inst.registry()
    done = run_row(inst, row)
    said = done.stdout + done.stderr
    if not row["stored"]:
        expect(done.returncode == 1 and inst.registry() == before, f"status {done.returncode}: {said}")
        host = inst.start()
        expect(programs.Browser(host.base).sign_in("sa", MARKER), "the next start does not serve the database")
        inst.stop()
        return
    expect(done.returncode == 3 and "没有找到本安装在本机运行的Web服务器" in said, f"status {done.returncode}: {said}")
    start = run([program("lumora-server"), "--port", "0", "--data", inst.data, "--web", os.path.join(SOURCE, "web")],
                inst.folder, inst.env)
    expect(start.returncode == 1, f"the next start: {start.returncode} {start.stdout} {start.stderr}")
    expect("无法准备连接字符串指定的数据库" in start.stderr and "Lumora serving" not in start.stdout,
           f"the next start's words: {start.stderr}")


# ---------------------------------------------------------------- two hosts

def two_hosts():
    inst = Installation("two hosts")
    try:
        first, second = inst.start(), inst.start()
        outside = os.path.join(TMP, "two hosts' outside 文件夹")
        os.makedirs(outside)
        # Both running: both take it.
        done = inst.tool(["--embedded", "--production", "--restart", "yes"])
        expect(done.returncode == 0 and "数据库配置成功." in done.stdout, f"both running: {done.stdout} {done.stderr}")
        expect(inst.answered(first, "took") and inst.answered(second, "took"), f"records: {inst.restarts()}")
        # One stopped: named as not answering, within the shortened wait.
        os.kill(second.process.pid, signal.SIGSTOP)
        done = inst.tool(["--embedded", "--folder", outside, "--sample", "--restart", "yes"],
                         env={"LUMORA_TEST_RESTART_WAIT_MS": "1500"})
        said = done.stdout + done.stderr
        expect(done.returncode == 4, f"one stopped: status {done.returncode}: {said}")
        expect(f"进程 {second.process.pid} 的Web服务器在 2 秒内没有回应" in said, f"the stopped host: {said}")
        expect(f"进程 {first.process.pid}" not in said, f"the host that took it is named: {said}")
        expect("数据库配置成功" not in said, f"told as a success: {said}")
        expect(inst.answered(first, "took"), f"the running host: {inst.restarts()}")
        os.kill(second.process.pid, signal.SIGCONT)
        expect(until(lambda: inst.answered(second, "took")), f"continued, it did not take it: {inst.restarts()}")
    finally:
        inst.stop()


def main():
    situations = [("two hosts of one store", two_hosts)]
    pg = Postgres() if shutil.which("psql") else None
    if pg and pg.conninfo:
        pg.sql(f"CREATE ROLE lumora_password LOGIN PASSWORD '{PG_PASSWORD}'")
        pg.sql("CREATE ROLE lumora_norights LOGIN")
        table, in_the_window = rows(pg), rows(pg, "LumoraOA")
    else:
        print("restart outcomes: no PostgreSQL test server, its rows skipped", flush=True)
        table = in_the_window = embedded_rows()
    for row in table:
        situations.append((row["name"] + ", the host running", lambda r=row: with_a_host(pg, r)))
        situations.append((row["name"] + ", no host", lambda r=row: without_a_host(pg, r)))
    for row in in_the_window if shutil.which("tmux") else []:
        if "answer" not in row:
            situations.append((row["name"] + ", the window's 是", lambda r=row: with_a_host(pg, r, window=True)))
    try:
        for name, check in situations:
            try:
                check()
                print(f"ok: {name}", flush=True)
            except Failed as e:
                failures.append(f"{name}: {e}")
                print(f"FAIL: {name}: {e}", flush=True)
            except Exception:
                failures.append(f"{name}: {traceback.format_exc()}")
                print(f"FAIL: {name}: {traceback.format_exc()}", flush=True)
    finally:
        if pg:
            pg.stop()
        shutil.rmtree(TMP, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("restart outcomes: ok")


main()
