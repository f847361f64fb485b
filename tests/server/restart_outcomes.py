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
shortens, and named only after the running host's record is in the store.
A password refused is known by its code, whatever language the server
speaks: the refusal rows run against a server speaking English and one
speaking Chinese; a role that may not sign in (28000) is stored as before.
Two more servers are set up as shared ones commonly are: a role allowed
only its own databases (its postgres dropped too), and sign-ins over SSL
only, where libpq's second attempt is refused before any password: a
wrong password is refused by --pwd, the prompt and the window, the right
one taken. The same database under a role without LOGIN prints the way
back, which goes back; a trusted role needs no password words; a new
embedded database another program holds locked is named by the host's
reason within the tool's wait.

Each wait is for an event (a line printed, a record written, a program's
end); a generous limit is a safety net only. The tool runs from a folder of
its own whose restart script runs the installation's and then waits until
every host the row names has recorded its answer, so that the tool's own
wait starts only once they have, however slowly a host prepares. The seam
between the tool's check and the restart is a FIFO: the tool waits there
while the test drops the database itself.

  restart_outcomes.py BIN_FOLDER SOURCE_FOLDER
"""
import os
import re
import shlex
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hosts_account  # noqa: E402
import programs  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
LIMIT = 120  # seconds: a safety net, never a measure
TMP = tempfile.mkdtemp(prefix="restart-outcomes-")
ENV = {k: v for k, v in os.environ.items() if not k.startswith("LUMORA_") and not k.startswith("PG")}
ENV.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", LUMORA_LOGIN_FAILURES="1000")
MARKER = "Kept_1"  # sa's password in the database served before
SAMPLE_PASSWORD = "Sample_1"
PG_PASSWORD = "Pg_pw_1"
failures = []


class Failed(Exception):
    pass


def expect(ok, text):
    if not ok:
        raise Failed(text)


def program(name):
    return os.path.join(TOOL_BIN if name == "DbLinkSetup" else BIN, name)


# The tool with a restart script of the test's beside it: the installation's
# script, then a wait until every host named by RESTART_OUTCOMES_HOSTS has
# recorded its answer to the request asked.
TOOL_BIN = os.path.join(TMP, "tool bin")
os.makedirs(TOOL_BIN)
shutil.copy2(os.path.join(BIN, "DbLinkSetup"), TOOL_BIN)
with open(os.path.join(TOOL_BIN, "Resetweb.sh"), "w") as f:
    f.write(f"""#!{sys.executable}
import os, subprocess, sys
sys.dont_write_bytecode = True
sys.path.insert(0, {os.path.dirname(os.path.abspath(__file__))!r})
import programs
status = subprocess.call([{os.path.join(BIN, "Resetweb.sh")!r}])
store, hosts = os.environ.get("LUMORA_REGISTRY_ROOT", ""), os.environ.get("RESTART_OUTCOMES_HOSTS", "").split()
if hosts:
    programs.until(lambda: all(programs.restart_answered(store, int(h)) for h in hosts), {LIMIT})
sys.exit(status)
""")
os.chmod(os.path.join(TOOL_BIN, "Resetweb.sh"), 0o755)


class Seam:
    """The FIFO the tool waits at between its check and the restart: the
    change is made once the tool is there, then the tool goes on."""

    made = 0

    def __init__(self, change):
        Seam.made += 1
        self.path = os.path.join(TMP, f"seam {Seam.made}")
        os.mkfifo(self.path)
        self.change, self.error = change, None
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        try:
            with open(self.path, "w") as f:  # once the tool opens it
                try:
                    self.change()
                except Exception as e:  # noqa: BLE001 - told by the row
                    self.error = e
                f.write("go\n")
        except OSError as e:
            self.error = e

    def done(self):
        """The change was made, or why not; the thread let go."""
        if self.thread.is_alive():
            fd = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)
            self.thread.join(LIMIT)
            os.close(fd)
            return False
        return self.error is None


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
        self.env = dict(ENV, LUMORA_REGISTRY_ROOT=self.store, LUMORA_SA_PASSWORD=MARKER,
                        LUMORA_SAMPLE_PASSWORD=SAMPLE_PASSWORD)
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

    def files(self):
        """Every file of the store, byte for byte, but the empty lock files a
        program's first run leaves (they hold nothing)."""
        found = {}
        for folder, _, names in os.walk(self.store):
            for name in names:
                with open(os.path.join(folder, name), "rb") as f:
                    text = f.read()
                if not (name.endswith(".lock") and not text):
                    found[os.path.relpath(os.path.join(folder, name), self.store)] = text
        return found

    def asked(self):
        return self.restarts()[0]

    def restarts(self):
        return programs.restart_records(self.store)

    def answered(self, host, what):
        """Whether the host recorded `what` (took, kept) for the request last asked."""
        return programs.restart_answered(self.store, host.process.pid, what)

    def waited_for(self):
        """The restart script waits for the records of every running host."""
        return {"RESTART_OUTCOMES_HOSTS": " ".join(str(h.process.pid) for h in self.hosts)}

    def tool(self, flags, stdin=subprocess.DEVNULL, env=None):
        return run([program("DbLinkSetup"), *flags], self.folder, {**self.env, **self.waited_for(), **(env or {})},
                   stdin)

    def tool_on_a_terminal(self, flags, prompt, answer, env=None):
        """The tool with a pty for its terminal, the answer typed once the
        prompt shows."""
        status, text, answered = programs.on_a_terminal([program("DbLinkSetup"), *flags], self.folder,
                                                        {**self.env, **self.waited_for(), **(env or {})}, prompt,
                                                        answer, LIMIT)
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
        given = {**inst.env, "TERM": "xterm-256color", **inst.waited_for(), **env}
        assigned = " ".join(f"{k}={shlex.quote(v)}" for k, v in given.items()
                            if k.startswith(("LUMORA_", "LANG", "LC_", "TERM", "PATH", "RESTART_OUTCOMES_")))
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
    flags = row["setup"]()
    password = row["extra"][1] if "extra" in row else None
    # The stored text the window shows: OK then stores the same again.
    done = inst.tool(flags + ["--restart", "no"])
    expect(done.returncode in (0, 4), f"the text for the window: {done.stdout} {done.stderr}")
    seam = Seam(row["seam"]) if row.get("seam") else None
    w = Window(inst, {"LUMORA_TEST_BEFORE_RESTART": seam.path} if seam else {})
    try:
        w.wait_for("数据库连接参数")
        if password is not None:
            w.keys("Tab", "Tab", "Tab")
            w.keys(password, literal=True)
            w.keys("Tab")
            w.keys(password, literal=True)
        w.keys("M-o")
        shown = w.wait_for("是否需要重新启动", "拒绝了用户", "即将改用另一个数据库")
        if "即将改用另一个数据库" in shown:
            # The hosts serve another database than the one stored: the
            # switch is said first.
            w.keys("Enter")
            shown = w.wait_for("是否需要重新启动")
        if "是否需要重新启动" in shown:
            w.keys("y")
            shown = w.wait_for("继续使用原来的数据库", "数据库配置成功.", "没有回应")
        if seam:
            expect(seam.done(), f"the change at the seam: {seam.error}")
        return done, shown
    finally:
        w.close()


# ---------------------------------------------------------------- PostgreSQL

class Postgres:
    def __init__(self, language=None, name=None, prepare=None):
        """A test server; one given a language speaks it (gettext's LANGUAGE,
        honoured since its messages' locale is C.UTF-8, not C); `prepare`,
        a shell script's text, is run on its data folder before it starts
        (other pg_hba.conf lines)."""
        self.folder = os.path.join(TMP, f"pg {name or language or 'en'}")
        self.name = name or language or "English"
        self.admin = "postgres"
        env = dict(ENV, LANGUAGE=language) if language else ENV
        command = ["bash", os.path.join(SOURCE, "scripts", "pg-test-server.sh"), "start", self.folder]
        if prepare:
            hook = os.path.join(TMP, f"prepare {name}.sh")
            with open(hook, "w") as f:
                f.write("#!/bin/sh\nset -e\n" + prepare)
            os.chmod(hook, 0o755)
            command.append(hook)
        done = run(command, TMP, env)
        m = re.search(r"^LUMORA_TEST_PG=(.*)$", done.stdout, re.M)
        self.conninfo = m.group(1) if done.returncode == 0 and m else None
        self.failed = "" if self.conninfo else f"{done.stdout} {done.stderr}"
        if self.conninfo:
            self.port = re.search(r"port=(\d+)", self.conninfo).group(1)
            self.user = re.search(r"user=(\S+)", self.conninfo).group(1)
            self.sql(f"CREATE ROLE lumora_password LOGIN PASSWORD '{PG_PASSWORD}'")
            self.sql("CREATE ROLE lumora_norights LOGIN")
            self.sql(f"CREATE ROLE lumora_nologin NOLOGIN PASSWORD '{PG_PASSWORD}'")
            if language:
                self.sql("ALTER SYSTEM SET lc_messages = 'C.UTF-8'")
                self.sql("SELECT pg_reload_conf()")

    def sql(self, statement, database=None):
        done = run(["psql", "-qtA", f"{self.conninfo} dbname={database or self.admin}", "-c", statement], TMP)
        expect(done.returncode == 0, f"{statement}: {done.stderr}")
        return done.stdout.strip()

    def dropping(self, database):
        """The change at the seam: the database checked is gone."""
        return lambda: self.sql(f'DROP DATABASE "{database}" WITH (FORCE)')

    def stop(self):
        run(["bash", os.path.join(SOURCE, "scripts", "pg-test-server.sh"), "stop", self.folder], TMP)


# pg_hba.conf as a shared server's administrator limits a role to its own
# databases: the first matching line decides.
OWN_DATABASES = """{ printf '%s\\n' 'host OwnOA,LumoraOA lumora_own 127.0.0.1/32 scram-sha-256' \\
  'host all lumora_own 127.0.0.1/32 reject'; cat "$1/pg_hba.conf"; } >"$1/pg_hba.new"
mv "$1/pg_hba.new" "$1/pg_hba.conf"
"""


def ssl_only():
    """Network sign-ins over SSL only, with a certificate of its own made
    here."""
    folder = os.path.join(TMP, "ssl")
    os.makedirs(folder)
    key, crt = os.path.join(folder, "server.key"), os.path.join(folder, "server.crt")
    done = run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", crt, "-days", "2",
                "-subj", "/CN=127.0.0.1"], folder)
    expect(done.returncode == 0, f"no certificate: {done.stderr}")
    # A role the server refuses every database but postgres.
    return f"""cp {shlex.quote(crt)} {shlex.quote(key)} "$1/"
chmod 600 "$1/server.key"
{{ printf '%s\\n' 'host postgres lumora_barred 127.0.0.1/32 scram-sha-256' \\
  'host all lumora_barred 127.0.0.1/32 reject'; cat "$1/pg_hba.conf"; }} >"$1/pg_hba.new"
mv "$1/pg_hba.new" "$1/pg_hba.conf"
sed -i 's/^host /hostssl /' "$1/pg_hba.conf"
printf "ssl = on\\nssl_cert_file = 'server.crt'\\nssl_key_file = 'server.key'\\n" >>"$1/postgresql.conf"
"""


def server_flags(pg, user, database, port=None):
    chosen = ["--production"] if database == "LumoraOA" else ["--database", database]
    return ["--postgresql", "--server", "127.0.0.1", "--port", port or pg.port, "--uid", user] + chosen


def make_database(pg, name, kind, owner="lumora_password"):
    """A new database: owned by the role that signs in with its password,
    one the other roles may not create in, or a plain one."""
    pg.sql(f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)')
    owned = f' OWNER "{owner}"' if kind == "owned" else ""
    pg.sql(f'CREATE DATABASE "{name}"{owned} TEMPLATE template0')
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
        *refusal_rows(pg, database, "password authentication failed", "not permitted to log in"),
        {"name": "no password for want of a terminal", **flags("lumora_password", "DW", "owned"),
         "stored": True, "log": [d or "DW", "password"]},
        {"name": "Ctrl-D at the prompt", **flags("lumora_password", "DW", "owned"), "answer": "\x04",
         "stored": True, "log": [d or "DW", "password"]},
        {"name": "the server not answering", **flags(pg.user, "DW", "owned", port="1"),
         "stored": True, "log": [d or "DW", "127.0.0.1:1"]},
        {"name": "a role without the right to create", **flags("lumora_norights", "DN", "no rights"),
         "stored": True, "log": [d or "DN", "permission denied"]},
        {"name": "the database dropped after the check", **flags(pg.user, "DD", "plain"),
         "seam": pg.dropping(d or "DD"), "stored": True, "log": [d or "DD", "does not exist"]},
    ] + embedded_rows()


def refusal_rows(pg, database, refused_words, not_permitted=None):
    """A password given to the tool (--pwd, its prompt, the window's
    field) and refused (28P01): never stored; a role that may not sign in
    (28000), its password given: stored as any other failure. The server's
    words are its own language's."""
    def flags(user, name, kind):
        def setup():
            make_database(pg, database or name, kind)
            return server_flags(pg, user, database or name)
        return {"setup": setup, "database": database or name}
    return [
        {"name": f"a password the server refuses ({pg.language})", **flags("lumora_password", "DW", "owned"),
         "extra": ["--pwd", "wrong"], "stored": False,
         "words": ["拒绝了用户 lumora_password 的密码", refused_words, "没有保存任何设置"]},
        {"name": f"a password the server refuses, typed at the prompt ({pg.language})",
         **flags("lumora_password", "DW", "owned"), "answer": "wrong\n", "stored": False,
         "words": ["拒绝了用户 lumora_password 的密码", refused_words, "没有保存任何设置"]},
        {"name": f"a role that may not sign in, its password given ({pg.language})",
         **flags("lumora_nologin", "DL", "plain"), "extra": ["--pwd", PG_PASSWORD], "stored": True,
         "log": [database or "DL"] + ([not_permitted] if not_permitted else [])},
    ]


def set_up_rows(pg, role, database):
    """A password given (--pwd, the prompt; typed in the window's fields for
    the --pwd rows) to a server set up as shared servers commonly are: a
    wrong one refused by its code, never stored; the right one stored and
    taken."""
    def flags():
        def setup():
            make_database(pg, database, "owned", role)
            return server_flags(pg, role, database)
        return {"setup": setup, "database": database}
    refused = [f"拒绝了用户 {role} 的密码", "没有保存任何设置"]
    return [
        {"name": f"a wrong password ({pg.name})", **flags(), "extra": ["--pwd", "wrong"], "stored": False,
         "words": refused},
        {"name": f"a wrong password typed at the prompt ({pg.name})", **flags(), "answer": "wrong\n",
         "stored": False, "words": refused},
        {"name": f"the right password ({pg.name})", **flags(), "extra": ["--pwd", PG_PASSWORD], "stored": True, "took": True},
        {"name": f"the right password typed at the prompt ({pg.name})", **flags(), "answer": PG_PASSWORD + "\n",
         "stored": True, "took": True},
    ]


def no_postgres_rows(pg):
    """The server's postgres database dropped: a database is judged by a
    connection to it, a missing one refused, a present one stored."""
    def missing():
        pg.sql('DROP DATABASE IF EXISTS "NoSuch18"')
        return server_flags(pg, "lumora_password", "NoSuch18")

    def present():
        make_database(pg, "Present18", "owned")
        return server_flags(pg, "lumora_password", "Present18")
    return [
        {"name": "a missing database, no postgres", "setup": missing, "database": "NoSuch18",
         "extra": ["--pwd", PG_PASSWORD], "stored": False, "words": ["上没有数据库 NoSuch18", "没有保存任何设置"]},
        {"name": "a present database, no postgres", "setup": present, "database": "Present18",
         "extra": ["--pwd", PG_PASSWORD], "stored": True, "took": True},
    ]


def barred_rows(pg):
    """A role pg_hba.conf refuses for the database (28000, before any
    password): stored, in words that say the server refuses it, with what
    pg_database over postgres tells of the database."""
    def flags(name, there):
        def setup():
            pg.sql(f'DROP DATABASE IF EXISTS "{name}"')
            if there:
                make_database(pg, name, "plain")
            return server_flags(pg, "lumora_barred", name)
        return {"setup": setup, "database": name, "extra": ["--pwd", PG_PASSWORD]}
    said = "拒绝用户 lumora_barred 使用数据库 "
    return [
        {"name": f"a role refused for a database there ({pg.name})", **flags("Barred1", True), "stored": True,
         "words": [said + "Barred1", "服务器上有数据库 Barred1"], "log": ["Barred1", "pg_hba.conf"]},
        {"name": f"a role refused for a database not there ({pg.name})", **flags("Barred2", False), "stored": True,
         "words": [said + "Barred2", "没有数据库 Barred2 的记录"], "log": ["Barred2", "pg_hba.conf"]},
    ]


def after_the_password_rows(pg):
    """Codes the server gives once the password was taken: stored with the
    server's words, never as a missing database or a refused password."""
    def flags(name, change):
        def setup():
            make_database(pg, name, "plain")
            pg.sql(change.format(f'"{name}"'))
            return server_flags(pg, "lumora_password", name)
        return {"setup": setup, "database": name, "extra": ["--pwd", PG_PASSWORD], "stored": True}
    refused = "拒绝用户 lumora_password 使用数据库 "
    return [
        {"name": "no CONNECT (42501)", **flags("DC", "REVOKE CONNECT ON DATABASE {} FROM PUBLIC"),
         "words": [refused + "DC", "permission denied"], "log": ["DC", "permission denied"]},
        {"name": "not accepting connections (55000)", **flags("DA", "ALTER DATABASE {} ALLOW_CONNECTIONS false"),
         "words": [refused + "DA", "not currently accepting connections"], "log": ["DA", "not currently accepting"]},
        {"name": "its connection limit (53300)", **flags("DZ", "ALTER DATABASE {} CONNECTION LIMIT 0"),
         "words": ["本程序无法读取数据库 DZ", "too many connections"], "log": ["DZ", "too many connections"]},
    ]


def trust_row(pg):
    """A role the server trusts, no terminal to ask: no words about a
    password."""
    def setup():
        make_database(pg, "DT", "owned", pg.user)
        return server_flags(pg, pg.user, "DT")
    return [{"name": "a trusted role without a terminal", "setup": setup, "database": "DT", "stored": True, "took": True}]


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
    seam = Seam(row["seam"]) if row.get("seam") and restart == "yes" else None
    env = {"LUMORA_TEST_BEFORE_RESTART": seam.path} if seam else {}
    if "answer" in row:
        done = inst.tool_on_a_terminal(flags, "的密码", row["answer"], env)
    else:
        done = inst.tool(flags, env=env)
    if seam:
        expect(seam.done(), f"the change at the seam: {seam.error} {done.stdout} {done.stderr}")
    return done


def with_a_host(pg, row, window=False):
    inst = Installation(("window " if window else "host ") + row["name"])
    try:
        host = inst.start()
        browser = programs.Browser(host.base)
        expect(browser.sign_in("sa", MARKER), "sa does not sign in before the switch")
        before, files = inst.registry(), inst.files()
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
        if row.get("took"):
            expect(status == 0 and flat("数据库配置成功.") in flat(said), f"status {status}: {said}")
            expect(flat("没有得到数据库用户") not in flat(said), f"words about a password: {said}")
            expect(until(lambda: inst.answered(host, "took")), f"the host did not take it: {inst.restarts()}")
            expect(programs.Browser(host.base).sign_in("sa", MARKER), f"sa does not sign in: {host.text()}")
            return
        expect("数据库配置成功." not in said, f"told as a success: {said}")
        if not row["stored"]:
            expect(status == 1, f"status {status}: {said}")
            for w in words:
                expect(w in said, f"the refusal does not say {w}: {said}")
            expect(inst.registry() == before, "the refused password was stored")
            if not window:
                expect(inst.files() == files, "the store changed")
            expect(inst.asked() is None, "a restart was asked for")
        else:
            expect(status == 4, f"status {status}: {said}")
            expect(named in said and "继续使用原来的数据库" in said,
                   f"the host is not named as keeping its database: {said}")
            for w in words:
                expect(w in said, f"the words do not say {w}: {said}")
            expect("安装标记" not in said or not words, f"told as a mark unread: {said}")
            expect(inst.registry() != before, "nothing was stored")
            expect(until(lambda: inst.answered(host, "kept")), f"no record of the kept database: {inst.restarts()}")
            line = host.wait_for(r"^lumora-server: restart: .*继续使用原来的数据库。$")
            expect(line and all(w in line.group(0) for w in row["log"]),
                   f"the log does not name {row['log']}: {host.text()}")
        expect(programs.Browser(host.base).sign_in("sa", MARKER), f"sa no longer signs in: {host.text()}")
        expect(staff_signed_in(browser), "the session signed in before is signed out")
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
    before, files = inst.registry(), inst.files()
    # A text taken is judged as any (--restart no, the README's road):
    # its marks read, status 0.
    done = run_row(inst, row, "no" if row.get("took") else "yes")
    said = done.stdout + done.stderr
    if not row["stored"]:
        expect(done.returncode == 1 and inst.registry() == before, f"status {done.returncode}: {said}")
        expect(inst.files() == files, "the store changed")
        host = inst.start()
        expect(programs.Browser(host.base).sign_in("sa", MARKER), "the next start does not serve the database")
        inst.stop()
        return
    if row.get("took"):
        expect(done.returncode == 0 and "数据库配置成功，重新启动Web服务后修改才会起作用。" in said,
               f"status {done.returncode}: {said}")
        expect("没有得到数据库用户" not in said, f"words about a password: {said}")
        host = inst.start()
        expect(programs.Browser(host.base).sign_in("sa", MARKER), f"the next start does not serve it: {host.text()}")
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
        # One stopped: named as not answering, within the shortened wait,
        # which starts once the running host's record is in the store.
        os.kill(second.process.pid, signal.SIGSTOP)
        done = inst.tool(["--embedded", "--folder", outside, "--sample", "--restart", "yes"],
                         env={"LUMORA_TEST_RESTART_WAIT_MS": "1500", "RESTART_OUTCOMES_HOSTS": str(first.process.pid)})
        said = done.stdout + done.stderr
        expect(done.returncode == 4, f"one stopped: status {done.returncode}: {said}")
        expect(f"进程 {second.process.pid} 的Web服务器在 1500 毫秒内没有回应" in said, f"the stopped host: {said}")
        expect("以后每次启动Web服务器和每次备份都会使用它" in said, f"what the stored text is for: {said}")
        expect(f"进程 {first.process.pid}" not in said, f"the host that took it is named: {said}")
        expect("数据库配置成功" not in said, f"told as a success: {said}")
        expect(inst.answered(first, "took"), f"the running host: {inst.restarts()}")
        os.kill(second.process.pid, signal.SIGCONT)
        expect(until(lambda: inst.answered(second, "took")), f"continued, it did not take it: {inst.restarts()}")
    finally:
        inst.stop()


def locked_new_database():
    """A new embedded database another program holds locked: the host stops
    trying before the tool stops waiting and records why, which the tool
    names. The lock is let go once the host's record is in the store."""
    inst = Installation("locked")
    try:
        host = inst.start()
        folder = tempfile.mkdtemp(dir=TMP, prefix="locked ")
        holder = sqlite3.connect(os.path.join(folder, "LumoraOA.db"), isolation_level=None)
        holder.execute("BEGIN EXCLUSIVE")
        # The tool's own wait, not the test's script's: no host waited for.
        tool = subprocess.Popen([program("DbLinkSetup"), "--embedded", "--folder", folder, "--production",
                                 "--restart", "yes"], cwd=inst.folder, env={**inst.env, "RESTART_OUTCOMES_HOSTS": ""},
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            expect(until(lambda: inst.answered(host, "kept") or tool.poll() is not None),
                   f"no record of the host: {inst.restarts()}")
        finally:
            holder.rollback()
            holder.close()
        said = tool.communicate(timeout=LIMIT)[0]
        expect(tool.returncode == 4, f"status {tool.returncode}: {said}")
        expect("继续使用原来的数据库" in said and "database is locked" in said, f"the host's reason: {said}")
        expect("没有回应" not in said, f"told as not answering: {said}")
    finally:
        inst.stop()


def kept_under_another_role(pg):
    """The same database stored again under a role without LOGIN: the host
    keeps the one it serves, the tool prints the way back to it, and that
    line, run as printed from another folder, goes back."""
    inst = Installation("another role")
    try:
        host = inst.start()
        make_database(pg, "DK", "plain")
        done = inst.tool(server_flags(pg, pg.user, "DK") + ["--restart", "yes"])
        expect(done.returncode == 0, f"the first switch: {done.stdout} {done.stderr}")
        for folder in ("/", tempfile.mkdtemp(dir=TMP, prefix="elsewhere ")):
            done = inst.tool(server_flags(pg, "lumora_nologin", "DK") + ["--pwd", PG_PASSWORD, "--restart", "yes"])
            said = done.stdout + done.stderr
            expect(done.returncode == 4 and "继续使用原来的数据库" in said, f"status {done.returncode}: {said}")
            lines = [line for line in said.split("\n") if line.startswith("要回到现在的数据库并重新启动Web服务")]
            expect(lines, f"no way back: {said}")
            command = lines[-1].split("：", 1)[1]
            expect(f"--uid {pg.user}" in command and "--database DK" in command, f"the way back: {command}")
            back = run(["sh", "-c", command], folder, {**ENV, **inst.waited_for()})
            said = back.stdout + back.stderr
            expect(back.returncode == 0 and "数据库配置成功." in said, f"the way back from {folder}: {back.returncode} {said}")
            expect("没有得到数据库用户" not in said, f"words about a password: {said}")
            expect(inst.answered(host, "took"), f"the host did not take it: {inst.restarts()}")
    finally:
        inst.stop()


def root_for_another_account():
    """Root's switch for an installation of another account (the run's, the
    fixture hosts_account's) to an embedded folder that account cannot
    write: refused before anything is stored or claimed."""
    account = hosts_account.get()
    owner = f"{account.uid}:{account.gid}"
    os.chmod(TMP, 0o755)  # the account reaches its installation
    inst = Installation("another account's")
    subprocess.run(["chown", "-R", owner, inst.folder], check=True)
    roots = tempfile.mkdtemp(dir=TMP, prefix="root's ")
    os.chmod(roots, 0o755)
    files = inst.files()
    for restart in ("yes", "no"):
        done = inst.tool(["--embedded", "--folder", roots, "--sample", "--restart", restart])
        said = done.stdout + done.stderr
        expect(done.returncode == 1, f"--restart {restart}: status {done.returncode}: {said}")
        expect(f"本安装的账户 {account.name} 不能写入嵌入式数据库的文件夹 {roots}" in said, f"the refusal: {said}")
        expect(inst.files() == files, "the store changed")
        expect(os.listdir(roots) == [], f"the folder was claimed: {os.listdir(roots)}")
    # A folder the account may write is taken.
    theirs = tempfile.mkdtemp(dir=TMP, prefix="theirs ")
    subprocess.run(["chown", owner, theirs], check=True)
    done = inst.tool(["--embedded", "--folder", theirs, "--sample", "--restart", "no"])
    expect(done.returncode == 0, f"the account's folder: {done.returncode} {done.stdout} {done.stderr}")


def main():
    situations = [("two hosts of one store", two_hosts),
                  ("a new database another program holds locked", locked_new_database)]
    if os.geteuid() == 0:
        situations.append(("root for another account's installation", root_for_another_account))
    pg = Postgres() if shutil.which("psql") else None
    chinese = Postgres("zh_CN") if pg and pg.conninfo else None
    own = ssl = None
    if pg and pg.conninfo:
        pg.language = "English"
        table, in_the_window = rows(pg), rows(pg, "LumoraOA")
        if chinese.conninfo:
            chinese.language = "Chinese"
            table += refusal_rows(chinese, None, "Password 认证失败")
            in_the_window += refusal_rows(chinese, "LumoraOA", "Password 认证失败")
        else:
            print("restart outcomes: no second PostgreSQL test server, the Chinese rows skipped", flush=True)
        table += trust_row(pg) + after_the_password_rows(pg)
        situations.append(("the same database under a role without LOGIN, its way back",
                           lambda: kept_under_another_role(pg)))
        # A role allowed only its own databases, on a server whose postgres
        # is gone.
        own = Postgres(name="own databases", prepare=OWN_DATABASES)
        if own.conninfo:
            own.sql(f"CREATE ROLE lumora_own LOGIN PASSWORD '{PG_PASSWORD}'")
            own.admin = "template1"
            own.sql("DROP DATABASE postgres")
            table += set_up_rows(own, "lumora_own", "OwnOA") + no_postgres_rows(own)
            in_the_window += set_up_rows(own, "lumora_own", "LumoraOA")
        if shutil.which("openssl"):
            ssl = Postgres(name="SSL only", prepare=ssl_only())
            if ssl.conninfo:
                ssl.sql(f"CREATE ROLE lumora_barred LOGIN PASSWORD '{PG_PASSWORD}'")
                table += set_up_rows(ssl, "lumora_password", "DW") + barred_rows(ssl)
                in_the_window += set_up_rows(ssl, "lumora_password", "LumoraOA")
        else:
            print("restart outcomes: no openssl, the SSL-only server's rows skipped", flush=True)
        for server in (own, ssl):
            if server and not server.conninfo:
                situations.append((f"the server {server.name} starts",
                                   lambda s=server: expect(False, f"it did not start: {s.failed}")))
    else:
        print("restart outcomes: no PostgreSQL test server, its rows skipped", flush=True)
        table = in_the_window = embedded_rows()
    for row in table:
        situations.append((row["name"] + ", the host running", lambda r=row: with_a_host(pg, r)))
        situations.append((row["name"] + ", no host", lambda r=row: without_a_host(pg, r)))
    for row in in_the_window if shutil.which("tmux") else []:
        if "answer" not in row:
            situations.append((row["name"] + ", the window's 是", lambda r=row: with_a_host(pg, r, window=True)))
    run_situations(situations, (pg, chinese, own, ssl), "restart outcomes")


def run_situations(situations, servers, title):
    """Each situation in turn, told ok or FAIL; the servers stopped and the
    folder removed at the end. By hand, a third argument runs only the
    situations whose names hold it."""
    situations = [(n, c) for n, c in situations if len(sys.argv) < 4 or sys.argv[3] in n]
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
        for server in servers:
            if server:
                server.stop()
        shutil.rmtree(TMP, ignore_errors=True)
    if failures:
        sys.exit(1)
    print(f"{title}: ok")


def staff_signed_in(browser):
    """Whether the browser's session is a staff sign-in: the main window's
    frameset, not the way to the sign-in."""
    status, _, body = browser.request("/main.asp")
    return status == 200 and "frameset" in body.lower()


if __name__ == "__main__":
    main()
