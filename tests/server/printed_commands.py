#!/usr/bin/env python3
"""Each command the programs print for their reader ends its line and, run
as printed from any folder, does what its words say.

The table's rows are the printing situations, typed once as a list below:
DbLinkSetup's ways back and forward from each of the data folder, an outside
folder and a PostgreSQL server to each, between the sample and the
production database (and the way back with the installation's host running,
which restarts on it); its refusals' steps (another installation's folder,
the take-over of a folder or of a database whose owner is gone, the
database of its own); the backup tool's tellers with a step (no service,
a state that is a folder, a lock or pid file that is a FIFO), the moved
archive's --auto PATH, a host's saved archive inside a served folder, and
Resetweb.sh for hosts that serve another upload folder.

Each row is brought about twice through the real programs, in a folder
whose name holds blanks and quotes. The programs hand every command they
print to LUMORA_TEST_PRINTED_COMMANDS as they print it; each is found at
the end of a line of what they said, nothing after it, and laid out as the
windows' boxes lay it at 80 and 120 columns: whole on a line, or named as
printed whole elsewhere. Then it is run as printed in a fresh shell, once
from / and once from another installation's folder, and what it did is
checked: the stored connection compared field by field with the one the
tool found, the schedule's archive, the restart, the other installation
left as it was. A password the way back asks for is typed on a terminal
(a pty); the PostgreSQL rows run on a server of their own
(scripts/pg-test-server.sh), which lets their role in only with its password.

Each wait is for an event (a line printed, a program's end, a prompt); a
generous limit is a safety net only.

  printed_commands.py BIN_FOLDER SOURCE_FOLDER
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import sqlite3
import stat
import subprocess
import sys
import tempfile
import termios
import traceback
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import programs  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
LIMIT = 120  # seconds: a safety net, never a measure
TMP = tempfile.mkdtemp(prefix="printed-commands-")
ENV = {k: v for k, v in os.environ.items() if not k.startswith("LUMORA_")}
ENV.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
# A fresh shell: nothing of ours in its environment.
FRESH = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": TMP, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
NAME = "m7 空格 'q"  # every installation's folder: blanks, Chinese and a quote
PASSWORD = "pw of walk"
DAILY = ('<schedule Occurrence="0" Occurs_DailyNum="1" Freq_Option="0" Freq_Once_Hr="2" Freq_Once_Min="0"'
         ' Freq_Once_AMPM="0" Duration_Start_Year="2000" Duration_Start_Month="1" Duration_Start_Day="1"'
         ' Duration_End_Option="1"/>')
failures = []
pg = None


class Failed(Exception):
    pass


def expect(ok, text):
    if not ok:
        raise Failed(text)


def program(name):
    return os.path.join(BIN, name)


def run(args, cwd, env=None, stdin=subprocess.DEVNULL):
    return subprocess.run(args, cwd=cwd, env=env or ENV, capture_output=True, text=True, timeout=LIMIT, stdin=stdin)


def record_file():
    return tempfile.mktemp(dir=TMP, prefix="printed-")


def recorded(file):
    """The commands a program printed, in order, each once."""
    try:
        with open(file, encoding="utf-8") as f:
            parts = f.read().split("\0")
    except FileNotFoundError:
        return []
    out = []
    for c in parts:
        if c and c not in out:
            out.append(c)
    return out


def say(args, cwd, env=None):
    """Runs a program that prints steps: its result, and the commands it printed."""
    file = record_file()
    done = run(args, cwd, dict(env or ENV, LUMORA_TEST_PRINTED_COMMANDS=file))
    return done, recorded(file)


def probe(*args):
    done = run([program("config_probe"), *args], TMP)
    expect(done.returncode == 0, f"config_probe {args}: {done.stderr}")
    return done.stdout.rstrip("\n")


def fields(text):
    """A connection text's parts by name, the braces of a value taken off."""
    out = {}
    for m in re.finditer(r"([a-z]+)=(\{[^}]*\}|[^;]*);?", text):
        value = m.group(2)
        out[m.group(1)] = value[1:-1] if value.startswith("{") else value
    return out


def stored(store):
    return fields(probe("text", store))


def installation(place, *flags, name=NAME):
    """A prepared installation in PLACE/NAME: its folder, data folder and store."""
    folder = os.path.join(place, name)
    os.makedirs(folder)
    done = run([program("lumora-server"), "--data", "data", "--prepare-only", *flags], folder,
               dict(ENV, LUMORA_SA_PASSWORD="Walk_1"))
    expect(done.returncode == 0, f"{folder} was not prepared: {done.stdout} {done.stderr}")
    data = os.path.join(folder, "data")
    return folder, data, os.path.join(data, "registry")


def setup(folder, *flags):
    return run([program("DbLinkSetup"), *flags], folder)


def width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


# ---------------------------------------------------------------- the checks of every row

def line_of(text, command):
    """The line that ends with the command, its words before it."""
    for line in text.split("\n"):
        if line.endswith(command):
            expect(line[:-len(command)].endswith("："), f"no words before “{command}” on its line: {line}")
            return line
    raise Failed(f"“{command}” ends no line of: {text}")


def box_cells(line, command):
    """The line as the windows' boxes lay it out at 80 and 120 columns."""
    for columns in (80, 120):
        laid = probe_box(line, columns)
        shown = [l for k, l in laid if k == "L"]
        whole = [l for k, l in laid if k == "W"]
        cells = int(next(l for k, l in laid if k == "N"))
        if width(command) <= cells:
            expect(any(l.endswith(command) for l in shown) and not whole,
                   f"{columns} columns: “{command}” is not whole on a line of the box: {shown}")
        else:
            expect(whole == [line] and not any(command[:20] in l for l in shown) and
                   "窗口结束后在终端上完整地打印" in "".join(shown),
                   f"{columns} columns: “{command}” is wider than the box ({cells}) and not named as printed "
                   f"whole: {shown} {whole}")


def probe_box(line, columns):
    done = subprocess.run([program("config_probe"), "box", str(columns)], input=line, capture_output=True,
                          text=True, timeout=LIMIT)
    expect(done.returncode == 0, f"config_probe box: {done.stderr}")
    return [tuple(l.split("\t", 1)) for l in done.stdout.split("\n") if "\t" in l]


def in_a_fresh_shell(command, cwd):
    return run(["sh", "-c", command], cwd, FRESH)


def on_a_terminal(command, cwd, prompt, answer):
    """Runs the command in a fresh shell with a pty for its terminal, types
    the answer once the prompt is shown; what it said, and its status."""
    master, slave = pty.openpty()
    process = subprocess.Popen(["sh", "-c", command], cwd=cwd, env=FRESH, stdin=slave, stdout=slave, stderr=slave,
                               start_new_session=True)
    os.close(slave)
    said, answered = b"", False
    while True:
        ready, _, _ = select.select([master], [], [], LIMIT)
        if not ready:
            process.kill()
            raise Failed(f"“{command}” waits: {said.decode('utf-8', 'replace')}")
        try:
            chunk = os.read(master, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            break
        said += chunk
        if not answered and prompt.encode() in said:
            os.write(master, answer.encode())
            answered = True
    os.close(master)
    expect(answered, f"“{command}” asked for nothing: {said.decode('utf-8', 'replace')}")
    text = said.decode("utf-8", "replace").replace("\r\n", "\n")
    return subprocess.CompletedProcess(command, process.wait(timeout=LIMIT), text, text)


class Situation:
    """What a row brought about: what the programs said, the commands they
    printed, and what each does when run (`follow`, after `before`)."""

    def __init__(self, said, commands, follow, before=lambda command: None, count=None, cleanup=lambda: None):
        self.said, self.commands, self.follow, self.before = said, commands, follow, before
        self.count, self.cleanup = count, cleanup


def walk(row, start, other):
    place = tempfile.mkdtemp(dir=TMP, prefix="row ")
    situation = row(place)
    try:
        expect(situation.commands, f"nothing printed a command: {situation.said}")
        if situation.count is not None:
            expect(len(situation.commands) == situation.count,
                   f"{len(situation.commands)} commands printed, not {situation.count}: {situation.commands}")
        lines = [line_of(situation.said, c) for c in situation.commands]
        for line, command in zip(lines, situation.commands):
            box_cells(line, command)
        cwd = "/" if start == "/" else other["folder"]
        for line, command in zip(lines, situation.commands):
            situation.before(command)
            asked = re.search(r"（它在终端上询问 (.*?) 的密码）：", line)
            done = (on_a_terminal(command, cwd, "上的密码（没有密码时直接按回车）：", PASSWORD + "\n") if asked
                    else in_a_fresh_shell(command, cwd))
            situation.follow(command, done)
        expect(stored(other["store"]) == other["text"], "the other installation's connection changed")
        expect(service_of(other["data"]) == 0, "a service was started for the other installation")
    finally:
        situation.cleanup()


# ---------------------------------------------------------------- DbLinkSetup's switches

def place_flags(where, kind, place):
    if where == "data":
        return ["--embedded", "--folder", ".", "--" + kind]
    if where == "outside":
        return ["--embedded", "--folder", os.path.join(place, "outside " + kind), "--" + kind]
    return ["--postgresql", "--server", "127.0.0.1", "--port", pg["port"], "--uid", "lumora_password", "--pwd",
            PASSWORD, "--" + kind]


def switch(frm, to, kinds):
    """From FRM to TO ("data", "outside" or "pg"), KINDS the databases."""
    def row(place):
        folder, data, store = installation(place, "--sample")
        done = setup(folder, *place_flags(frm, kinds[0], place), "--restart", "no")
        expect(done.returncode == 0, f"the stored text: {done.stdout} {done.stderr}")
        found = stored(store)
        done, commands = say([program("DbLinkSetup"), *place_flags(to, kinds[1], place), "--restart", "no"], folder)
        expect(done.returncode == 0 and "即将改用另一个数据库" in done.stdout,
               f"the switch: {done.returncode} {done.stdout} {done.stderr}")
        expect(any("--restart yes" in c for c in commands), f"no way back: {done.stdout}")

        def follow(command, result):
            if "--prepare-only" in command:
                expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
                expect(probe("prepared", store) == "yes", f"“{command}” prepared no database")
                return
            expect(result.returncode == 3 and "没有找到本安装在本机运行的Web服务器" in result.stderr,
                   f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
            expect(stored(store) == found, f"after “{command}”: {stored(store)}, not {found}")
        return Situation(done.stdout, commands, follow)
    return row


def way_back_with_the_host_running(place):
    folder, data, store = installation(place, "--sample")
    host = programs.Started([program("lumora-server"), "--port", "0", "--data", "data", "--web",
                             os.path.join(SOURCE, "web")], os.path.join(place, "host.log"), ENV, folder)
    expect(host.serving(), f"the host did not serve: {host.text()}")
    found = stored(store)
    done, commands = say([program("DbLinkSetup"), "--embedded", "--production", "--restart", "no"], folder)
    expect(done.returncode == 0, f"the switch: {done.stdout} {done.stderr}")

    def follow(command, result):
        if "--prepare-only" in command:
            expect(result.returncode == 0, f"“{command}”: {result.stdout} {result.stderr}")
            return
        expect(result.returncode == 0 and "数据库配置成功." in result.stdout,
               f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
        expect(host.wait_for(r"^Lumora restarted"), f"the host did not restart: {host.text()}")
        expect(stored(store) == found, f"after “{command}”: {stored(store)}")
    return Situation(done.stdout, commands, follow, cleanup=host.stop)


# ---------------------------------------------------------------- DbLinkSetup's refusals

def anothers_folder(place):
    _, theirs, _ = installation(place, name="theirs")
    folder, data, store = installation(place, "--sample")
    found = stored(store)
    done, commands = say([program("DbLinkSetup"), "--embedded", "--folder", theirs, "--restart", "no"], folder)
    expect(done.returncode == 1, f"another installation's folder was taken: {done.stdout} {done.stderr}")
    expect(all(c.endswith("--embedded --folder .") for c in commands), f"the advice: {commands}")

    def follow(command, result):
        expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
        expect(stored(store) == found, f"after “{command}” the stored text is not its own folder's: {stored(store)}")
    return Situation(done.stderr, commands, follow, count=1)


def take_over_of_a_folder(place):
    gone, _, _ = installation(place, name="gone")
    shared = os.path.join(place, "shared folder")
    done = setup(gone, "--embedded", "--folder", shared, "--production", "--restart", "no")
    expect(done.returncode == 0, f"the owner's folder: {done.stdout} {done.stderr}")
    done = run([program("lumora-server"), "--data", "data", "--prepare-only"], gone,
               dict(ENV, LUMORA_SA_PASSWORD="Gone_1"))
    expect(done.returncode == 0, f"the owner's database: {done.stdout} {done.stderr}")
    shutil.rmtree(gone)
    folder, data, store = installation(place)
    done, commands = say([program("DbLinkSetup"), "--embedded", "--folder", shared, "--production", "--restart",
                          "no"], folder)
    expect(done.returncode == 1, f"a recorded folder was taken: {done.stdout} {done.stderr}")
    m = re.search(r"请删除 (.*?)，再运行：", done.stderr)
    expect(m, f"no step that takes it: {done.stderr}")

    def follow(command, result):
        expect(command.endswith("--take-over"), f"the step takes nothing over: {command}")
        expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
        now = stored(store)
        expect(now["driver"] == "sqlite" and os.path.realpath(now["server"]) == os.path.realpath(shared) and
               now["database"] == "LumoraOA", f"after “{command}”: {now}")
    return Situation(done.stderr, commands, follow, before=lambda c: os.path.exists(m.group(1)) and os.remove(m.group(1)),
                     count=1)


def marked_copy(place, fresh):
    """A folder with a copy of another installation's LumoraOA.db, marked
    by it a moment ago (`fresh`) or three days ago."""
    _, theirs, _ = installation(place, name="theirs")
    copied = os.path.join(place, "copied")
    os.makedirs(copied)
    shutil.copy(os.path.join(theirs, "LumoraOA.db"), copied)
    shutil.rmtree(os.path.join(place, "theirs"))
    db = sqlite3.connect(os.path.join(copied, "LumoraOA.db"))
    when = "datetime('now')" if fresh else "datetime('now', '-3 days')"
    db.execute(f"INSERT INTO OA_StoreMark (StoreID, RefreshTime, RefreshUtc, StorePlace, MarkedIn) VALUES "
               f"('0123abcd', {when}, {when}, '/gone/data/registry', 'LumoraOA')")
    db.commit()
    db.close()
    return copied


def pointed_at_a_marked_copy(place, fresh):
    """An installation's DbLinkSetup pointed at marked_copy(): refused. The
    folder, the store, the connection it found, and what the tool said."""
    copied = marked_copy(place, fresh)
    folder, data, store = installation(place, "--sample")
    found = stored(store)
    done, commands = say([program("DbLinkSetup"), "--embedded", "--folder", copied, "--production", "--restart",
                          "no"], folder)
    expect(done.returncode == 1 and "属于另一个安装" in done.stderr, f"the marked database: {done.stderr}")
    return copied, store, found, done, commands


def take_over_of_a_database(place):
    copied, store, _, done, commands = pointed_at_a_marked_copy(place, fresh=False)

    def follow(command, result):
        expect(command.endswith("--take-over"), f"the step takes nothing over: {command}")
        expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
        now = stored(store)
        expect(now["server"] == copied and now["database"] == "LumoraOA", f"after “{command}”: {now}")
        db = sqlite3.connect(os.path.join(copied, "LumoraOA.db"))
        marks = [r[0] for r in db.execute("SELECT StoreID FROM OA_StoreMark")]
        db.close()
        expect(marks == [probe("value", store, "StoreID")], f"after “{command}” the marks are {marks}")
    return Situation(done.stderr, commands, follow, count=1)


def a_database_of_its_own(place):
    _, store, found, done, commands = pointed_at_a_marked_copy(place, fresh=True)

    def follow(command, result):
        expect(command.endswith("--embedded --folder ."), f"the advice: {command}")
        expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
        expect(stored(store) == found, f"after “{command}”: {stored(store)}")
    return Situation(done.stderr, commands, follow, count=1)


# ---------------------------------------------------------------- the backup tool's steps

def service_of(data):
    """The backup service the pid file names, while it is one: a pid file
    that is no regular file (a row's FIFO) names none, and is not waited on."""
    try:
        fd = os.open(os.path.join(data, "QuellinBackUp.pid"), os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW)
    except OSError:
        return 0
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            return 0
        pid = int(os.read(fd, 64).split()[0])
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return pid if b"QuellinBackUp" in f.read() else 0
    except (OSError, ValueError, IndexError):
        return 0
    finally:
        os.close(fd)


def end_service(data):
    pid = service_of(data)
    if pid <= 0:
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    # Gone once /proc has no entry of it (or a zombie's, for a child of ours).
    for _ in range(LIMIT * 50):
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return
        except OSError:
            return
        select.select([], [], [], 0.02)


def backup(folder, *flags):
    return run([program("QuellinBackUp"), *flags], folder)


def scheduled(place, name=NAME):
    folder, data, store = installation(place, name=name)
    with open(os.path.join(data, "sysconfig.xml"), "w") as f:
        f.write(DAILY)
    return folder, data, store


def serves_after(folder, data, command, result):
    expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
    again = backup(folder, "--next-run")
    expect(again.returncode == 0 and service_of(data) > 0,
           f"after “{command}” --next-run {again.returncode}: {again.stdout} {again.stderr}")


def teller(arrange, words, removed):
    """--next-run after ARRANGE(data): its step, WORDS before it, followed
    once what the line names is removed."""
    def row(place):
        folder, data, store = scheduled(place)
        started = backup(folder, "--auto")
        expect(started.returncode == 0, f"the service did not start: {started.stdout} {started.stderr}")
        end_service(data)
        arrange(data)
        done, commands = say([program("QuellinBackUp"), "--next-run"], folder)
        expect(done.returncode == 1 and words in done.stderr, f"--next-run {done.returncode}: {done.stderr}")

        def before(command):
            path = removed(data)
            if path and os.path.lexists(path):
                shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)

        def follow(command, result):
            expect(command.endswith(" --auto"), f"the step is not --auto: {command}")
            serves_after(folder, data, command, result)
        return Situation(done.stderr, commands, follow, before, cleanup=lambda: end_service(data))
    return row


def state(data):
    return os.path.join(data, "QuellinBackUp.state")


def replaced(path, make):
    if os.path.lexists(path):
        os.remove(path)
    make(path)


def moved_archive(place):
    """An installation moved with the folder beside its data that holds its
    archive: every tool says where the archive went, with the step."""
    before = os.path.join(place, "before")
    folder, data, store = scheduled(before)
    archive = os.path.join(folder, "backups", "a.tar.zst")
    os.makedirs(os.path.dirname(archive))
    made = backup(folder, "--auto", archive)
    expect(made.returncode == 0, f"--auto: {made.stdout} {made.stderr}")
    end_service(data)
    made = backup(folder, "--backup", archive)
    expect(made.returncode == 0, f"--backup: {made.stdout} {made.stderr}")
    after = os.path.join(place, "after")
    os.rename(before, after)
    folder, data, store = os.path.join(after, NAME), os.path.join(after, NAME, "data"), None
    store = os.path.join(data, "registry")
    done, commands = say([program("QuellinBackUp"), "--next-run"], folder)
    expect("它已随文件夹移到" in done.stderr, f"the moved archive is not told: {done.stderr}")
    along = os.path.join(folder, "backups", "a.tar.zst")

    expect(any(c.endswith("a.tar.zst'") for c in commands), f"no step names the archive: {commands}")

    # Its own step, then the one that starts the service no move brought along.
    def follow(command, result):
        serves_after(folder, data, command, result)
        expect(probe("value", store, "SysBackUp") == along, f"after “{command}” the archive is "
                                                              f"{probe('value', store, 'SysBackUp')}")
    return Situation(done.stderr, commands, follow, cleanup=lambda: end_service(data))


def archive_in_a_served_folder(place):
    """A host whose store's saved archive lies in the folder it serves."""
    folder, data, store = scheduled(place)
    web = os.path.join(place, "web")
    os.makedirs(web)
    probe("value", store, "SysBackUp", os.path.join(web, "a.tar.zst"))
    file = record_file()
    host = programs.Started([program("lumora-server"), "--port", "0", "--data", "data", "--web", web],
                            os.path.join(place, "host.log"), dict(ENV, LUMORA_TEST_PRINTED_COMMANDS=file), folder)
    expect(host.serving(), f"the host did not serve: {host.text()}")
    expect(host.wait_for(r"到期的自动备份都不会进行"), f"the archive is not told: {host.text()}")
    host.stop()
    beside = os.path.join(data, "Quellin系统备份.tar.zst")

    def follow(command, result):
        serves_after(folder, data, command, result)
        expect(probe("value", store, "SysBackUp") == beside, f"after “{command}”: "
                                                               f"{probe('value', store, 'SysBackUp')}")
    return Situation(host.text(), recorded(file), follow, count=1, cleanup=lambda: end_service(data))


def hosts_serving_another_upload_folder(place):
    """The store names another upload folder than its running host serves."""
    folder, data, store = installation(place)
    host = programs.Started([program("lumora-server"), "--port", "0", "--data", "data", "--web",
                             os.path.join(SOURCE, "web")], os.path.join(place, "host.log"), ENV, folder)
    expect(host.serving(), f"the host did not serve: {host.text()}")
    served = probe("value", store, "UploadFolder")
    elsewhere = os.path.join(place, "elsewhere file")
    os.makedirs(elsewhere)
    probe("value", store, "UploadFolder", elsewhere)
    archive = os.path.join(place, "a.tar.zst")
    done, commands = say([program("QuellinBackUp"), "--backup", archive], folder)
    expect(done.returncode != 0 and "不是本安装正在运行的Web服务器使用的上传文件夹" in done.stderr,
           f"--backup: {done.returncode} {done.stderr}")

    def follow(command, result):
        expect(command.endswith("/Resetweb.sh"), f"the step: {command}")
        expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
        expect(host.wait_for(r"^Lumora restarted"), f"the host did not restart: {host.text()}")
        expect(probe("value", store, "UploadFolder") == served, "the host did not record its upload folder again")
        made = backup(folder, "--backup", archive)
        expect(made.returncode == 0, f"after “{command}” --backup: {made.stdout} {made.stderr}")
    return Situation(done.stderr, commands, follow, count=1, cleanup=host.stop)


# ---------------------------------------------------------------- the table

PLACES = ["data", "outside", "pg"]


def rows():
    table = []
    for i, frm in enumerate(PLACES):
        for j, to in enumerate(PLACES):
            kinds = ("sample", "production") if (i + j) % 2 == 0 else ("production", "sample")
            table.append((f"DbLinkSetup's ways from the {frm} {kinds[0]} to the {to} {kinds[1]}",
                          switch(frm, to, kinds), "pg" in (frm, to)))
    table += [
        ("DbLinkSetup's way back, the installation's host running", way_back_with_the_host_running, False),
        ("DbLinkSetup's advice for another installation's folder", anothers_folder, False),
        ("DbLinkSetup's take-over of a folder whose owner is gone", take_over_of_a_folder, False),
        ("DbLinkSetup's take-over of a database whose owner is gone", take_over_of_a_database, False),
        ("DbLinkSetup's advice for a database another installation serves", a_database_of_its_own, False),
        ("QuellinBackUp's step when no service runs",
         teller(lambda data: None, "要启动它，请运行：", lambda data: None), False),
        ("QuellinBackUp's step for a state that is a folder",
         teller(lambda data: replaced(state(data), lambda p: os.makedirs(os.path.join(p, "inside"))),
                "请移走这个文件夹", state), False),
        ("QuellinBackUp's step for a lock file that is a FIFO",
         teller(lambda data: replaced(state(data) + ".lock", os.mkfifo), "请删除它", lambda d: state(d) + ".lock"),
         False),
        ("QuellinBackUp's step for a pid file that is a FIFO",
         teller(lambda data: replaced(os.path.join(data, "QuellinBackUp.pid"), os.mkfifo), "请删除它",
                lambda d: os.path.join(d, "QuellinBackUp.pid")), False),
        ("QuellinBackUp's --auto for the archive moved with the folder", moved_archive, False),
        ("lumora-server's step for a saved archive in a served folder", archive_in_a_served_folder, False),
        ("Resetweb.sh for hosts serving another upload folder", hosts_serving_another_upload_folder, False),
    ]
    return table


def password_prompt_cut_short():
    """The password a switch to a server asks for, cut by Ctrl-C at its
    prompt: the terminal's modes as before (its echo on), nothing stored."""
    folder, data, store = installation(tempfile.mkdtemp(dir=TMP, prefix="prompt "), "--sample")
    found = stored(store)
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    process = subprocess.Popen([program("DbLinkSetup"), "--postgresql", "--server", "127.0.0.1", "--port",
                                "1023", "--uid", "nobody", "--restart", "no"], cwd=folder, env=ENV, stdin=slave,
                               stdout=slave, stderr=slave, start_new_session=True,
                               preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    said = b""
    while "的密码".encode() not in said:
        ready, _, _ = select.select([master], [], [], LIMIT)
        expect(ready, f"no prompt: {said.decode('utf-8', 'replace')}")
        said += os.read(master, 65536)
    expect(not termios.tcgetattr(slave)[3] & termios.ECHO, "the password is echoed")
    os.write(master, b"\x03")
    status = process.wait(timeout=LIMIT)
    after = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)
    expect(status == -signal.SIGINT, f"Ctrl-C at the prompt: status {status}")
    expect(after == before, f"the terminal's modes after the prompt: {after}, before: {before}")
    expect(stored(store) == found, f"the cut switch stored something: {stored(store)}")


def start_pg():
    global pg
    folder = os.path.join(TMP, "pg")
    started = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "pg-test-server.sh"), "start", folder],
                             capture_output=True, text=True)
    if started.returncode != 0:
        print(f"not walked: the rows on a PostgreSQL server (no test server: {started.stderr.strip()})")
        return None
    pg = dict(p.split("=", 1) for p in re.search(r"LUMORA_TEST_PG=(.*)", started.stdout).group(1).split())
    server = ["-h", pg["host"], "-p", pg["port"], "-U", pg["user"], "-d", "postgres", "-q", "-c"]
    subprocess.run(["psql", *server, f"CREATE ROLE lumora_password LOGIN PASSWORD '{PASSWORD}'"], check=True,
                   env=ENV, capture_output=True)
    for database in ("LumoraOA", "LumoraOASample"):
        subprocess.run(["psql", *server, f'CREATE DATABASE "{database}" OWNER lumora_password TEMPLATE template0'],
                       check=True, env=ENV, capture_output=True)
    return folder


def main():
    pg_folder = start_pg()
    walked = 0
    try:
        other_folder, other_data, other_store = installation(os.path.join(TMP, "another"), "--sample")
        other = {"folder": other_folder, "data": other_data, "store": other_store, "text": stored(other_store)}
        for name, row, on_pg in rows():
            if on_pg and not pg:
                continue
            for start in ("/", "another installation's folder"):
                walked += 1
                try:
                    walk(row, start, other)
                    print(f"{name}, from {start}: ok", flush=True)
                except Failed as e:
                    failures.append(name)
                    print(f"FAIL: {name}, from {start}: {e}", flush=True)
                except Exception:
                    failures.append(name)
                    print(f"FAIL: {name}, from {start}: {traceback.format_exc()}", flush=True)
        try:
            password_prompt_cut_short()
            print("DbLinkSetup's password prompt cut by Ctrl-C: ok", flush=True)
        except Exception as e:
            failures.append("the password prompt")
            print(f"FAIL: DbLinkSetup's password prompt cut by Ctrl-C: {e}", flush=True)
    finally:
        if pg_folder:
            subprocess.run(["bash", os.path.join(SOURCE, "scripts", "pg-test-server.sh"), "stop", pg_folder],
                           capture_output=True)
    if failures:
        print(f"{len(failures)} of {walked} walks went wrong")
        return 1
    shutil.rmtree(TMP, ignore_errors=True)
    print(f"printed commands: ok ({walked} walks)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
