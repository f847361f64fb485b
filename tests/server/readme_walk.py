#!/usr/bin/env python3
"""The README's roads, followed as written, in order, each on a fresh folder.

The roads are read from README.md: the first screen (its commands, in the
order it gives them) and every numbered list of steps, named by what it
follows (its bold title, the sentence before it, or its section); "A copy
or a move" is a road of the two commands its first sentence names. Each
road has a walk here, a case a step: the case runs each command the step
names (a code span that starts with a program), as written but for the
test's folders, server and ports, or says why it is not run (another way
of the same step, a program this machine has not got); then it checks that
the step ends where its text says. A road without a walk, a step without a
case, a case whose step changed (its first words or its commands) and a
command a case did not take all fail, naming the step. A few roads are
named as not walked, each with the test that walks it instead.

The substitutions: /path/to/build/bin/ and build/bin/ are this build's
programs, /srv/lumora a folder of the road's, HOST and USER the test's
PostgreSQL server (its port in PGPORT, which every program reads), DIR, N,
NAME and ARCHIVE a folder, a free port (0), a database name and an archive
of the road's; ./run.sh runs in a tree of its own whose build is this one.
systemctl is a stand-in for systemd's part, with one unit, its files in the
road's folder for /etc/systemd/system, and sudo runs what it is given (the
walk has one account). The previous build's unit runs its service from the
road's folder for /usr/local/bin (tests/backup/earlier_service.cpp: it locks
the pid file and keeps no account). The backup tool's clock is a file
(LUMORA_BACKUP_CLOCK), so that a due run comes when the walk moves the file
on; a day since another installation's hosts last marked its databases is
their marks' times moved back.

  readme_walk.py BIN_FOLDER WEB_FOLDER SOURCE_FOLDER
"""
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import traceback

BIN, WEB, SOURCE = (os.path.abspath(a) for a in sys.argv[1:4])
# The folder the programs name themselves by in the commands they print.
PROGRAMS = os.path.realpath(BIN)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import programs  # noqa: E402

TMP = tempfile.mkdtemp(prefix="readme-walk-")
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


class StepFailed(Exception):
    pass


def expect(condition, text):
    if not condition:
        raise StepFailed(text)


# --- the roads, read from the README ----------------------------------------

COMMAND = re.compile(r"^(?:LUMORA_\w+=\S+ )*(?:\./(?:run|test)\.sh|/path/to/build/bin/|build/bin/|cd |createdb |psql |"
                     r"cmake |systemctl |cp |mv |lumora-server|DbLinkSetup|QuellinBackUp|deploy/hosts\.sh|kill |"
                     r"CREATE DATABASE|DROP DATABASE|ALTER ROLE)|^(?:mv|cp -a)$")


def commands_in(text):
    return [" ".join(c.split()) for c in re.findall(r"`([^`]+)`", text) if COMMAND.match(c)]


class Step:
    def __init__(self, line, text, commands):
        self.line, self.text, self.commands = line, " ".join(text.split()), commands


class Road:
    def __init__(self, name, line):
        self.name, self.line, self.steps = name, line, []


def read_step(lines, i):
    """The numbered step at lines[i] with its indented lines, blank lines
    inside it and the command blocks it holds (each line of a block a
    command, a backslash joining the next); the step and its last line."""
    start, prose, chunk, commands = i, [], [re.sub(r"^\d+\.\s+", "", lines[i])], []
    while i + 1 < len(lines):
        after = i + 1
        while after < len(lines) and not lines[after].strip():
            after += 1
        if after >= len(lines) or not lines[after].startswith("   "):
            break
        i = after
        if lines[i].startswith("       "):
            commands += commands_in(" ".join(chunk))
            prose += chunk
            chunk = []
            command = lines[i].strip()
            while command.endswith("\\") and i + 1 < len(lines):
                i += 1
                command = command[:-1].rstrip() + " " + lines[i].strip()
            commands.append(" ".join(command.split()))
        else:
            chunk.append(lines[i].strip())
    commands += commands_in(" ".join(chunk))
    return Step(start + 1, " ".join(prose + chunk), commands), i


def read_roads():
    lines = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read().split("\n")
    roads = []
    # The first screen: what comes before the first section.
    first = Road("the first screen", 1)
    end = next(i for i, l in enumerate(lines) if l.startswith("## "))
    i = 0
    while i < end:
        line = lines[i]
        if line.startswith("    ") and line.strip():
            # A command of a block, with its continuation lines, and the
            # comment after it (on its own line below too).
            start, text = i, line.strip()
            while text.endswith("\\") and i + 1 < end:
                i += 1
                text = text[:-1].rstrip() + " " + lines[i].strip()
            command, _, comment = text.partition("  #")
            while i + 1 < end and lines[i + 1].strip().startswith("#") and lines[i + 1].startswith("    "):
                i += 1
                comment += " " + lines[i].strip().lstrip("#")
            first.steps.append(Step(start + 1, comment.strip(" #"), [" ".join(command.split())]))
        elif line.strip() and not line.startswith("#"):
            start, paragraph = i, line
            while i + 1 < end and lines[i + 1].strip() and not lines[i + 1].startswith("    "):
                i += 1
                paragraph += " " + lines[i]
            if commands_in(paragraph):
                first.steps.append(Step(start + 1, paragraph, commands_in(paragraph)))
        i += 1
    roads.append(first)
    # Every numbered list, named by what it follows.
    section = ""
    i = end
    while i < len(lines):
        line = lines[i]
        if line.startswith("## "):
            section = line[3:].strip()
        if re.match(r"1\. ", line):
            before = i - 1
            while before >= 0 and not lines[before].strip():
                before -= 1
            lead = lines[before]
            top = before
            while top - 1 >= 0 and lines[top - 1].strip() and not lines[top - 1].startswith("## "):
                top -= 1
            paragraph = " ".join(l.strip() for l in lines[top:before + 1])
            if lead.startswith("## "):
                name = section
            elif paragraph.startswith("**"):
                name = paragraph[2:paragraph.index("**", 2)].rstrip(".:")
            else:
                sentences = re.split(r"(?<=[.;)])\s+(?=[A-Z])", paragraph.rstrip(":"))
                name = sentences[-1]
            road = Road(name, i + 1)
            while i < len(lines) and re.match(r"\d+\. ", lines[i]):
                step, i = read_step(lines, i)
                road.steps.append(step)
                i += 1
            roads.append(road)
            continue
        if line.startswith("**A copy or a move.**"):
            paragraph = line
            while i + 1 < len(lines) and lines[i + 1].strip():
                i += 1
                paragraph += " " + lines[i]
            road = Road("A copy or a move", i + 1)
            first_sentence = paragraph.split(":")[0].replace("**A copy or a move.**", "").strip()
            road.steps = [Step(i + 1, first_sentence, [c]) for c in commands_in(first_sentence)]
            roads.append(road)
        i += 1
    return roads


# --- a road's folder, programs and servers ----------------------------------

class Walker:
    """The state of one road: its fresh folder, the working folder its
    commands share (a `cd` holds for the commands after it), the programs it
    started, the placeholders of its commands."""

    def __init__(self, name, pg):
        self.root = tempfile.mkdtemp(prefix=re.sub(r"\W+", "-", name)[:30] + "-", dir=TMP)
        self.cwd = self.root
        self.pg = pg
        self.tree = programs.run_sh_tree(self.root, SOURCE, BIN, WEB)
        self.started = []
        self.names = {"HOST": "127.0.0.1", "USER": pg["user"], "N": "0", "DIR": os.path.join(self.root, "two", "data"),
                      "NAME": "Second", "ARCHIVE": os.path.join(self.root, "archive.tar.zst")}
        self.clock = os.path.join(self.root, "backup-clock")
        self.set_clock("1999-11-29 9:00:00")
        self.env = programs.clean_environment(self.root, PGPORT=pg["port"], LUMORA_BACKUP_CLOCK=self.clock,
                                              LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.todo = []
        # The server as fresh as the folder: no database of an earlier road.
        for database in (psql(self, "postgres", "SELECT datname FROM pg_database WHERE NOT datistemplate"
                                                " AND datname <> 'postgres'") or "").split():
            psql(self, "postgres", f'DROP DATABASE "{database}" WITH (FORCE)')

    def set_clock(self, at):
        with open(self.clock, "w") as f:
            f.write(at + "\n")

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def written(self, command):
        """The command as this road runs it."""
        s = command.replace("/path/to/build/bin/", BIN + "/")
        s = re.sub(r"(?<![\w/.-])build/bin/", BIN + "/", s)
        s = s.replace("/srv/lumora", self.path("srv", "lumora"))
        s = s.replace("/etc/systemd/system", self.path("etc", "systemd", "system"))
        s = re.sub(r"\[ARCHIVE\]", "ARCHIVE", s)
        for name, value in self.names.items():
            s = re.sub(r"(?<![\w/-])" + name + r"(?![\w=-])", value, s)
        s = re.sub(r"(^|&& )\./run\.sh\b", lambda m: m.group(1) + "bash " + self.tree + "/run.sh", s)
        s = re.sub(r"(^|&& |\s)(lumora-server|DbLinkSetup|QuellinBackUp)\b",
                   lambda m: m.group(1) + os.path.join(BIN, m.group(2)), s)
        # A server the road starts takes a free port, not 8080.
        if re.search(r"(run\.sh|/lumora-server)\b", s) and "--prepare-only" not in s and "--port" not in s:
            s += " --port 0"
        return s

    def take(self, command):
        if command not in self.todo:
            raise StepFailed(f"the case takes `{command}`, which this step does not name")
        self.todo.remove(command)

    def skip(self, command, why):
        self.take(command)
        print(f"    not run: `{command}`: {why}", flush=True)

    def shell(self, command):
        """Runs the command in the road's working folder, a `cd` first taken."""
        s = self.written(command)
        m = re.match(r"cd (\S+)(?: && (.*))?$", s)
        if m:
            self.cwd = m.group(1)
            s = m.group(2) or "true"
        return s

    def run(self, command, status=(0,), own=True):
        """Runs the command; `own`: a command of this step (else of the step
        this one names)."""
        if own:
            self.take(command)
        done = subprocess.run(self.shell(command), shell=True, executable="/bin/bash", cwd=self.cwd, env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)
        expect(done.returncode in status,
               f"`{command}` ended with status {done.returncode}, not {' or '.join(map(str, status))}:"
               f" {done.stdout.strip()} {done.stderr.strip()}")
        return done

    def start(self, command, env=None):
        """A server started by the command, once it serves."""
        self.take(command)
        return self.serve(self.shell(command), env)

    def serve(self, shell_command, env=None):
        log = self.path(f"host-{len(self.started)}.log")
        host = programs.Started("exec " + shell_command, log, env or self.env, self.cwd, shell=True)
        self.started.append(host)
        expect(host.serving(), f"`{shell_command}` did not serve: {host.text().strip()}")
        return host

    def close(self):
        for host in self.started:
            host.stop()
        service = self.path("stand-in", "main")
        if os.path.exists(service):
            kill(open(service).read().strip())
        for pid_file in (self.path("srv", "lumora", "data", "QuellinBackUp.pid"), self.path("data", "QuellinBackUp.pid"),
                         os.path.join(self.tree, "data", "QuellinBackUp.pid")):
            if os.path.exists(pid_file):
                kill(open(pid_file).read().strip())


def ended(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            return re.search(r"^State:\s*Z", f.read(), re.M) is not None
    except FileNotFoundError:
        return True


def kill(pid):
    """Ends a program the road started (not our child), and waits for it."""
    try:
        pid = int(pid)
        os.kill(pid, signal.SIGTERM)
    except (ValueError, ProcessLookupError):
        return
    while not ended(pid):
        programs.time.sleep(0.02)  # until it has gone


def printed_password(text, who="sa"):
    pattern = (r"The account sa was created with the password: (\S+)" if who == "sa"
               else r"The sample accounts .* password: (\S+)")
    m = re.search(pattern, text)
    return m.group(1) if m else None


def psql(walker, database, sql):
    done = subprocess.run(["psql", "-qtA", f"host=127.0.0.1 port={walker.pg['port']} user={walker.pg['user']}"
                           f" dbname={database}", "-c", sql], capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else None


def lumora_tables(walker, database):
    return psql(walker, database, "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'lumora'")


def save_note(host, password, title):
    b = programs.Browser(host.base)
    expect(b.sign_in("sa", password), f"sa does not sign in to {host.base} with the password printed for it")
    b.request("/OA_NotePad.asp", {"SaveFile": "true", "OAID": "", "filename": title, "content": "walked"})
    expect(title in notes(host, password), f"the note {title} was not saved")


def notes(host, password):
    b = programs.Browser(host.base)
    if not b.sign_in("sa", password):
        return None
    return b.request("/OA_NotePad.asp")[2]


def restarted(host, times):
    """Waits for the host's restart number `times` (counted in its log)."""
    m = None
    after = 0
    for _ in range(times):
        m = host.wait_for(r"^Lumora restarted", after)
        expect(m, f"the host did not restart: {host.text().strip()[-400:]}")
        after = m.end()


def store_value(registry, name):
    path = os.path.join(registry, "registry")
    for line in open(path, encoding="utf-8", errors="replace"):
        key, _, value = line.rstrip("\n").partition("\t")
        if key.replace("\\\\", "\\").lower().endswith("\\quellin\\" + name.lower()):
            return value.replace("\\\\", "\\")
    return None


def host_pid(registry):
    with open(os.path.join(registry, "hosts")) as f:
        return int(f.readline().split()[0])


def served_upload_folder(registry):
    """The upload folder the store's first listed host serves (the last
    field of its line in the hosts list)."""
    with open(os.path.join(registry, "hosts")) as f:
        return f.readline().rstrip("\n").split(" ", 6)[6]


def stop_host(walker, host):
    host.stop()
    walker.started.remove(host)


# --- the walks ---------------------------------------------------------------

class Case:
    def __init__(self, words, commands, walk):
        self.words, self.commands, self.walk = words, commands, walk


def first_screen():
    s = {}

    def sample(w, step):
        host = w.start("./run.sh")
        expect(host.base.startswith("http://127.0.0.1:"), f"it serves {host.base}, not http://127.0.0.1")
        text = host.text()
        sa, sample_pw = printed_password(text), printed_password(text, "sample")
        expect(sa and sample_pw, f"the passwords were not printed: {text.strip()}")
        b = programs.Browser(host.base)
        expect(b.sign_in("sa", sa), "sa does not sign in with the password printed")
        expect(programs.Browser(host.base).sign_in("zhangwei", sample_pw),
               "zhangwei does not sign in with the sample accounts' password printed")
        stop_host(w, host)

    def production(w, step):
        s["host"] = host = w.start("./run.sh --production --data /srv/lumora/data")
        s["embedded"] = printed_password(host.text())
        expect(s["embedded"], f"sa's password was not printed: {host.text().strip()}")
        expect(os.path.isfile(w.path("srv", "lumora", "data", "LumoraOA.db")), "no LumoraOA.db in /srv/lumora/data")
        save_note(host, s["embedded"], "before-the-switch")

    def createdb(w, step):
        w.run("createdb -h HOST -U USER LumoraOA")
        expect(lumora_tables(w, "LumoraOA") == "0", "the new database is not empty")

    def store(w, step):
        done = w.run("cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /path/to/build/bin/DbLinkSetup --postgresql --server HOST --uid USER"
                     " --production --restart no")
        said = done.stdout
        expect(said.strip().endswith("数据库配置成功，重新启动Web服务后修改才会起作用。"), f"it does not say it stored: {said}")
        srv = w.path("srv", "lumora")
        for part in ("即将改用另一个数据库", "新建的数据库是空的", "留在原处",
                     f"要在重新启动Web服务之前准备新的数据库并打印 sa 的密码，请运行：cd {srv} && env -u LUMORA_REGISTRY_ROOT {PROGRAMS}/lumora-server"
                     f" --data {srv}/data --prepare-only\n",
                     f"要回到现在的数据库并重新启动Web服务，请运行：cd {srv} && env -u LUMORA_REGISTRY_ROOT {PROGRAMS}/DbLinkSetup --embedded --folder ."
                     " --production --restart yes\n"):
            expect(part in said, f"before the switch it does not say “{part}”: {said}")
        expect("按它留下的样子" not in said, f"a new database is said to hold data: {said}")
        expect("before-the-switch" in (notes(s["host"], s["embedded"]) or ""), "the hosts switched before the restart")

    def prepare(w, step):
        done = w.run("cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /path/to/build/bin/lumora-server --data /srv/lumora/data"
                     " --prepare-only")
        s["server"] = printed_password(done.stdout)
        expect(s["server"], f"the preparation printed no password for sa: {done.stdout}")
        expect(int(lumora_tables(w, "LumoraOA") or 0) > 0, "the preparation made no tables")

    def restart(w, step):
        done = w.run("cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /path/to/build/bin/DbLinkSetup --restart yes")
        expect(done.stdout.strip().endswith("数据库配置成功."), f"the restart did not end in success: {done.stdout}")
        restarted(s["host"], 1)
        expect(programs.Browser(s["host"].base).sign_in("sa", s["server"]), "sa does not sign in with the new password")
        expect(not programs.Browser(s["host"].base).sign_in("sa", s["embedded"]), "the embedded sa still signs in")
        expect("before-the-switch" not in notes(s["host"], s["server"]), "the embedded data went along")
        with sqlite3.connect(w.path("srv", "lumora", "data", "LumoraOA.db")) as db:
            kept = [r[0] for r in db.execute("SELECT FileName FROM OA_NotePad")]
        expect(kept == ["before-the-switch"], f"the embedded database did not stay as it was: {kept}")

    def back(w, step):
        # Taken from another folder: the way back names the folder to run in.
        w.cwd = w.root
        done = w.run("cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /path/to/build/bin/DbLinkSetup --embedded --folder . --production --restart yes")
        said = done.stdout
        expect(said.strip().endswith("数据库配置成功."), f"the way back did not end in success: {said}")
        # Said before the switch: the embedded database as this installation
        # left it, with its own accounts; nothing new, no password to print.
        for part in ("即将改用另一个数据库", "本安装以前在那里留下的数据", "按它留下的样子", "sa 的密码是它自己原来的那个",
                     "要回到现在的数据库并重新启动Web服务，请运行（它在终端上询问 ",
                     f" 的密码）：cd {w.path('srv', 'lumora')} && env -u LUMORA_REGISTRY_ROOT {PROGRAMS}/DbLinkSetup --postgresql"):
            expect(part in said, f"before the way back it does not say “{part}”: {said}")
        for part in ("新建的数据库是空的", "--prepare-only"):
            expect(part not in said, f"before the way back it says “{part}”: {said}")
        restarted(s["host"], 2)
        expect("before-the-switch" in (notes(s["host"], s["embedded"]) or ""),
               "the embedded database is not served again as it was, sa with its first password")
        expect(not programs.Browser(s["host"].base).sign_in("sa", s["server"]),
               "the PostgreSQL database's sa signs in to the embedded database")

    return [Case("installs its Debian packages", ["./run.sh"], sample),
            Case("installs, builds and runs", ["./test.sh"],
                 lambda w, step: w.skip("./test.sh", "it runs every test, this one among them")),
            Case("LumoraOA, embedded", ["./run.sh --production --data /srv/lumora/data"], production),
            Case("on the PostgreSQL server", ["createdb -h HOST -U USER LumoraOA"], createdb),
            Case("says where it leads", ["cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /path/to/build/bin/DbLinkSetup --postgresql --server HOST"
                                         " --uid USER --production --restart no"], store),
            Case("makes its tables and sa", ["cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /path/to/build/bin/lumora-server"
                                             " --data /srv/lumora/data --prepare-only"], prepare),
            Case("the hosts restart on PostgreSQL",
                 ["cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /path/to/build/bin/DbLinkSetup --restart yes"], restart),
            Case("To go back", ["cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /path/to/build/bin/DbLinkSetup --embedded --folder . --production"
                                " --restart yes"],
                 back)]


def installation(w, folder="data", where=None, *flags):
    """An installation of the road's own, made and served as the README
    starts one: lumora-server in the folder that holds its data folder (the
    road's, else `where`)."""
    w.cwd = where or w.root
    host = w.serve(" ".join([os.path.join(BIN, "lumora-server"), "--data", folder, "--port", "0", *flags]))
    password = printed_password(host.text())
    expect(password, f"no password printed for sa: {host.text()}")
    save_note(host, password, "the-installations-note")
    w.cwd = w.root
    return host, password


# The unit the previous build shipped, as its README had it installed: its
# User= and LUMORA_REGISTRY_ROOT set, its ExecStart as shipped.
PREVIOUS_UNIT = """[Unit]
Description=Lumora backup schedule (QuellinBackUp)
After=network.target postgresql.service

[Service]
Type=simple
User={user}
Environment=LUMORA_REGISTRY_ROOT={registry}
ExecStart=/usr/local/bin/QuellinBackUp --service
ExecReload=/bin/kill -HUP $MAINPID
Restart=on-failure

[Install]
WantedBy=multi-user.target
"""
# What the previous build's state held: no account of its service.
PREVIOUS_STATE_KEYS = ("saved", "last", "result", "reason", "running", "unlogged")


def in_the_checkout(w, s):
    """The road's installation in the checkout, its data folder `data`
    there as ./run.sh makes it, with systemd's stand-in: its data folder."""
    s["host"], s["password"] = installation(w, "data", w.tree)
    systemd(w)
    return os.path.join(w.tree, "data")


def schedule_saved(data):
    m = re.search(r'NextActionDateTime="([^"]*)"', open(os.path.join(data, "sysconfig.xml")).read())
    return m.group(1) if m else None


def upgrading():
    s = {}

    def build(w, step):
        # Its schedule saved and the previous build's unit serving it.
        data = in_the_checkout(w, s)
        pid = os.path.join(data, "QuellinBackUp.pid")
        # The schedule as the window saves it (the previous build's format);
        # its service ends, and the state keeps what the previous build's did.
        press_automatic_backup(w, os.path.join(data, "registry"),
                               lambda: os.path.exists(pid) and open(pid).read().strip())
        kill(open(pid).read().strip())
        state = os.path.join(data, "QuellinBackUp.state")
        kept = [l for l in open(state).read().splitlines(True) if l.split(" ", 1)[0] in PREVIOUS_STATE_KEYS]
        with open(state, "w") as f:
            f.writelines(kept)
        s["next"] = schedule_saved(data)
        expect(s["next"], "the window saved no next run")
        # /usr/local/bin/QuellinBackUp: the previous build's service.
        previous = w.path("usr-local-bin")
        os.makedirs(previous)
        shutil.copy(os.path.join(BIN, "backup_earlier_service"), os.path.join(previous, "QuellinBackUp"))
        w.env["EARLIER_SYSTEM"] = data
        with open(w.path("etc", "systemd", "system", "quellin-backup.service"), "w") as f:
            f.write(PREVIOUS_UNIT.format(user=user(), registry=os.path.join(data, "registry"))
                    .replace("/usr/local/bin", previous))
        subprocess.run([w.path("path", "systemctl"), "enable", "--now", "quellin-backup"], env=w.env, check=True)
        s["previous"] = unit_main(w)
        expect(programs_wait_for(pid, str(s["previous"]), s["previous"]), "the previous build's unit did not start")
        w.skip("./run.sh", "the other way of this step: it builds and serves")
        w.cwd = w.tree
        w.run("cmake --build build")
        calls = open(w.path("cmake.calls")).read()
        expect("--build build" in calls, f"cmake was not asked to build: {calls}")
        for program in ("lumora-server", "DbLinkSetup", "QuellinBackUp"):
            expect(os.access(os.path.join(w.tree, "build", "bin", program), os.X_OK), f"no build/bin/{program}")

    def stop(w, step):
        w.skip("deploy/hosts.sh", "these hosts are no deploy/hosts.sh site")
        registry = os.path.join(w.tree, "data", "registry")
        pid = host_pid(registry)
        os.kill(pid, signal.SIGTERM)
        s["host"].process.wait()
        w.started.remove(s["host"])
        listed = open(os.path.join(registry, "hosts")).read().split("\n")
        expect(not any(l.split()[:1] == [str(pid)] for l in listed), "the stopped host is still listed")

    def start(w, step):
        w.skip("./run.sh", "another way of this step")
        w.skip("deploy/hosts.sh start", "these hosts are no deploy/hosts.sh site")
        expect(os.path.isdir(os.path.join(w.tree, "data", "file")), "the upload folder is not in place")
        s["host"] = w.start("lumora-server")
        expect("the-installations-note" in (notes(s["host"], s["password"]) or ""), "the new build lost the data")

    def backup_service(w, step):
        data = os.path.join(w.tree, "data")
        # The unit installed again as the step names it: the commands of
        # that step, as written, from the checkout.
        w.cwd = w.tree
        for command in road_named("To back up on a schedule").steps[0].commands:
            if command != "build/bin/QuellinBackUp":
                w.run(command, own=False)
        calls = len(open(w.path("stand-in", "calls")).read().splitlines())
        done = w.run("build/bin/QuellinBackUp --auto")
        said = [l for l in done.stderr.splitlines() if l.strip()]
        expect(len(said) == 1 and "quellin-backup" in said[0], f"the service replaced is not said in one line: {said}")
        asked = open(w.path("stand-in", "calls")).read().splitlines()[calls:]
        for verb in ("stop", "start"):
            w.take("systemctl " + verb)
            expect(f"{verb} quellin-backup" in asked, f"the unit was not asked to {verb}: {asked}")
        expect(asked.index("stop quellin-backup") < asked.index("start quellin-backup"), f"started before stopped: {asked}")
        expect(ended(s["previous"]), "the previous build's service still runs")
        main = unit_main(w)
        w.take("build/bin/QuellinBackUp")
        expect(unit_program(w) == os.path.join(w.tree, "build", "bin", "QuellinBackUp"),
               f"the unit's ExecStart is not this checkout's build/bin/QuellinBackUp: {unit_program(w)}")
        expect(serves_as_this_build(data, main), f"the unit's service is not this build's: {state_of(data)}")
        expect(schedule_saved(data) == s["next"], f"the saved next run {s['next']} became {schedule_saved(data)}")

    def tools(w, step):
        for tool in ("DbLinkSetup", "QuellinBackUp"):
            w.take(tool)
            expect(os.access(os.path.join(BIN, tool), os.X_OK), f"no {tool} in the new build's build/bin")
        done = subprocess.run([os.path.join(BIN, "QuellinBackUp"), "--next-run"], cwd=w.tree, env=w.env,
                              capture_output=True, text=True)
        expect(done.returncode == 0 and done.stdout.startswith(s["next"]),
               f"the new build's tool does not print the next run {s['next']}: {done.stdout} {done.stderr}")

    return [Case("Build the new version", ["./run.sh", "cmake --build build"], build),
            Case("Stop every web host", ["deploy/hosts.sh"], stop),
            Case("Start the hosts of the new build", ["./run.sh", "lumora-server", "deploy/hosts.sh start"], start),
            Case("Restart the backup service on the new build. Where the `quellin-backup` systemd unit runs it,"
                 " first install the unit again", ["build/bin/QuellinBackUp", "build/bin/QuellinBackUp --auto",
                                                   "systemctl stop", "systemctl start"], backup_service),
            Case("Run `DbLinkSetup` and `QuellinBackUp`", ["DbLinkSetup", "QuellinBackUp"], tools)]


def second_installation():
    s = {}

    def own_folder(w, step):
        # The first installation, on the PostgreSQL server's LumoraOA.
        subprocess.run(["createdb", "-h", "127.0.0.1", "-U", w.pg["user"], "LumoraOA"], env=w.env, check=True)
        w.env["LUMORA_SA_PASSWORD"] = "First_1"
        one = w.path("one")
        os.makedirs(one)
        for command in ([os.path.join(BIN, "lumora-server"), "--data", "data", "--prepare-only"],
                        [os.path.join(BIN, "DbLinkSetup"), "--postgresql", "--server", "127.0.0.1", "--uid",
                         w.pg["user"], "--production", "--restart", "no"],
                        [os.path.join(BIN, "lumora-server"), "--data", "data", "--prepare-only"]):
            subprocess.run(command, cwd=one, env=w.env, capture_output=True)
        del w.env["LUMORA_SA_PASSWORD"]
        w.cwd = one
        s["first"] = w.serve(os.path.join(BIN, "lumora-server") + " --data data --port 0")
        save_note(s["first"], "First_1", "the-first-installations-note")
        w.cwd = w.root
        w.skip("./run.sh --data DIR --port N", "the other way of this step")
        s["second"] = w.start("lumora-server --data DIR --port N")
        second_store = os.path.join(w.names["DIR"], "registry")
        ids = {store_value(os.path.join(one, "data", "registry"), "StoreID"), store_value(second_store, "StoreID")}
        expect(len(ids) == 2 and None not in ids, "the two installations do not have a store each")

    def own_database(w, step):
        w.run("createdb -h HOST -U USER NAME")
        done = w.run("LUMORA_REGISTRY_ROOT=DIR/registry DbLinkSetup --postgresql --server HOST --uid USER --database NAME"
                     " --restart no")
        store, data = os.path.join(w.names["DIR"], "registry"), w.names["DIR"]
        for part in ("即将改用另一个数据库", "新建的数据库是空的",
                     f"请运行：LUMORA_REGISTRY_ROOT={store} {PROGRAMS}/lumora-server --data {data} --prepare-only\n"):
            expect(part in done.stdout, f"before the switch it does not say “{part}”: {done.stdout}")
        m = re.search(r"要回到现在的数据库并重新启动Web服务，请运行：(.*)", done.stdout)
        back = m.group(1).strip() if m else ""
        expect(back == f"LUMORA_REGISTRY_ROOT={store} {PROGRAMS}/DbLinkSetup --embedded --folder . --production --restart yes",
               f"the way back does not name the store it was printed for: {done.stdout}")
        done = w.run("lumora-server --data DIR --prepare-only")
        password = printed_password(done.stdout)
        expect(password, f"no password printed for the new database's sa: {done.stdout}")
        done = w.run("LUMORA_REGISTRY_ROOT=DIR/registry DbLinkSetup --restart yes")
        restarted(s["second"], 1)
        expect(programs.Browser(s["second"].base).sign_in("sa", password), "the second does not serve its database")
        expect("the-first-installations-note" not in notes(s["second"], password), "the second serves the first's")
        expect("the-first-installations-note" in (notes(s["first"], "First_1") or ""), "the first lost its database")
        w.skip("deploy/hosts.sh", "for a site of deploy/hosts.sh")
        # The way back as printed, run from a folder of no installation: it
        # acts on the second's store, and serves what the notice says.
        elsewhere = w.path("elsewhere")
        os.makedirs(elsewhere)
        done = subprocess.run(back, shell=True, cwd=elsewhere, env=w.env, capture_output=True, text=True)
        said = done.stdout
        expect(done.returncode == 0 and said.strip().endswith("数据库配置成功."),
               f"the way back run from another folder: status {done.returncode}: {said} {done.stderr}")
        expect(os.listdir(elsewhere) == [], f"the way back made {os.listdir(elsewhere)} in the folder it ran in")
        for part in ("本安装以前在那里留下的数据", "按它留下的样子"):
            expect(part in said, f"before the way back it does not say “{part}”: {said}")
        expect("新建的数据库是空的" not in said, f"the embedded database left behind is said to be new: {said}")
        restarted(s["second"], 2)
        embedded = printed_password(s["second"].text())
        expect(programs.Browser(s["second"].base).sign_in("sa", embedded),
               "the second does not serve its embedded database again, sa with its first password")
        expect(not programs.Browser(s["second"].base).sign_in("sa", password), "the second still serves NAME")
        expect("the-first-installations-note" in (notes(s["first"], "First_1") or ""), "the first lost its database")

    def own_uploads(w, step):
        first = served_upload_folder(w.path("one", "data", "registry"))
        second = served_upload_folder(os.path.join(w.names["DIR"], "registry"))
        expect(first == w.path("one", "data", "file") and second == os.path.join(w.names["DIR"], "file"),
               f"the upload folders are {first} and {second}")

    return [Case("give it a data folder", ["./run.sh --data DIR --port N", "lumora-server --data DIR --port N"],
                 own_folder),
            Case("on the same PostgreSQL server", [
                "createdb -h HOST -U USER NAME",
                "LUMORA_REGISTRY_ROOT=DIR/registry DbLinkSetup --postgresql --server HOST --uid USER --database NAME"
                " --restart no",
                "lumora-server --data DIR --prepare-only", "LUMORA_REGISTRY_ROOT=DIR/registry DbLinkSetup --restart yes",
                "deploy/hosts.sh"], own_database),
            Case("an upload folder of its own", [], own_uploads)]


def copy_or_move():
    s = {}

    def move(w, step):
        s["host"], s["password"] = installation(w, "a/data")
        registry = w.path("a", "data", "registry")
        s["id"] = store_value(registry, "StoreID")
        stop_host(w, s["host"])
        w.take("mv")
        subprocess.run(["mv", w.path("a"), w.path("b")], check=True)
        w.cwd = w.path("b")
        s["host"] = w.serve(os.path.join(BIN, "lumora-server") + " --data data --port 0")
        expect("the-installations-note" in (notes(s["host"], s["password"]) or ""), "the moved folder lost its data")
        expect(store_value(w.path("b", "data", "registry"), "StoreID") == s["id"], "the move took a new StoreID")
        expect("的副本" not in s["host"].text(), f"the move was taken for a copy: {s['host'].text()}")

    def copy(w, step):
        stop_host(w, s["host"])
        w.take("cp -a")
        subprocess.run(["cp", "-a", w.path("b"), w.path("c")], check=True)
        w.cwd = w.path("b")
        original = w.serve(os.path.join(BIN, "lumora-server") + " --data data --port 0")
        w.cwd = w.path("c")
        copied = w.serve(os.path.join(BIN, "lumora-server") + " --data data --port 0")
        expect("的副本" in copied.text(), f"the copy's start does not say it took the folder as a copy:"
               f" {copied.text()}")
        c = w.path("c", "data", "registry")
        expect(store_value(c, "StoreID") not in (None, s["id"]), "the copy kept its original's StoreID")
        expect(store_value(c, "CopyOf") == w.path("b", "data", "registry") or
               store_value(c, "CopyOf") == w.path("b", "data"), f"the copy does not name its original:"
               f" {store_value(c, 'CopyOf')}")
        expect(store_value(c, "CopyOfID") == s["id"], f"the copy does not name its original's id: {store_value(c, 'CopyOfID')}")
        expect("the-installations-note" in (notes(copied, s["password"]) or ""), "the copy does not serve its data")
        save_note(copied, s["password"], "the-copys-own-note")
        expect("the-copys-own-note" not in notes(original, s["password"]), "the copy writes its original's data")

    return [Case("A data folder moved", ["mv"], move), Case("A data folder moved", ["cp -a"], copy)]


def store_picture(w, host, password):
    """A picture sa stores through the editor's receiver: its stored name."""
    b = programs.Browser(host.base)
    b.sign_in("sa", password)
    with open(w.path("pic.gif"), "wb") as f:
        f.write(b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,"
                b"\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")
    upload = subprocess.run(["curl", "-s", "-b", "; ".join(f"{c.name}={c.value}" for c in b.jar), "-F",
                             f"file1=@{w.path('pic.gif')};type=image/gif", host.base + "/upfile.asp"],
                            capture_output=True, text=True).stdout
    m = re.search(r'ContentPicture\.value \+= "\*([^"]*)"', upload)
    expect(m, f"no picture stored: {upload[:300]}")
    return os.path.basename(m.group(1))


def uploads_elsewhere():
    s = {}

    def stop(w, step):
        s["host"], s["password"] = installation(w)
        s["picture"] = store_picture(w, s["host"], s["password"])
        stop_host(w, s["host"])

    def move(w, step):
        os.makedirs(w.path("disk"))
        shutil.move(w.path("data", "file"), w.path("disk", "uploads"))
        w.env["LUMORA_UPLOAD_DIR"] = w.path("disk", "uploads")

    def start(w, step):
        s["host"] = w.serve(os.path.join(BIN, "lumora-server") + " --data data --port 0")
        expect(store_value(w.path("data", "registry"), "UploadFolder") == w.path("disk", "uploads"),
               "the store does not record the folder")
        w.take("QuellinBackUp")
        # The tool is given no folder: it reads the store's.
        env = {k: v for k, v in w.env.items() if k != "LUMORA_UPLOAD_DIR"}
        done = subprocess.run([os.path.join(BIN, "QuellinBackUp"), "--backup", w.path("uploads.tar.zst")], cwd=w.root,
                              env=env, capture_output=True, text=True)
        listing = subprocess.run(["tar", "--zstd", "-tf", w.path("uploads.tar.zst")], capture_output=True, text=True)
        expect(done.returncode == 0 and s["picture"] in listing.stdout,
               f"QuellinBackUp does not find the folder: {done.stdout} {done.stderr}")

    return [Case("stop the installation's hosts", [], stop), Case("move the upload folder there", [], move),
            Case("start the hosts", ["QuellinBackUp"], start)]


def refused_start(w, where, *flags):
    """lumora-server --data data in `where`, refused: its one line."""
    log = w.path(f"refused-{len(os.listdir(w.root))}.log")
    host = programs.Started([os.path.join(BIN, "lumora-server"), "--data", "data", "--port", "0", *flags], log, w.env,
                            where)
    if host.serving():
        host.stop()
        raise StepFailed(f"{where} started: {host.text().strip()}")
    said = [l for l in host.text().splitlines() if l.strip()]
    expect(host.process.returncode == 1 and len(said) == 1,
           f"{where}'s start was not refused in one line, status 1: status {host.process.returncode}: {said}")
    return said[0]


def tool(w, where, program, *args):
    return subprocess.run([os.path.join(BIN, program), *args], cwd=where, env=w.env, capture_output=True, text=True)


def one_line(done):
    return [l for l in (done.stdout + done.stderr).splitlines() if l.strip()]


def taking_over():
    s = {}

    def uploads(w, step):
        # Another installation's upload folder; that installation gone for
        # good (its folder deleted).
        up = w.path("uploads")
        os.makedirs(up)
        w.env["LUMORA_UPLOAD_DIR"] = up
        gone, password = installation(w, "gone/data")
        picture = store_picture(w, gone, password)
        stop_host(w, gone)
        shutil.rmtree(w.path("gone"))
        line = refused_start(w, w.root)
        m = re.search(r"请删除 (\S+?/\.lumora-owner)。", line)
        expect(m and "属于另一个安装" in line and w.path("gone", "data", "registry") in line and "最后写于" in line,
               f"the refusal does not say whose the folder is, since when, and the file to delete: {line}")
        expect(m.group(1) == os.path.join(up, ".lumora-owner"), f"the file the line names: {m.group(1)}")
        os.remove(m.group(1))
        host, password = installation(w)
        own = store_value(w.path("data", "registry"), "StoreID")
        expect(own in open(os.path.join(up, ".lumora-owner")).read(), "the folder does not record this installation")
        done = tool(w, w.root, "QuellinBackUp", "--backup", w.path("uploads.tar.zst"))
        listing = subprocess.run(["tar", "--zstd", "-tf", w.path("uploads.tar.zst")], capture_output=True, text=True)
        expect(done.returncode == 0 and picture in listing.stdout,
               f"the backup does not take the folder taken over: {done.stdout} {done.stderr}")
        stop_host(w, host)
        del w.env["LUMORA_UPLOAD_DIR"]
        shutil.rmtree(w.path("data"))

    def embedded(w, step):
        # Another installation's databases in a folder outside its data
        # folder; that installation gone for good: its folder deleted, and a
        # day since its hosts last marked the databases.
        folder = w.names["DIR"] = w.path("databases")
        os.makedirs(folder)
        os.makedirs(w.path("gone"))
        # Its first start makes its store; the set-up tool then points it there.
        first, _ = installation(w, "data", w.path("gone"))
        stop_host(w, first)
        done = tool(w, w.path("gone"), "DbLinkSetup", "--embedded", "--folder", folder, "--production", "--restart", "no")
        expect(done.returncode == 0, f"the other installation's folder was not stored: {done.stdout} {done.stderr}")
        gone, password = installation(w, "data", w.path("gone"))
        stop_host(w, gone)
        shutil.rmtree(w.path("gone"))
        db = sqlite3.connect(os.path.join(folder, "LumoraOA.db"))
        db.execute("UPDATE OA_StoreMark SET RefreshTime = datetime(RefreshTime, '-2 days'),"
                   " RefreshUtc = datetime(RefreshUtc, '-2 days')")
        db.commit()
        db.close()
        # This installation, serving a LumoraOA of its own, is pointed there.
        host, _ = installation(w, "data", None, "--database", "LumoraOA")
        stop_host(w, host)
        done = tool(w, w.root, "DbLinkSetup", "--embedded", "--folder", folder, "--restart", "no")
        said = one_line(done)
        # The step as printed: on this installation's store, the tool by its full path.
        command = f"cd {w.root} && env -u LUMORA_REGISTRY_ROOT {PROGRAMS}/DbLinkSetup --embedded --folder {folder} --take-over"
        expect(done.returncode == 1 and len(said) == 1 and "属于另一个安装" in said[0] and "最后写于" in said[0] and
               said[0].endswith(f"请删除 {folder}/.lumora-owner，再运行：{command}"),
               f"the refusal does not name the file and the step: {said}")
        os.remove(os.path.join(folder, ".lumora-owner"))
        w.run("DbLinkSetup --embedded --folder DIR --take-over")
        host = w.serve(os.path.join(BIN, "lumora-server") + " --data data --port 0")
        expect("the-installations-note" in (notes(host, password) or ""),
               "the databases taken over are not served (with their own sa)")
        own = store_value(w.path("data", "registry"), "StoreID")
        db = sqlite3.connect(os.path.join(folder, "LumoraOA.db"))
        marks = [r[0] for r in db.execute("SELECT StoreID FROM OA_StoreMark")]
        db.close()
        expect(marks == [own], f"the databases are marked {marks}, not by this installation's {own}")
        expect(own in open(os.path.join(folder, ".lumora-owner")).read(), "the folder does not record this installation")
        stop_host(w, host)
        shutil.rmtree(w.path("data"))

    def archive(w, step):
        systemd(w)
        kept = w.path("archives", "kept.tar.zst")
        os.makedirs(w.path("archives"))
        os.makedirs(w.path("other"))
        # Another installation whose schedule writes the archive.
        other, _ = installation(w, "data", w.path("other"))
        with open(w.path("other", "data", "sysconfig.xml"), "w") as f:
            f.write('<schedule Occurrence="0" Occurs_DailyNum="1" Freq_Once_Hr="2" Duration_Start_Year="2000"'
                    ' Duration_Start_Month="1" Duration_Start_Day="1" Duration_End_Option="1"/>')
        done = tool(w, w.path("other"), "QuellinBackUp", "--auto", kept)
        expect(done.returncode == 0, f"the other's schedule: {done.stdout} {done.stderr}")
        kill(open(w.path("other", "data", "QuellinBackUp.pid")).read().strip())
        done = tool(w, w.path("other"), "QuellinBackUp", "--backup")
        expect(done.returncode == 0 and os.path.isfile(kept), f"the other's archive: {done.stdout} {done.stderr}")
        stop_host(w, other)
        # Its copy, and an installation of its own.
        subprocess.run(["cp", "-a", w.path("other"), w.path("copy")], check=True)
        w.cwd = w.path("copy")
        copy = w.serve(os.path.join(BIN, "lumora-server") + " --data data --port 0")
        w.cwd = w.root
        stop_host(w, copy)
        host, _ = installation(w)
        before = open(kept, "rb").read()
        done = tool(w, w.root, "QuellinBackUp", "--backup", kept)
        said = one_line(done)
        expect(done.returncode != 0 and len(said) == 1 and "属于另一个安装" in said[0] and
               f"也可以删除原来的备份文件 {kept}" in said[0], f"the refusal of another's archive: {said}")
        done = tool(w, w.path("copy"), "QuellinBackUp", "--backup", kept)
        said = one_line(done)
        expect(done.returncode != 0 and len(said) == 1 and "属于另一个安装" in said[0] and "删除" not in said[0],
               f"the refusal of the archive the copy brought offers to delete it: {said}")
        expect(open(kept, "rb").read() == before, "a refused backup changed the archive")
        # Another path.
        for where, path in ((w.root, w.path("own.tar.zst")), (w.path("copy"), w.path("copy", "own.tar.zst"))):
            done = tool(w, where, "QuellinBackUp", "--backup", path)
            expect(done.returncode == 0 and "备份完成" in done.stdout + done.stderr and os.path.isfile(path),
                   f"the backup to another path: {done.stdout} {done.stderr}")
        # The old archive deleted: this installation's, but never the copy's.
        os.remove(kept)
        done = tool(w, w.path("copy"), "QuellinBackUp", "--backup", kept)
        expect(done.returncode != 0 and not os.path.exists(kept) and "属于另一个安装" in done.stdout + done.stderr,
               f"the copy wrote its original's archive once deleted: {done.stdout} {done.stderr}")
        done = tool(w, w.root, "QuellinBackUp", "--backup", kept)
        expect(done.returncode == 0 and os.path.isfile(kept), f"the deleted archive's path: {done.stdout} {done.stderr}")
        stop_host(w, host)

    return [Case("an upload folder: delete the `.lumora-owner` file the line names", [], uploads),
            Case("an embedded folder outside the data folder: delete its `.lumora-owner`, then run",
                 ["DbLinkSetup --embedded --folder DIR --take-over"], embedded),
            Case("an archive: choose another path, or delete the old archive", [], archive)]


# The backup tool's window: "自动备份" with the schedule it shows first, but
# with no end date, on a day before its first run (the tool's clock).
def press_automatic_backup(w, registry, served):
    socket = "readme-walk-" + str(os.getpid())
    tmux = ["tmux", "-u", "-f", "/dev/null", "-L", socket]
    env = " ".join(f"{k}={v}" for k, v in (("LANG", "C.UTF-8"), ("LC_ALL", "C.UTF-8"), ("TERM", "xterm-256color"),
                                             ("LUMORA_REGISTRY_ROOT", registry), ("LUMORA_BACKUP_CLOCK", w.clock),
                                             ("PATH", w.env["PATH"])))
    subprocess.run(tmux + ["new-session", "-d", "-s", "w", "-x", "80", "-y", "25",
                           f"env {env} {os.path.join(BIN, 'QuellinBackUp')}"], check=True)
    try:
        screen = ""
        while "备份时间调度" not in screen:
            screen = subprocess.run(tmux + ["capture-pane", "-p", "-t", "w"], capture_output=True, text=True).stdout
            expect(subprocess.run(tmux + ["has-session", "-t", "w"], capture_output=True).returncode == 0,
                   "the backup window did not open")
            programs.time.sleep(0.02)  # until the window has drawn its schedule
        # From 每天 back past the browse button and the tabs to 关闭, then
        # 自动备份.
        subprocess.run(tmux + ["send-keys", "-t", "w", "M-a", "M-d"] + ["BTab"] * 5 + ["Enter"], check=True)
        schedule = os.path.join(os.path.dirname(registry), "sysconfig.xml")
        # Until the window has saved the schedule and a service serves it.
        while not (os.path.exists(schedule) and "NextActionDateTime" in open(schedule).read() and served()):
            programs.time.sleep(0.02)
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)


def systemd(w):
    """The road's systemctl and sudo, its folder for /etc/systemd/system,
    and the checkout's unit file."""
    programs.systemd_stand_in(w.root)
    os.makedirs(os.path.join(w.tree, "backup"), exist_ok=True)
    shutil.copy(os.path.join(SOURCE, "backup", "quellin-backup.service"), os.path.join(w.tree, "backup"))


def user():
    return subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()


def unit_main(w):
    return int(open(w.path("stand-in", "main")).read())


def unit_program(w):
    """What the unit systemd has loaded runs."""
    m = re.search(r"^ExecStart=(\S+)", open(w.path("stand-in", "loaded")).read(), re.M)
    return m.group(1) if m else None


def state_of(data):
    path = os.path.join(data, "QuellinBackUp.state")
    return open(path).read() if os.path.exists(path) else ""


def serves_as_this_build(data, pid):
    """Whether the process is this build's service, its account kept in the
    state (once it has written it, as long as it lives)."""
    return (programs_wait_for(os.path.join(data, "QuellinBackUp.state"), f"service {pid}\n", pid) and
            os.path.realpath(f"/proc/{pid}/exe") == os.path.join(BIN, "QuellinBackUp"))


def road_named(name):
    return next(r for r in read_roads() if r.name == name)


# The unit installed from the checkout, as "To back up on a schedule" gives it.
UNIT_INSTALLED = [
    'sed -e "s|^User=.*|User=$(id -un)|" -e "s|^Environment=LUMORA_REGISTRY_ROOT=.*|Environment=LUMORA_REGISTRY_ROOT='
    '$PWD/data/registry|" -e "s|^ExecStart=[^ ]*|ExecStart=$PWD/build/bin/QuellinBackUp|" backup/quellin-backup.service'
    ' | sudo tee /etc/systemd/system/quellin-backup.service',
    "sudo systemctl daemon-reload",
    "sudo systemctl enable --now quellin-backup"]


def scheduled_backup():
    s = {}

    def unit(w, step):
        data = in_the_checkout(w, s)
        w.cwd = w.tree
        for command in step.commands[1:]:
            w.run(command)
        text = open(w.path("etc", "systemd", "system", "quellin-backup.service")).read()
        for line in ("User=" + user(), "Environment=LUMORA_REGISTRY_ROOT=" + os.path.join(data, "registry"),
                     "ExecStart=" + os.path.join(w.tree, "build", "bin", "QuellinBackUp") + " --service"):
            expect(re.search("^" + re.escape(line) + "$", text, re.M), f"the unit installed has no “{line}”: {text}")
        w.take("build/bin/QuellinBackUp")
        expect(unit_program(w) == os.path.join(w.tree, "build", "bin", "QuellinBackUp"),
               f"the unit runs {unit_program(w)}, not this checkout's build/bin/QuellinBackUp")
        s["main"] = unit_main(w)
        expect(serves_as_this_build(data, s["main"]) and "doing waiting" in state_of(data),
               f"the unit's service does not wait for a schedule: {state_of(data)}")
        w.cwd = w.root

    def schedule(w, step):
        data = os.path.join(w.tree, "data")
        # The window reloads the unit: the walk waits for the stand-in's call.
        press_automatic_backup(w, os.path.join(data, "registry"),
                               lambda: "reload quellin-backup" in open(w.path("stand-in", "calls")).read())
        w.cwd = w.tree
        w.run("build/bin/QuellinBackUp --auto [ARCHIVE]")
        expect(open(w.path("stand-in", "calls")).read().count("reload quellin-backup") == 2,
               "--auto did not reload the unit")
        expect(unit_main(w) == s["main"] and serves_as_this_build(data, s["main"]),
               f"the unit's service of this build did not go on: {state_of(data)}")

    def check(w, step):
        done = w.run("QuellinBackUp --next-run")
        due = re.match(r"(\d{4}-\d+-\d+)", done.stdout)
        expect(due, f"--next-run does not print the schedule's next run: {done.stdout}")
        # The due day comes: the service runs the backup and logs it.
        w.set_clock(due.group(1) + " 23:59:59")
        log = os.path.join(w.tree, "data", "QuellinBackUp.log")
        expect(programs_wait_for(log, "备份完成", s["main"]), "the due backup was not logged")
        expect(os.path.isfile(w.names["ARCHIVE"]), "the due backup made no archive")

    return [Case("where systemd is to start it", ["build/bin/QuellinBackUp"] + UNIT_INSTALLED, unit),
            Case("set the schedule in the window", ["build/bin/QuellinBackUp --auto [ARCHIVE]"], schedule),
            Case("check `QuellinBackUp --next-run`", ["QuellinBackUp --next-run"], check)]


def programs_wait_for(path, text, pid):
    """Until the file holds the text, as long as the process lives."""
    while True:
        if os.path.exists(path) and text in open(path, encoding="utf-8", errors="replace").read():
            return True
        if not os.path.isdir(f"/proc/{pid}"):
            return os.path.exists(path) and text in open(path, encoding="utf-8", errors="replace").read()
        programs.time.sleep(0.02)


def restore():
    s = {}

    def running(w, step):
        s["host"], s["password"] = installation(w)
        subprocess.run([os.path.join(BIN, "QuellinBackUp"), "--backup", w.names["ARCHIVE"]], cwd=w.root, env=w.env,
                       check=True, capture_output=True)
        save_note(s["host"], s["password"], "after-the-backup")
        done = w.run("build/bin/QuellinBackUp --restore ARCHIVE --yes")
        restarted(s["host"], 1)
        listed = notes(s["host"], s["password"]) or ""
        expect("the-installations-note" in listed and "after-the-backup" not in listed,
               f"the running hosts do not serve what was restored: {done.stdout}")

    def stopped(w, step):
        save_note(s["host"], s["password"], "after-the-restore")
        stop_host(w, s["host"])
        done = subprocess.run(w.written("build/bin/QuellinBackUp --restore ARCHIVE --yes"), shell=True, cwd=w.root,
                              env=w.env, capture_output=True, text=True)
        expect(done.returncode == 0 and "重新启动" in done.stdout + done.stderr,
               f"it does not say that no host runs: {done.stdout} {done.stderr}")
        s["host"] = w.serve(os.path.join(BIN, "lumora-server") + " --data data --port 0")
        listed = notes(s["host"], s["password"]) or ""
        expect("the-installations-note" in listed and "after-the-restore" not in listed,
               "the restore did not take at the start")

    return [Case("`build/bin/QuellinBackUp --restore ARCHIVE --yes`", ["build/bin/QuellinBackUp --restore ARCHIVE --yes"],
                 running),
            Case("when it says no host", [], stopped)]


WALKS = {
    "the first screen": first_screen,
    "Upgrading": upgrading,
    "A second installation": second_installation,
    "A copy or a move": copy_or_move,
    "Uploads on another disk": uploads_elsewhere,
    "To back up on a schedule": scheduled_backup,
    "To restore": restore,
    "Taking over a place": taking_over,
}
# Roads walked elsewhere, and why not here.
NOT_WALKED = {
    "To give one of them a database of its own, with no backup of the pair":
        "two installations on one pair come only from earlier builds: tests/server/store_marks.sh makes one and"
        " walks the way out",
    "Behind a connection pooler (pgbouncer)":
        "a pooler's configuration: bench/pooled.sh runs every page through pgbouncer in transaction mode",
}


def main():
    started = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "pg-test-server.sh"), "start",
                              os.path.join(TMP, "pg")], capture_output=True, text=True)
    if started.returncode != 0:
        print(f"skipped: no PostgreSQL test server ({started.stderr.strip()})")
        shutil.rmtree(TMP, ignore_errors=True)
        return 77
    if not shutil.which("tmux"):
        print("skipped: no tmux for the backup window")
        return 77
    pg = dict(p.split("=", 1) for p in re.search(r"LUMORA_TEST_PG=(.*)", started.stdout).group(1).split())
    walked = 0
    try:
        for road in read_roads():
            if road.name in NOT_WALKED:
                print(f"{road.name} (README.md:{road.line}): not walked here: {NOT_WALKED[road.name]}")
                continue
            if road.name not in WALKS:
                fail(f"README.md:{road.line}: the road “{road.name}” has no walk: give it one, or say where it is"
                     f" walked")
                continue
            cases = WALKS[road.name]()
            print(f"{road.name} (README.md:{road.line}):", flush=True)
            w = Walker(road.name, pg)
            try:
                for n, step in enumerate(road.steps):
                    where = f"README.md:{step.line}, {road.name}, step {n + 1}"
                    if n >= len(cases):
                        raise StepFailed(f"{where} has no case: “{step.text}”")
                    case = cases[n]
                    if not step.text.startswith(case.words) or step.commands != case.commands:
                        raise StepFailed(f"{where} is not the step its case walks: the README says “{step.text}”"
                                         f" (commands {step.commands}), the case is for “{case.words}…”"
                                         f" ({case.commands})")
                    w.todo = list(step.commands)
                    try:
                        case.walk(w, step)
                    except StepFailed as e:
                        raise StepFailed(f"{where}: {e}")
                    if w.todo:
                        raise StepFailed(f"{where}: the case did not take {w.todo}")
                    walked += 1
                    print(f"  step {n + 1}: ok", flush=True)
                if len(cases) > len(road.steps):
                    raise StepFailed(f"README.md:{road.line}, {road.name}: the README has {len(road.steps)} steps, the"
                                     f" walk {len(cases)}: a step is gone")
            except StepFailed as e:
                fail(str(e))
            except Exception:
                fail(f"{road.name}: {traceback.format_exc()}")
            finally:
                w.close()
        for name in list(WALKS) + list(NOT_WALKED):
            if name not in {r.name for r in read_roads()}:
                fail(f"the README has no road “{name}” any more: its walk has nothing to follow")
    finally:
        subprocess.run(["bash", os.path.join(SOURCE, "scripts", "pg-test-server.sh"), "stop", os.path.join(TMP, "pg")],
                       capture_output=True)
    if failures:
        return 1
    shutil.rmtree(TMP, ignore_errors=True)
    print(f"readme walk: ok ({walked} steps)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
