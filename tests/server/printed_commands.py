#!/usr/bin/env python3
"""Each command the programs print for their reader ends its line and, run
as printed from any folder, does what its words say.

The table's rows are the printing situations, typed once as a list below:
DbLinkSetup's ways back and forward from each of the data folder, an outside
folder and a PostgreSQL server to each, between the sample and the
production database (and the way back with the installation's host running,
which restarts on it); its refusals' steps (another installation's folder,
the take-over of a folder or of a database whose owner is gone, the
database of its own), and its lines true to their end (the refusal of a copy
beside its running original, the window's store that fails after its
warning, the take-over's words with the other's mark a day old, a way back
run in a shell that exports another store); the backup tool's tellers with
a step (no service,
a state that is a folder or not the program's, a lock or pid file that is a
FIFO, a service stopped before or past its due time, or none with its due
time passed, the previous build's service, a unit whose program is gone or
is the previous build, a listed upload file or folder the installation's
account cannot read), the moved installation's (the service of its old
folder, the line its waiting service leaves, the unit that ran its service,
told by --auto, with that service still running or not, and by --next-run),
the moved archive's --auto PATH, the archive a moved installation's old
folder held (the path it went to), an archive path that is a link to a
file (--backup and --auto, their steps naming that file), the moved unit's steps as the window
prints them once it has ended, a host's saved archive inside a served
folder, and Resetweb.sh for hosts that serve another upload folder and for
records whose every listed upload is missing.

Each row is brought about twice through the real programs, in a folder
whose name holds blanks and quotes. The programs hand every command they
make a step of to LUMORA_TEST_PRINTED_COMMANDS; each found in what they
said (a step made and not printed is not) ends a line there, nothing after
it, and is laid out as the windows' boxes lay it at 80 and 120 columns:
whole on a line, or named as printed whole elsewhere. Then, in the order
they are read, each is run as printed in a fresh shell, once
from / and once from another installation's folder, and what it did is
checked: the stored connection compared field by field with the one the
tool found, the schedule's archive, the restart, the other installation
left as it was. A password the way back asks for is typed on a terminal
(a pty); the PostgreSQL rows run on a server of their own
(scripts/pg-test-server.sh), which lets their role in only with its password.
The rows of an upload the account cannot read run the tools as the
installation's account, for a test run as root the run's own (the fixture
hosts_account makes it, tests/support/hosts_account.py), and the step as
root; every program and file of the checkout is taken where that account
reaches it. A service that is to miss its time, or to find its folder moved at
once, waits by the backup tool's clock file (LUMORA_BACKUP_CLOCK); the
commands run as printed keep the real clock. The rows of the unit have the
stand-ins of programs.py for systemctl and sudo first on their PATH, the
fresh shell's too.

Each wait is for an event (a line printed, a program's end, a prompt); a
generous limit is a safety net only.

  printed_commands.py BIN_FOLDER SOURCE_FOLDER
"""
import datetime
import fcntl
import os
import pty
import re
import select
import shlex
import shutil
import signal
import sqlite3
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import traceback
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hosts_account  # noqa: E402
import programs  # noqa: E402

try:
    HOSTS = hosts_account.get()
except hosts_account.Refused as e:
    sys.exit(f"FAIL: {e}")
BIN = hosts_account.reached(sys.argv[1], HOSTS)
SOURCE = hosts_account.reached(sys.argv[2], HOSTS)
LIMIT = 120  # seconds: a safety net, never a measure
TMP = tempfile.mkdtemp(prefix="printed-commands-")
ENV = {k: v for k, v in os.environ.items() if not k.startswith("LUMORA_")}
ENV.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", **hosts_account.environment(HOSTS))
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


def run(args, cwd, env=None, stdin=subprocess.DEVNULL, account=None):
    """ACCOUNT: the (uid, gid) it runs as, else ours."""
    ids = dict(user=account[0], group=account[1], extra_groups=[]) if account else {}
    return subprocess.run(args, cwd=cwd, env=env or ENV, capture_output=True, text=True, timeout=LIMIT, stdin=stdin,
                          **ids)


def record_file(account=None):
    """The pipe a program hands the commands it prints to."""
    return programs.Listener(tempfile.mktemp(dir=TMP, prefix="printed-"), account)


def recorded(listener):
    """The commands a program printed, in order, each once."""
    parts = listener.text().split("\0")
    out = []
    for c in parts:
        if c and c not in out:
            out.append(c)
    return out


def say(args, cwd, env=None, account=None):
    """Runs a program that prints steps: its result, and the commands it printed."""
    file = record_file(account)
    done = run(args, cwd, dict(env or ENV, LUMORA_TEST_PRINTED_COMMANDS=file.path), account=account)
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


def in_a_fresh_shell(command, cwd, path=None, exports=None):
    """PATH: a folder of stand-ins for the system's programs, first;
    EXPORTS: what the shell exports besides."""
    env = dict(FRESH, PATH=path + ":" + FRESH["PATH"]) if path else dict(FRESH)
    env.update(exports or {})
    return run(["sh", "-c", command], cwd, env)


def pty_output(master, process, said, waits):
    """What the program on the pty says next, b"" once it has ended; one
    that says nothing within the limit is killed, the words `waits` said."""
    ready, _, _ = select.select([master], [], [], LIMIT)
    if not ready:
        process.kill()
        raise Failed(f"{waits}: {said.decode('utf-8', 'replace')[-4000:]}")
    return pty_read(master)


def pty_read(master):
    """What the program on the pty wrote next; nothing once it is gone."""
    try:
        return os.read(master, 65536)
    except OSError:
        return b""


def on_a_terminal(command, cwd, prompt, answer):
    """Runs the command in a fresh shell with a pty for its terminal, types
    the answer once the prompt is shown; what it said, and its status."""
    status, text, answered = programs.on_a_terminal(["sh", "-c", command], cwd, FRESH, prompt, answer, LIMIT)
    expect(status is not None, f"“{command}” waits: {text}")
    expect(answered, f"“{command}” asked for nothing: {text}")
    return subprocess.CompletedProcess(command, status, text, text)


class Situation:
    """What a row brought about: what the programs said, the commands they
    printed, and what each does when run (`follow`, after `before`), with
    the stand-ins in `path` first and `exports` in the shell's environment."""

    def __init__(self, said, commands, follow, before=lambda command: None, count=None, cleanup=lambda: None,
                 path=None, exports=None):
        self.said, self.commands, self.follow, self.before = said, commands, follow, before
        self.count, self.cleanup, self.path, self.exports = count, cleanup, path, exports


def walk(row, start, other):
    place = tempfile.mkdtemp(dir=TMP, prefix="row ")
    situation = row(place)
    try:
        # A step a program made and did not print is none of what it said;
        # one printed across lines is still found, and refused. Run in the
        # order they are read.
        flat = re.sub(r"\s", "", situation.said)
        steps = sorted(((line_of(situation.said, c), c) for c in situation.commands if re.sub(r"\s", "", c) in flat),
                       key=lambda step: situation.said.index(step[0]))
        expect(steps, f"nothing printed a command: {situation.said}")
        if situation.count is not None:
            expect(len(steps) == situation.count, f"{len(steps)} commands printed, not {situation.count}: {steps}")
        for line, command in steps:
            box_cells(line, command)
        cwd = "/" if start == "/" else other["folder"]
        for line, command in steps:
            situation.before(command)
            asked = re.search(r"（它在终端上询问 (.*?) 的密码）：", line)
            done = (on_a_terminal(command, cwd, "上的密码（没有密码时直接按回车）：", PASSWORD + "\n") if asked
                    else in_a_fresh_shell(command, cwd, situation.path, situation.exports))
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


def back_without_a_host(store, found):
    """What a switch's steps do where no host runs: the preparation prepares
    the database switched to, the way back stores the text found again."""
    def follow(command, result):
        if "--prepare-only" in command:
            expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
            expect(probe("prepared", store) == "yes", f"“{command}” prepared no database")
            return
        expect(result.returncode == 3 and "没有找到本安装在本机运行的Web服务器" in result.stderr,
               f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
        expect(stored(store) == found, f"after “{command}”: {stored(store)}, not {found}")
    return follow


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
        return Situation(done.stdout, commands, back_without_a_host(store, found))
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


def outside_installation(place, name, outside):
    """An installation NAME whose LumoraOA lies in the folder OUTSIDE,
    prepared there: its folder."""
    folder, _, _ = installation(place, name=name)
    done = setup(folder, "--embedded", "--folder", outside, "--production", "--restart", "no")
    expect(done.returncode == 0, f"the owner's folder: {done.stdout} {done.stderr}")
    done = run([program("lumora-server"), "--data", "data", "--prepare-only"], folder,
               dict(ENV, LUMORA_SA_PASSWORD="Gone_1"))
    expect(done.returncode == 0, f"the owner's database: {done.stdout} {done.stderr}")
    return folder


def stored_lumoraoa_in(folder, store, command, result, ending):
    """The step, ending with ENDING, ran and stored the embedded LumoraOA in FOLDER."""
    expect(command.endswith(ending), f"the step does not end with {ending}: {command}")
    expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
    now = stored(store)
    expect(now["driver"] == "sqlite" and os.path.realpath(now["server"]) == os.path.realpath(folder) and
           now["database"] == "LumoraOA", f"after “{command}”: {now}")


def take_over_of_a_folder(place):
    shared = os.path.join(place, "shared folder")
    shutil.rmtree(outside_installation(place, "gone", shared))
    folder, data, store = installation(place)
    done, commands = say([program("DbLinkSetup"), "--embedded", "--folder", shared, "--production", "--restart",
                          "no"], folder)
    expect(done.returncode == 1, f"a recorded folder was taken: {done.stdout} {done.stderr}")
    m = re.search(r"请删除 (.*?)，再运行：", done.stderr)
    expect(m, f"no step that takes it: {done.stderr}")

    def follow(command, result):
        stored_lumoraoa_in(shared, store, command, result, "--take-over")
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


# ---------------------------------------------------------------- DbLinkSetup's lines true to their end

def outside_original(place):
    """An installation "original" whose LumoraOA lies in an outside folder,
    prepared there, its host serving it (its mark written, the folder's
    record renewed): its folder, the outside folder and the host."""
    outside = os.path.join(place, "outside 库 'q")
    original = outside_installation(place, "original", outside)
    host = programs.Started([program("lumora-server"), "--port", "0", "--data", "data", "--web",
                             os.path.join(SOURCE, "web")], os.path.join(place, "original.log"), ENV, original)
    if not host.serving():
        host.stop()
        raise Failed(f"the original did not serve: {host.text()}")
    return original, outside, host


def copy_of(original, place):
    """The original copied as `cp -a` copies it: its folder, data and store."""
    folder = os.path.join(place, NAME)
    # A running host's atomic writes leave a temporary file for a moment:
    # one that went while cp read the folder fails that copy, and it is
    # made again, as whoever copies a running installation would.
    for _ in range(20):
        done = run(["cp", "-a", original, folder], place)
        if done.returncode == 0:
            break
        shutil.rmtree(folder, ignore_errors=True)
    expect(done.returncode == 0, f"the copy: {done.stderr}")
    return folder, os.path.join(folder, "data"), os.path.join(folder, "data", "registry")


def refused_in_the_copy(folder):
    """The copy's first start and its DbLinkSetup, both refused: what they
    said, and the commands they printed."""
    first, commands = say([program("lumora-server"), "--data", "data", "--prepare-only"], folder)
    expect(first.returncode != 0, f"the copy started on its original's folder: {first.stdout} {first.stderr}")
    done, more = say([program("DbLinkSetup"), "--restart", "no"], folder)
    expect(done.returncode == 1 and "属于另一个安装" in done.stderr, f"the copy's DbLinkSetup: {done.stderr}")
    return first.stderr + done.stderr, list(dict.fromkeys(commands + more))


def copy_beside_a_running_original(place):
    original, outside, host = outside_original(place)
    try:
        folder, data, store = copy_of(original, place)
        said, commands = refused_in_the_copy(folder)
    except BaseException:
        host.stop()
        raise
    # The words that the original still serves it come before the command.
    lines = [l for l in said.split("\n") if "仍在使用它" in l]
    expect(lines and all(any(l.endswith("：" + c) for c in commands) for l in lines),
           f"a sentence follows the command: {said}")

    def follow(command, result):
        stored_lumoraoa_in(data, store, command, result, " --embedded --folder .")
        expect(host.process.poll() is None, f"the original stopped: {host.text()}")
    return Situation(said, commands, follow, count=1, cleanup=host.stop)


def local_times(utc):
    """A stored universal time as this machine's clock shows it, and the
    seconds either side (the tool counts its age in whole seconds)."""
    at = datetime.datetime.strptime(utc, "%Y-%m-%d %H:%M:%S").replace(tzinfo=datetime.timezone.utc).astimezone()
    return [(at + datetime.timedelta(seconds=d)).strftime("%Y-%m-%d %H:%M:%S") for d in (-1, 0, 1)]


def take_over_a_day_after_the_mark(place):
    original, outside, host = outside_original(place)
    host.stop()
    database = os.path.join(outside, "LumoraOA.db")
    record = os.path.join(outside, ".lumora-owner")
    db = sqlite3.connect(database)
    db.execute("UPDATE OA_StoreMark SET RefreshTime = datetime(RefreshTime, '-1 days', '-60 seconds'),"
               " RefreshUtc = datetime(RefreshUtc, '-1 days', '-60 seconds')")
    db.commit()
    db.close()
    os.utime(record, (os.stat(record).st_atime, os.stat(record).st_mtime - 86400 - 60))

    def other_marks():
        with sqlite3.connect(database) as db:
            marks = sorted(db.execute("SELECT StoreID, RefreshUtc FROM OA_StoreMark").fetchall())
        return marks, os.stat(record).st_mtime
    before_all = other_marks()
    folder, data, store = copy_of(original, place)
    said, commands = refused_in_the_copy(folder)
    # Nothing of the copy (its refused start, the tool's check) renewed them.
    expect(other_marks() == before_all, f"the other's mark or record was renewed: {other_marks()}, not {before_all}")
    shown = local_times(before_all[0][0][1])
    expect(any(f"最后一次标记其中的数据库是在 {t}" in said for t in shown) and "现在可以接管" in said,
           f"the take-over does not say when it is taken ({shown[1]}): {said}")
    moved = original + " moved"

    def before(command):
        # As the step says: the original's folder moved away, its record deleted.
        if os.path.exists(original):
            os.rename(original, moved)
        if os.path.exists(record):
            os.remove(record)

    def follow(command, result):
        stored_lumoraoa_in(outside, store, command, result, " --take-over")
        with sqlite3.connect(database) as db:
            marks = [r[0] for r in db.execute("SELECT StoreID FROM OA_StoreMark")]
        expect(marks == [probe("value", store, "StoreID")], f"after “{command}” the marks are {marks}")
    return Situation(said, commands, follow, before=before, count=1)


def way_back_in_a_shell_exporting_another_store(place):
    _, _, elsewhere = installation(place, "--sample", name="elsewhere")
    theirs = stored(elsewhere)
    folder, data, store = installation(place, "--sample")
    found = stored(store)
    done, commands = say([program("DbLinkSetup"), "--embedded", "--production", "--restart", "no"], folder)
    expect(done.returncode == 0, f"the switch: {done.stdout} {done.stderr}")

    back = back_without_a_host(store, found)

    def follow(command, result):
        expect(stored(elsewhere) == theirs, f"“{command}” changed the store the shell exports: {stored(elsewhere)}")
        back(command, result)
    return Situation(done.stdout, commands, follow, exports={"LUMORA_REGISTRY_ROOT": elsewhere})


def in_the_window(folder, env, steps):
    """DbLinkSetup's window on a pty of 24 rows and 80 columns: each step a
    text to wait for (None: none) and the keys to send then. What the
    terminal holds once the window has ended, and its status."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    process = subprocess.Popen([program("DbLinkSetup")], cwd=folder, env=dict(env, TERM="xterm-256color"),
                               stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    said, at = b"", 0
    try:
        for wait, keys in steps:
            while wait is not None:
                found = said.find(wait.encode(), at)
                if found >= 0:
                    at = found + len(wait.encode())
                    break
                chunk = pty_output(master, process, said, f"the window did not show “{wait}”")
                expect(chunk, f"the window ended before “{wait}”: {said.decode('utf-8', 'replace')[-4000:]}")
                said += chunk
            os.write(master, keys.encode())
        while chunk := pty_output(master, process, said, "the window did not end"):
            said += chunk
    finally:
        os.close(master)
    status = process.wait(timeout=LIMIT)
    return window_left(said)[1], status


def window_left(said):
    """All a window wrote, and what its end left: after the terminal's own
    screen came back, without the sequences that put its modes back."""
    text = said.decode("utf-8", "replace")
    after = text.split("\x1b[?1049l")[-1]
    return text, re.sub(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|[=>]|\([0-9A-Za-z])", "", after).replace("\r\n", "\n").replace("\r", "")


def the_windows_store_that_fails(place):
    folder, data, store = installation(place, "--sample")
    found = stored(store)
    blocked = os.path.join(place, "a file")
    with open(blocked, "w") as f:
        f.write("x")
    failing = os.path.join(blocked, "不能建的文件夹")
    # The second switch leads to data of this installation's own: it prints
    # no preparation, so one left of the first would show.
    good = os.path.join(place, "outside 库")
    os.makedirs(good)
    shutil.copy(os.path.join(data, "LumoraOASample.db"), good)
    home, delete = "\x1b[H", "\x1b[3~"
    record = record_file()
    # Each box's words waited for (a few, which one line of it holds); the
    # keys after a box are read by the window once the box has taken its own.
    said, status = in_the_window(folder, dict(ENV, LUMORA_TEST_PRINTED_COMMANDS=record.path), [
        (None, home + delete * len(found["server"]) + failing + "\x1bo"),
        ("即将改用", "\r"),
        ("可以写入它", "\r" + home + delete * len(failing) + good + "\x1bo"),
        ("即将改用", "\r"),
        ("是否需要重新启动", "n"),
        ("数据库配置成功", "\r\x1b"),
    ])
    expect(status == 0, f"the window ended with {status}: {said}")
    expect("不能建的文件夹" not in said and "--prepare-only" not in said, f"the store that failed left its steps: {said}")
    now = stored(store)
    expect(os.path.realpath(now["server"]) == os.path.realpath(good), f"the second switch was not stored: {now}")

    return Situation(said, recorded(record), back_without_a_host(store, found), count=1)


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


def until(condition):
    return programs.until(condition, LIMIT)


def process_state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def ended(pid):
    """Gone once /proc has no entry of it (or a zombie's, for a child of ours)."""
    return process_state(pid) in (None, "Z")


def stopped(pid):
    return process_state(pid) == "T"


def end_service(data):
    pid = service_of(data)
    if pid <= 0:
        return
    try:
        # A stopped one reads the signal once it goes on, as systemd's stop has it.
        os.kill(pid, signal.SIGTERM)
        os.kill(pid, signal.SIGCONT)
    except ProcessLookupError:
        return
    until(lambda: ended(pid))


def backup(folder, *flags, env=None, account=None):
    return run([program("QuellinBackUp"), *flags], folder, env, account=account)


def text_of(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def scheduled(place, name=NAME):
    folder, data, store = installation(place, name=name)
    with open(os.path.join(data, "sysconfig.xml"), "w") as f:
        f.write(DAILY)
    return folder, data, store


def serves_after(folder, data, command, result, env=None, account=None):
    expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
    again = backup(folder, "--next-run", env=env, account=account)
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


def zeros(path):
    """What a crash can leave of a file: its length in zeros."""
    with open(path, "wb") as f:
        f.write(bytes(64))


def replaced(path, make):
    if os.path.lexists(path):
        os.remove(path)
    make(path)


def moved(place):
    """The installation in PLACE/before moved to PLACE/after (`mv`): its
    folder, data folder and store there."""
    os.rename(os.path.join(place, "before"), os.path.join(place, "after"))
    folder = os.path.join(place, "after", NAME)
    return folder, os.path.join(folder, "data"), os.path.join(folder, "data", "registry")


def moved_archive(place):
    """An installation moved with the folder beside its data that holds its
    archive: every tool says where the archive went, with the step."""
    folder, data, store = scheduled(os.path.join(place, "before"))
    archive = os.path.join(folder, "backups", "a.tar.zst")
    os.makedirs(os.path.dirname(archive))
    made = backup(folder, "--auto", archive)
    expect(made.returncode == 0, f"--auto: {made.stdout} {made.stderr}")
    end_service(data)
    made = backup(folder, "--backup", archive)
    expect(made.returncode == 0, f"--backup: {made.stdout} {made.stderr}")
    folder, data, store = moved(place)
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
                            os.path.join(place, "host.log"), dict(ENV, LUMORA_TEST_PRINTED_COMMANDS=file.path), folder)
    expect(host.serving(), f"the host did not serve: {host.text()}")
    expect(host.wait_for(r"到期的自动备份都不会进行"), f"the archive is not told: {host.text()}")
    host.stop()
    beside = os.path.join(data, "Quellin系统备份.tar.zst")

    def follow(command, result):
        serves_after(folder, data, command, result)
        expect(probe("value", store, "SysBackUp") == beside, f"after “{command}”: "
                                                               f"{probe('value', store, 'SysBackUp')}")
    return Situation(host.text(), recorded(file), follow, count=1, cleanup=lambda: end_service(data))


def restart_to_record(arrange, words):
    """The installation's host running, and ARRANGE(place, data, store):
    --backup refuses, WORDS before its step, Resetweb.sh. Followed, the host
    restarts and records its upload folder again, and once what ARRANGE
    gave is done (what the line asks first), --backup makes the archive."""
    def row(place):
        folder, data, store = installation(place)
        host = programs.Started([program("lumora-server"), "--port", "0", "--data", "data", "--web",
                                 os.path.join(SOURCE, "web")], os.path.join(place, "host.log"), ENV, folder)
        expect(host.serving(), f"the host did not serve: {host.text()}")
        served = probe("value", store, "UploadFolder")
        first = arrange(place, data, store)
        archive = os.path.join(place, "a.tar.zst")
        done, commands = say([program("QuellinBackUp"), "--backup", archive], folder)
        expect(done.returncode != 0 and words in done.stderr, f"--backup: {done.returncode} {done.stderr}")

        def follow(command, result):
            expect(command.endswith("/Resetweb.sh"), f"the step: {command}")
            expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
            expect(host.wait_for(r"^Lumora restarted"), f"the host did not restart: {host.text()}")
            expect(probe("value", store, "UploadFolder") == served, "the host did not record its upload folder again")
            first()
            made = backup(folder, "--backup", archive)
            expect(made.returncode == 0, f"after “{command}” --backup: {made.stdout} {made.stderr}")
        return Situation(done.stderr, commands, follow, count=1, cleanup=host.stop)
    return row


def another_upload_folder(place, data, store):
    """The store names another upload folder than its running host serves."""
    elsewhere = os.path.join(place, "elsewhere file")
    os.makedirs(elsewhere)
    probe("value", store, "UploadFolder", elsewhere)
    return lambda: None


def every_listed_upload_missing(place, data, store):
    """A record lists an upload the folder lacks: put back first."""
    name = os.path.join(data, "file", "20260301080002.png")
    listed(data, os.path.basename(name))

    def put_back():
        with open(name, "w") as f:
            f.write("a picture")
    return put_back


def shown(when):
    """A time as the backup tool writes and reads it."""
    return f"{when.year}-{when.month}-{when.day} {when.hour}:{when.minute:02d}:{when.second:02d}"


def seconds(n):
    return datetime.timedelta(seconds=n)


class Clock:
    """The backup tool's clock file for the programs run with `env` (and the
    services they start, which look at it every 50 ms): from 15:00 DAYS
    back, its wall time and steady seconds moved on together. A daily 02:00
    due time it names is one the real clock has passed when DAYS is 3, and
    has not yet when DAYS is 0."""

    def __init__(self, place, days):
        self.file = os.path.join(place, "clock")
        self.env = dict(ENV, LUMORA_BACKUP_CLOCK=self.file)
        self.wall = (datetime.datetime.now() - datetime.timedelta(days=days)).replace(hour=15, minute=0, second=0,
                                                                                     microsecond=0)
        self.steady = 1000
        self.to(self.wall)

    def to(self, wall):
        self.steady += int((wall - self.wall).total_seconds())
        self.wall = wall
        with open(self.file + ".new", "w") as f:
            f.write(f"{shown(wall)}\nsteady {self.steady}\n")
        os.rename(self.file + ".new", self.file)


def behind(keep, at, then, words):
    """A service waiting by the tool's clock, stopped (SIGSTOP) or ended
    (KEEP) at AT(due, start), both clocks then moved to THEN(due, that time):
    --next-run's step, WORDS before it. Followed, a stopped one is ended, and
    this build's serves once it has made the run the real clock finds due."""
    def row(place):
        folder, data, store = scheduled(place)
        clock = Clock(place, 3)
        start = clock.wall
        started = backup(folder, "--auto", env=clock.env)
        expect(started.returncode == 0, f"the service did not start: {started.stdout} {started.stderr}")
        due = datetime.datetime.strptime(started.stdout.strip(), "%Y-%m-%d %H:%M:%S")
        pid = service_of(data)
        clock.to(at(due, start))
        # Once it has said it waits at that time.
        expect(until(lambda: f"\nseen {shown(clock.wall)}\n" in text_of(state(data))),
               f"the service did not say it waits at {shown(clock.wall)}: {text_of(state(data))}")
        if keep == "stopped":
            os.kill(pid, signal.SIGSTOP)
            expect(until(lambda: stopped(pid)), f"the service {pid} did not stop")
        else:
            end_service(data)
        clock.to(then(due, clock.wall))
        done, commands = say([program("QuellinBackUp"), "--next-run"], folder, clock.env)
        expect(done.returncode == 1 and words in done.stderr, f"--next-run {done.returncode}: {done.stderr}")

        def follow(command, result):
            expect(command.endswith(" --auto"), f"the step is not --auto: {command}")
            expect(ended(pid), f"after “{command}” the service {pid} is still there")
            expect(until(lambda: "\nresult done\n" in text_of(state(data))),
                   f"after “{command}” the run due is not made: {text_of(state(data))}")
            serves_after(folder, data, command, result)
        return Situation(done.stderr, commands, follow, count=1, cleanup=lambda: end_service(data))
    return row


def moved_under_a_stopped_service(place):
    """A waiting service stopped, then its installation moved: its service
    is of the old folder, which it does not back up."""
    folder, data, store = scheduled(os.path.join(place, "before"))
    started = backup(folder, "--auto")
    expect(started.returncode == 0, f"the service did not start: {started.stdout} {started.stderr}")
    pid = service_of(data)
    os.kill(pid, signal.SIGSTOP)
    expect(until(lambda: stopped(pid)), f"the service {pid} did not stop")
    folder, data, store = moved(place)
    done, commands = say([program("QuellinBackUp"), "--next-run"], folder)
    expect(done.returncode == 1 and "不是本安装现在所在的" in done.stderr, f"--next-run {done.returncode}: {done.stderr}")

    def follow(command, result):
        expect(command.endswith(" --auto"), f"the step is not --auto: {command}")
        serves_after(folder, data, command, result)
        expect(ended(pid), f"after “{command}” the old folder's service {pid} is still there")
    return Situation(done.stderr, commands, follow, count=1, cleanup=lambda: end_service(data))


def moved_under_a_waiting_service(place):
    """A waiting service whose installation is moved says so in the log of
    the folder it went to, and ends."""
    folder, data, store = scheduled(os.path.join(place, "before"))
    file = record_file()
    # By the tool's clock it looks at its folder every 50 ms, not every minute.
    started = run([program("QuellinBackUp"), "--auto"], folder,
                  dict(Clock(place, 0).env, LUMORA_TEST_PRINTED_COMMANDS=file.path))
    expect(started.returncode == 0, f"the service did not start: {started.stdout} {started.stderr}")
    pid = service_of(data)
    folder, data, store = moved(place)
    expect(until(lambda: ended(pid)), f"the service {pid} of the moved folder did not end")
    log = text_of(os.path.join(data, "QuellinBackUp.log"))
    expect("已不在原处" in log, f"the service's log says nothing of the move: {log}")

    def follow(command, result):
        expect(command.endswith(" --auto"), f"the step is not --auto: {command}")
        serves_after(folder, data, command, result)
    return Situation(log, recorded(file), follow, count=1, cleanup=lambda: end_service(data))


def own_account():
    """For a test run as root, the run's account the tools and the hosts run
    as, (uid, gid); None for a test not run as root, whose account they run
    as."""
    return (HOSTS.uid, HOSTS.gid) if HOSTS.own else None


def listed(data, name):
    """A picture record of the production database that lists the upload."""
    db = sqlite3.connect(os.path.join(data, "LumoraOA.db"))
    # The hosts' collation: ASCII case-blind, blind to trailing blanks.
    folded = {c: c + 32 for c in range(ord("A"), ord("Z") + 1)}

    def oa(a, b):
        a, b = a.rstrip(" ").translate(folded), b.rstrip(" ").translate(folded)
        return (a > b) - (a < b)
    db.create_collation("OA", oa)
    db.execute("INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown) VALUES (1, 'M', ?, '1')", (name,))
    db.commit()
    db.close()


def unreadable_upload(kind):
    """A listed upload file, or a folder holding one (KIND), that the
    installation's account cannot read, found by a hand backup while its
    service waits: --next-run's step, run by root. Followed, the account
    reads it and --next-run says 0."""
    def row(place):
        account = own_account()
        folder, data, store = scheduled(place)
        name = "20260301080001.png" if kind == "file" else "locked/20260301080000.png"
        path = os.path.join(data, "file", name.split("/")[0])
        os.makedirs(os.path.dirname(os.path.join(data, "file", name)), exist_ok=True)
        with open(os.path.join(data, "file", name), "w") as f:
            f.write("a picture")
        listed(data, name)
        if account:
            # The account's installation, in folders it may pass through.
            for f in (TMP, place):
                os.chmod(f, 0o711)
            for top, folders, files in os.walk(folder):
                for n in [top] + [os.path.join(top, e) for e in folders + files]:
                    os.lchown(n, *account)
        started = backup(folder, "--auto", account=account)
        expect(started.returncode == 0, f"the service did not start: {started.stdout} {started.stderr}")
        # Root's, or made so, once the schedule is set.
        if account:
            os.chown(path, 0, 0)
            os.chmod(path, 0o700 if kind == "folder" else 0o600)
        else:
            os.chmod(path, 0)
        hand = backup(folder, "--backup", account=account)
        expect(hand.returncode == 1 and "请以 root 运行" in hand.stderr, f"--backup {hand.returncode}: {hand.stderr}")
        done, commands = say([program("QuellinBackUp"), "--next-run"], folder, account=account)
        expect(done.returncode == 1 and "本程序无法读取" in done.stderr, f"--next-run {done.returncode}: {done.stderr}")

        def follow(command, result):
            # Printed to the account, the step is root's by sudo.
            expect(command.startswith("sudo chown -R " if account else "chown -R "), f"the step is not chown: {command}")
            serves_after(folder, data, command, result, account=account)

        def cleanup():
            end_service(data)
            if os.path.lexists(path):
                os.chmod(path, 0o700)
        return Situation(done.stderr, commands, follow, count=1, cleanup=cleanup,
                         path=programs.systemd_stand_in(place) if account else None)
    return row


class Systemd:
    """systemd's stand-in of programs.py in a row's place: its programs
    first on `env`'s PATH (and the fresh shell's, `path`), the unit's file,
    what systemd loaded of it, and its main process."""

    def __init__(self, place):
        self.path = programs.systemd_stand_in(place)
        self.env = dict(ENV, PATH=self.path + ":" + ENV["PATH"])
        self.unit = os.path.join(place, "etc", "systemd", "system", "quellin-backup.service")
        self.state = os.path.join(place, "stand-in")

    def install(self, store, runs=None):
        """The unit as the README installs it, given STORE (in systemd's
        quotes, for its blanks), running RUNS (this build's QuellinBackUp)."""
        assignment = "LUMORA_REGISTRY_ROOT=" + store
        quoted = '"' + assignment.replace("\\", "\\\\").replace('"', '\\"').replace("%", "%%") + '"'
        with open(self.unit, "w") as f:
            f.write(f"[Service]\nEnvironment={quoted}\nExecStart={runs or program('QuellinBackUp')} --service\n")

    def loaded(self):
        return text_of(os.path.join(self.state, "loaded"))

    def main(self):
        return int(text_of(os.path.join(self.state, "main")) or 0)

    def systemctl(self, *args, env=None):
        done = run(["systemctl", *args], TMP, env or self.env)
        expect(done.returncode == 0, f"systemctl {' '.join(args)}: {done.stderr}")


def moved_unit(tells, words, held=False):
    """An installation whose service the unit ran, moved (`mv`), the unit
    given the old store: TELLS (--auto, which starts a service of its own,
    or --next-run or the window's first box while that one serves) says so,
    with the step that gives the unit this store, a command a line (the
    window's on the terminal once it has ended, every step, its sed command
    being too wide for the box); HELD: the unit's service stopped
    before the move, so that it still runs, for the old folder, when --auto
    comes. Followed, the unit's file names this store as systemd reads it,
    and --auto starts the unit, whose service serves."""
    def row(place):
        systemd = Systemd(place)
        folder, data, store = scheduled(os.path.join(place, "before"))
        systemd.install(store)
        # Its service, by the tool's clock, finds the move at once.
        started = backup(folder, "--auto", env=dict(Clock(place, 0).env, PATH=systemd.env["PATH"]))
        expect(started.returncode == 0 and "systemctl start" in started.stderr,
               f"--auto did not start the unit: {started.stdout} {started.stderr}")
        first = systemd.main()
        expect(first > 0 and service_of(data) == first, f"the unit's service does not serve: {text_of(state(data))}")
        if held:
            os.kill(first, signal.SIGSTOP)
            expect(until(lambda: stopped(first)), f"the unit's service {first} did not stop")
        folder, data, store = moved(place)
        if not held:
            expect(until(lambda: ended(first)), f"the unit's service {first} of the moved folder did not end")
        if tells in ("--next-run", "the window"):
            own = backup(folder, "--auto", env=systemd.env)
            expect(own.returncode == 1 and service_of(data) > 0, f"--auto {own.returncode}: {own.stderr}")
        if tells == "the window":
            # What its first box cannot show whole: every step, after the window.
            done, commands = after_the_window(folder, systemd.env)
            expect(done.returncode == 0, f"the window {done.returncode}: {done.stdout}")
        else:
            done, commands = say([program("QuellinBackUp"), tells], folder, systemd.env)
            expect(done.returncode == 1 and words in done.stderr, f"{tells} {done.returncode}: {done.stderr}")
        expect(ended(first), f"{tells} left the unit's service {first} of the old folder")
        own = service_of(data)

        def follow(command, result):
            expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
            if " sed -i " in " " + command:
                given = [shlex.split(l[len("Environment="):]) for l in text_of(systemd.unit).splitlines()
                         if l.startswith("Environment=")]
                expect(given == [["LUMORA_REGISTRY_ROOT=" + store]],
                       f"after “{command}” the unit is {text_of(systemd.unit)}")
            elif command.endswith("systemctl daemon-reload"):
                expect(systemd.loaded() == text_of(systemd.unit), "the unit was not loaded again")
            else:
                expect(command.endswith(" --auto"), f"the step's last command is not --auto: {command}")
                unit_serves(systemd, folder, data, own, command, result)
        return Situation(done.stderr, commands, follow, count=3, cleanup=lambda: end_service(data),
                         path=systemd.path)
    return row


def unit_serves(systemd, folder, data, replaced, command, result):
    """After COMMAND (--auto) the service REPLACED is gone, and the unit's serves."""
    expect(ended(replaced), f"after “{command}” the service {replaced} is still there")
    expect(service_of(data) == systemd.main() > 0, f"after “{command}” the unit's service does not serve: "
                                                   f"{text_of(state(data))}")
    serves_after(folder, data, command, result, env=systemd.env)


def previous_build(place):
    """The previous build's QuellinBackUp, as installed in /usr/local/bin
    (a folder without blanks, as a unit's ExecStart names it): its service
    locks the pid file and keeps no account (backup_earlier_service)."""
    previous = os.path.join(tempfile.mkdtemp(dir=TMP, prefix="usr-local-bin-"), "QuellinBackUp")
    shutil.copy(program("backup_earlier_service"), previous)
    return previous


def unit_to_mend(runs, tells, words):
    """The installation's unit runs RUNS(place) (a program gone, or the
    previous build's): TELLS says so, with --auto for once its ExecStart is
    this build's and systemd has read it again, as the line has it. Followed
    so, the unit's service of this build serves."""
    def row(place):
        systemd = Systemd(place)
        folder, data, store = scheduled(place)
        systemd.install(store, runs(place))
        env = dict(systemd.env, EARLIER_SYSTEM=data)
        if tells == "--next-run":
            systemd.systemctl("start", "quellin-backup", env=env)
            expect(until(lambda: service_of(data) == systemd.main() > 0), "the unit's service did not start")
        done, commands = say([program("QuellinBackUp"), tells], folder, env)
        expect(done.returncode == 1 and words in done.stderr, f"{tells} {done.returncode}: {done.stderr}")
        serving = service_of(data)

        def before(command):
            systemd.install(store)
            systemd.systemctl("daemon-reload")

        def follow(command, result):
            expect(command.endswith(" --auto"), f"the step is not --auto: {command}")
            unit_serves(systemd, folder, data, serving, command, result)
        return Situation(done.stderr, commands, follow, before, count=1, cleanup=lambda: end_service(data),
                         path=systemd.path)
    return row


def previous_builds_service(place):
    """The previous build's service, started by hand, serves the schedule."""
    folder, data, store = scheduled(place)
    service = subprocess.Popen([previous_build(place), "--service"], cwd=folder, env=dict(ENV, EARLIER_SYSTEM=data),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    expect(until(lambda: service_of(data) == service.pid), "the previous build's service did not start")
    done, commands = say([program("QuellinBackUp"), "--next-run"], folder)
    expect(done.returncode == 1 and "是本程序的早先版本" in done.stderr, f"--next-run {done.returncode}: {done.stderr}")

    def follow(command, result):
        expect(command.endswith(" --auto"), f"the step is not --auto: {command}")
        serves_after(folder, data, command, result)
        expect(ended(service.pid), f"after “{command}” the previous build's service is still there")

    def cleanup():
        end_service(data)
        service.kill()
        service.wait()
    return Situation(done.stderr, commands, follow, count=1, cleanup=cleanup)


# ---------------------------------------------------------------- a switch the hosts cannot take

def way_back_after_the_host_kept_its_database(place):
    """A server's database the host cannot sign in to (no password given,
    no terminal): stored, the host keeps the one it served, and the tool's
    last words name it and end with the way back."""
    folder, data, store = installation(place, "--sample")
    host = programs.Started([program("lumora-server"), "--port", "0", "--data", "data", "--web",
                             os.path.join(SOURCE, "web")], os.path.join(place, "host.log"), ENV, folder)
    expect(host.serving(), f"the host did not serve: {host.text()}")
    found = stored(store)
    done, commands = say([program("DbLinkSetup"), "--postgresql", "--server", "127.0.0.1", "--port", pg["port"],
                          "--uid", "lumora_password", "--production", "--restart", "yes"], folder)
    expect(done.returncode == 4 and f"进程 {host.process.pid}" in done.stderr,
           f"the switch: {done.returncode} {done.stdout} {done.stderr}")
    expect(done.stderr.rstrip("\n").endswith(" --restart yes"), f"the way back is not its last line: {done.stderr}")

    def follow(command, result):
        if "--prepare-only" in command:
            return
        expect(result.returncode == 0 and "数据库配置成功." in result.stdout,
               f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
        expect(stored(store) == found, f"after “{command}”: {stored(store)}, not {found}")
    return Situation(done.stdout + done.stderr, commands, follow, cleanup=host.stop)


# ---------------------------------------------------------------- the backup tool's archive left behind, its window's last words

def after_the_window(folder, env):
    """QuellinBackUp's window on a pty of 80 columns: its first box closed
    (Enter), then the window (Esc). What the terminal shows once the window
    has ended, its status, and the commands it printed; the terminal's
    modes as before it."""
    file = record_file()
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, bytes([25, 0, 80, 0, 0, 0, 0, 0]))
    before = termios.tcgetattr(slave)
    process = subprocess.Popen([program("QuellinBackUp")], cwd=folder,
                               env=dict(env, TERM="xterm-256color", LUMORA_TEST_PRINTED_COMMANDS=file.path), stdin=slave,
                               stdout=slave, stderr=slave, start_new_session=True,
                               preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    said, closed = b"", False
    # Until it has ended and all it wrote is read (our side of the pty stays
    # open, for its modes, so no end of file comes).
    deadline = datetime.datetime.now() + datetime.timedelta(seconds=LIMIT)
    while True:
        ready, _, _ = select.select([master], [], [], 0.05)
        if not ready:
            if process.poll() is not None:
                break
            if datetime.datetime.now() > deadline:
                process.kill()
                raise Failed(f"the window waits: {said.decode('utf-8', 'replace')}")
            continue
        chunk = pty_read(master)
        if not chunk:
            break
        said += chunk
        # Once its first box is drawn: Enter closes it, then Esc the window.
        if not closed and "系统提示".encode() in said:
            os.write(master, b"\r\x1b")
            closed = True
    status = process.wait(timeout=LIMIT)
    after = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)
    expect(after == before, f"the terminal's modes after the window: {after}, before: {before}")
    shown = window_left(said)[1]
    return subprocess.CompletedProcess("QuellinBackUp", status, shown, shown), recorded(file)


def old_folder_archive(place):
    """An installation moved with the folder above it, whose schedule's
    archive lay in that folder beside the installation's (`mv` of the
    folder above): --next-run names the path the archive went to, which the
    schedule takes, in the step the telling gives and in the one that starts
    the service. Followed, the schedule's archive is that path and its
    service serves."""
    folder, data, store = scheduled(os.path.join(place, "before", "above"))
    archive = os.path.join(place, "before", "archives", "a.tar.zst")
    os.makedirs(os.path.dirname(archive))
    made = backup(folder, "--auto", archive)
    expect(made.returncode == 0, f"--auto: {made.stdout} {made.stderr}")
    end_service(data)
    os.rename(os.path.join(place, "before"), os.path.join(place, "after"))
    folder = os.path.join(place, "after", "above", NAME)
    data, store = os.path.join(folder, "data"), os.path.join(folder, "data", "registry")
    along = os.path.join(place, "after", "archives", "a.tar.zst")
    done, commands = say([program("QuellinBackUp"), "--next-run"], folder)
    expect(done.returncode == 1 and "不存在" in done.stderr, f"--next-run {done.returncode}: {done.stderr}")

    def follow(command, result):
        expect(" --auto " in command, f"the step is not --auto: {command}")
        serves_after(folder, data, command, result)
        expect(probe("value", store, "SysBackUp") == along, f"after “{command}” the archive is "
                                                              f"{probe('value', store, 'SysBackUp')}")
    return Situation(done.stderr, commands, follow, cleanup=lambda: end_service(data))


# ---------------------------------------------------------------- the backup tool's closing sentence after a step

def moved_schedule_archive(place):
    """An installation whose schedule's archive lay in its own folder beside
    the data (`--auto FOLDER/A-auto.tar.zst`), then moved (`mv`): its folder,
    data folder and store there, and where the archive went along."""
    folder, data, store = scheduled(os.path.join(place, "before"))
    made = backup(folder, "--auto", os.path.join(folder, "A-auto.tar.zst"))
    expect(made.returncode == 0, f"--auto: {made.stdout} {made.stderr}")
    end_service(data)
    folder, data, store = moved(place)
    return folder, data, store, os.path.join(folder, "A-auto.tar.zst")


def auto_of(command, along):
    """Whether the command ends in --auto of exactly that archive."""
    return shlex.split(command)[-2:] == ["--auto", along]


def takes_the_archive(folder, data, store, along):
    """The step followed: the schedule's archive is exactly the one that
    went along (nothing after its name), and the service serves."""
    def follow(command, result):
        expect(auto_of(command, along), f"the step is not --auto of {along}: {command}")
        serves_after(folder, data, command, result)
        expect(probe("value", store, "SysBackUp") == along, f"after “{command}” the archive is "
                                                              f"{probe('value', store, 'SysBackUp')}")
    return follow


def nothing_backed_up_before_the_step(said):
    """What the run did is said before the step's words, which end in its command."""
    ran = [l for l in said.split("\n") if "不存在（它可能随安装原来的文件夹移走了）" in l]
    expect(ran and "本程序不会写它。没有备份任何内容。要把定时备份的备份文件改为 " in ran[0],
           f"“没有备份任何内容。” does not come before the step: {said}")


def moved_installations_backup(place):
    """--backup in a moved installation: the step to take the archive that
    went along ends its line; what the run did comes before its words."""
    folder, data, store, along = moved_schedule_archive(place)
    done, commands = say([program("QuellinBackUp"), "--backup"], folder)
    expect(done.returncode == 1, f"--backup {done.returncode}: {done.stdout} {done.stderr}")
    nothing_backed_up_before_the_step(done.stderr)
    return Situation(done.stderr, commands, takes_the_archive(folder, data, store, along),
                     cleanup=lambda: end_service(data))


def backup_window(folder, env, keys):
    """QuellinBackUp's window on a pty of 25 rows and 80 columns: its first
    box closed when it shows one, then each of KEYS sent once the window
    waits for a key again (LUMORA_TEST_KEY_WAITS), then Esc until it ends.
    All it wrote, what the terminal shows once it has ended, its status
    and the commands it printed."""
    waits, file = programs.Listener(tempfile.mktemp(dir=TMP, prefix="waits-")), record_file()
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    process = subprocess.Popen([program("QuellinBackUp")], cwd=folder,
                               env=dict(env, TERM="xterm-256color", LUMORA_TEST_PRINTED_COMMANDS=file.path,
                                        LUMORA_TEST_KEY_WAITS=waits.path),
                               stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
                               preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    said = b""
    deadline = datetime.datetime.now() + datetime.timedelta(seconds=LIMIT)

    def waiting(n):
        """Until the window has begun its n-th read of a key; False once it ended."""
        nonlocal said
        while waits.text().count("wait\n") < n:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                said += pty_read(master)
            if process.poll() is not None:
                return False
            if datetime.datetime.now() > deadline:
                process.kill()
                raise Failed(f"the window waits: {said.decode('utf-8', 'replace')[-4000:]}")
        # Its screen is drawn before it says it waits: all of it is read.
        while select.select([master], [], [], 0)[0]:
            chunk = pty_read(master)
            if not chunk:
                break
            said += chunk
        return True
    try:
        sent = 0
        if waiting(1) and "系统提示".encode() in said:
            os.write(master, b"\r")
            sent = 1
        for k in keys + ["\x1b"] * 8:
            if not waiting(sent + 1):
                break
            os.write(master, k.encode())
            sent += 1
        while chunk := pty_output(master, process, said, "the window did not end"):
            said += chunk
    finally:
        os.close(master)
    status = process.wait(timeout=LIMIT)
    text, after = window_left(said)
    return text, subprocess.CompletedProcess("QuellinBackUp", status, after, after), recorded(file)


def moved_installations_backup_now(place):
    """立即备份 in a moved installation: its box, too narrow for the step,
    says so; the step is printed whole after the window and logged."""
    folder, data, store, along = moved_schedule_archive(place)
    # From 每天[D] back past the browse button and the tabs to 立即备份; its
    # question 确定; the box of what the run said closed.
    shown, done, commands = backup_window(folder, ENV, ["\x1bd"] + ["\x1b[Z"] * 6 + ["\r", "\r", "\r"])
    expect(done.returncode == 0, f"the window {done.returncode}: {done.stdout}")
    expect("太宽，窗口中放不下" in shown, f"the box does not say the step is printed after the window: {shown[-4000:]}")
    expect("没有备份任何内容。" in shown, f"the box does not say what the run did: {shown[-4000:]}")
    expect(not re.search(r"A-auto\.tar\.zst'?没有备份", shown), f"a sentence follows the step: {shown[-4000:]}")
    # The run's own line (not the first box's telling) printed whole, its step last.
    ran = [l for l in done.stdout.split("\n") if l.startswith("备份文件 ") and "不存在" in l]
    expect(ran and any(ran[0].endswith(c) for c in commands if auto_of(c, along)),
           f"the run's line is not printed after the window ending in its step: {done.stdout}")
    step = [c for c in commands if auto_of(c, along)]
    expect(step and step[0] in text_of(os.path.join(data, "QuellinBackUp.log")),
           f"the step is not in the log: {commands}")
    return Situation(done.stdout, commands, takes_the_archive(folder, data, store, along),
                     cleanup=lambda: end_service(data))


# ---------------------------------------------------------------- the table

PLACES = ["data", "outside", "pg"]


def archive_at_a_link(flag):
    """An archive path that is a link to a file: --backup and --auto refuse
    it, with the step that names the file itself; run, the step writes that
    file (the schedule's: saved, and served), and the link stays."""
    def row(place):
        folder, data, store = scheduled(place)
        other = os.path.join(place, "other")
        os.makedirs(other)
        target = os.path.join(other, "real.tar.zst")
        with open(target, "w") as f:
            f.write("old content")
        link = os.path.join(place, "l-reg.tar.zst")
        os.symlink(os.path.join("other", "real.tar.zst"), link)
        done, commands = say([program("QuellinBackUp"), flag, link], folder)
        expect(done.returncode == 1 and "是符号链接，指向 " + target in done.stderr,
               f"{flag} {done.returncode}: {done.stdout} {done.stderr}")

        def follow(command, result):
            expect(command.endswith(flag + " " + shlex.quote(target)), f"the step names no file: {command}")
            expect(os.path.islink(link), f"after “{command}” the link is gone")
            if flag == "--auto":
                serves_after(folder, data, command, result)
                expect(probe("value", store, "SysBackUp") == target,
                       f"after “{command}” the archive is {probe('value', store, 'SysBackUp')}")
                return
            expect(result.returncode == 0, f"“{command}”: {result.returncode} {result.stdout} {result.stderr}")
            expect(text_of(target) != "old content", f"after “{command}” {target} is not written")
        return Situation(done.stderr, commands, follow, cleanup=lambda: end_service(data))
    return row


def rows():
    table = []
    for i, frm in enumerate(PLACES):
        for j, to in enumerate(PLACES):
            kinds = ("sample", "production") if (i + j) % 2 == 0 else ("production", "sample")
            table.append((f"DbLinkSetup's ways from the {frm} {kinds[0]} to the {to} {kinds[1]}",
                          switch(frm, to, kinds), "pg" if "pg" in (frm, to) else None))
    table += [
        ("DbLinkSetup's way back, the installation's host running", way_back_with_the_host_running, None),
        ("DbLinkSetup's advice for another installation's folder", anothers_folder, None),
        ("DbLinkSetup's take-over of a folder whose owner is gone", take_over_of_a_folder, None),
        ("DbLinkSetup's take-over of a database whose owner is gone", take_over_of_a_database, None),
        ("DbLinkSetup's advice for a database another installation serves", a_database_of_its_own, None),
        ("DbLinkSetup's refusal in a copy beside its running original", copy_beside_a_running_original, None),
        ("DbLinkSetup's take-over a day after the other's last mark", take_over_a_day_after_the_mark, None),
        ("DbLinkSetup's way back in a shell that exports another store", way_back_in_a_shell_exporting_another_store,
         None),
        ("DbLinkSetup's window after a store that fails", the_windows_store_that_fails, None),
        ("QuellinBackUp's step when no service runs",
         teller(lambda data: None, "要启动它，请运行：", lambda data: None), None),
        ("QuellinBackUp's step for a state that is a folder",
         teller(lambda data: replaced(state(data), lambda p: os.makedirs(os.path.join(p, "inside"))),
                "请移走这个文件夹", state), None),
        ("QuellinBackUp's step for a lock file that is a FIFO",
         teller(lambda data: replaced(state(data) + ".lock", os.mkfifo), "请删除它", lambda d: state(d) + ".lock"),
         None),
        ("QuellinBackUp's step for a pid file that is a FIFO",
         teller(lambda data: replaced(os.path.join(data, "QuellinBackUp.pid"), os.mkfifo), "请删除它",
                lambda d: os.path.join(d, "QuellinBackUp.pid")), None),
        ("QuellinBackUp's --auto for the archive moved with the folder", moved_archive, None),
        ("lumora-server's step for a saved archive in a served folder", archive_in_a_served_folder, None),
        ("Resetweb.sh for hosts serving another upload folder",
         restart_to_record(another_upload_folder, "不是本安装正在运行的Web服务器使用的上传文件夹"), None),
        ("Resetweb.sh for records whose every listed upload is missing",
         restart_to_record(every_listed_upload_missing, "不在上传文件夹"), None),
        ("QuellinBackUp's step for a state that is not the program's",
         teller(lambda data: replaced(state(data), zeros), "会写出新的状态文件", lambda data: None), None),
        ("QuellinBackUp's step for a service stopped for ten minutes before its due time",
         behind("stopped", lambda due, start: start, lambda due, at: at + seconds(11 * 60), "没有再更新它的状态"), None),
        # Stopped half a minute before its due time, then past it by more
        # than the service's longest wait (a minute).
        ("QuellinBackUp's step for a service stopped past its due time",
         behind("stopped", lambda due, start: due - seconds(30), lambda due, at: at + seconds(30 + 61), "已到期超过"),
         None),
        ("QuellinBackUp's step for a due time passed with no service",
         behind("ended", lambda due, start: start, lambda due, at: due + seconds(1), "上次自动备份"), None),
        ("QuellinBackUp's step for the old folder's service of a moved installation", moved_under_a_stopped_service,
         None),
        ("QuellinBackUp's service's step when its installation is moved", moved_under_a_waiting_service, None),
        ("QuellinBackUp's chown for a listed upload file the account cannot read", unreadable_upload("file"),
         "account"),
        ("QuellinBackUp's chown for a folder holding a listed upload the account cannot read",
         unreadable_upload("folder"), "account"),
        ("QuellinBackUp's step for the previous build's service", previous_builds_service, None),
        ("QuellinBackUp's step for the unit whose program is gone",
         unit_to_mend(lambda place: os.path.join(TMP, "gone", "QuellinBackUp"), "--auto",
                      "请修好 quellin-backup.service"), None),
        ("QuellinBackUp's step for the unit that runs the previous build",
         unit_to_mend(previous_build, "--next-run", "ExecStart 运行的是"), None),
        ("QuellinBackUp's steps for the unit of a moved installation, told by --auto",
         moved_unit("--auto", "已改为启动一个独立的自动备份服务"), None),
        ("QuellinBackUp's steps for the unit of a moved installation, told by --auto as the unit's service still runs",
         moved_unit("--auto", "已改为启动一个独立的自动备份服务", held=True), None),
        ("QuellinBackUp's steps for the unit of a moved installation, told by --next-run",
         moved_unit("--next-run", "原来由 systemd 的 quellin-backup 服务运行"), None),
    ]
    # A switch the hosts cannot take.
    table += [
        ("DbLinkSetup's way back after the host kept its database", way_back_after_the_host_kept_its_database, "pg"),
    ]
    # The backup tool's closing sentence after a step, by hand and in the window.
    table += [
        ("QuellinBackUp's --backup in a moved installation", moved_installations_backup, None),
        ("QuellinBackUp's 立即备份 in a moved installation", moved_installations_backup_now, None),
    ]
    # The backup tool's archive path that is a link to a file.
    table += [
        ("QuellinBackUp's --backup step for an archive path that is a link", archive_at_a_link("--backup"), None),
        ("QuellinBackUp's --auto step for an archive path that is a link", archive_at_a_link("--auto"), None),
    ]
    # The backup tool's archive left behind by a move.
    table += [
        ("QuellinBackUp's --auto for the archive of a moved installation's old folder", old_folder_archive, None),
        ("QuellinBackUp's steps for the unit of a moved installation, printed after the window",
         moved_unit("the window", ""), None),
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
        available = {None: True, "pg": pg is not None, "account": True}
        for name, row, needs in rows():
            if not available[needs]:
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
