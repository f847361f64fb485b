#!/usr/bin/env python3
"""An archive is private as its files, never as its folder.

A table through the real host and the backup tool, in the checkout's
layout (X/data, X/web, X/build/static), one expected outcome a place:

- beside the data folder, and above the static set: written; the archive
  and its partial file answer 404 (reached through a link from the web
  folder), and every public file of both served folders answers 200 with
  its own bytes, while the host runs and after its next start;
- saved by the previous build inside the static set: the archive and its
  partial file 404, the rest of the static set 200;
- copied by hand into a served folder under another name, and another
  installation's archive there: 404.

Crossed with how the archive comes there (--backup, --auto, the window's
folder field, a schedule saved by the previous build and read at the
start) and two readers (a visitor, sa). The public files are listed from
the folders themselves and swept once a place. On the engine the suite
runs on (LUMORA_TEST_DB, LUMORA_TEST_PG).

With --refusals, the places inside a served folder instead (the web
folder, the static set, a static root of the store's other host, a link to
one of those): the tool refuses in one line naming the folder, and writes
nothing, for each of the four ways.

  archive_places.py BIN_FOLDER WEB STATIC [--refusals]
"""
import http.client
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from programs import Started  # noqa: E402
from public_files import public_files, Reader as SignedReader, sweep as sweep_files  # noqa: E402

BIN, WEB, STATIC = (os.path.abspath(a) for a in sys.argv[1:4])
REFUSALS = "--refusals" in sys.argv[4:]
SERVER, TOOL = os.path.join(BIN, "lumora-server"), os.path.join(BIN, "QuellinBackUp")
PASSWORD = "Ap_test1"
NAME = "Quellin系统备份.tar.zst"
KEY = "HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\"
TMP = tempfile.mkdtemp(prefix="archive-places-")
LIMIT = 120  # seconds: a safety net for the window's texts, never a measure
failures = []
PG = None
if os.environ.get("LUMORA_TEST_DB") == "postgresql":
    PG = dict(p.split("=", 1) for p in os.environ["LUMORA_TEST_PG"].split())


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def environment(**more):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LUMORA_")}
    env.update(LUMORA_SA_PASSWORD=PASSWORD, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm-256color")
    env.update(more)
    return env


def psql(sql):
    subprocess.run(["psql", "-q", "host=%s port=%s user=%s dbname=postgres" % (PG["host"], PG["port"], PG["user"]),
                    "-c", sql], check=True, stdout=subprocess.DEVNULL)


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def set_value(store, name, value):
    """A value of the component's key written by hand, as an earlier build saved it."""
    path = os.path.join(store, "registry")
    lines = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            lines = [l for l in f.read().splitlines() if l.split("\t", 1)[0].lower() != escaped(KEY + name).lower()]
    lines.append(escaped(KEY + name) + "\t" + escaped(value))
    os.makedirs(store, exist_ok=True)
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.chmod(path + ".new", 0o600)
    os.replace(path + ".new", path)


class Checkout:
    """X/web, X/build/static, X/data: the layout ./run.sh serves from the checkout."""

    count = 0
    started = []  # every host, stopped at the end whatever happened
    databases = []  # on PostgreSQL, dropped at the end

    def __init__(self, name):
        Checkout.count += 1
        self.top = os.path.join(TMP, name)
        self.web = os.path.join(self.top, "web")
        self.static = os.path.join(self.top, "build", "static")
        self.data = os.path.join(self.top, "data")
        self.store = os.path.join(self.data, "registry")
        shutil.copytree(WEB, self.web)
        # The static set's links into the checkout's web folder lead into this one's.
        shutil.copytree(STATIC, self.static, symlinks=True)
        for folder, dirs, names in os.walk(self.static):
            for n in dirs + names:
                link = os.path.join(folder, n)
                if os.path.islink(link) and os.readlink(link).startswith(WEB + os.sep):
                    target = os.path.join(self.web, os.path.relpath(os.readlink(link), WEB))
                    os.remove(link)
                    os.symlink(target, link)
        self.private = set()  # the files placed in the served folders that answer no one
        if PG:
            database = "lumora_ap_%d_%d" % (os.getpid(), Checkout.count)
            psql('CREATE DATABASE "%s" TEMPLATE template0' % database)
            Checkout.databases.append(database)
            set_value(self.store, "ConnectString", "driver={postgresql};server=%s:%s;database=%s;uid=%s;pwd=" %
                      (PG["host"], PG["port"], database, PG["user"]))
        self.host = None
        self.files = None

    def serve(self, *args, **env):
        self.host = Started([SERVER, "--port", "0", "--web", self.web, "--static", self.static, "--data", self.data,
                             *args], os.path.join(TMP, os.path.basename(self.top) + ".log"), environment(**env),
                            self.top)
        Checkout.started.append(self.host)
        if not self.host.serving():
            raise SystemExit("the host of %s did not start: %s" % (self.top, self.host.text()))
        self.base = self.host.base
        return self

    def stop(self):
        if self.host:
            self.host.stop()
        self.host = None

    def tool(self, *args):
        r = subprocess.run([TOOL, *args], cwd=self.top, env=environment(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def public_files(self):
        """Every file of the two served folders with the bytes the previous
        build answered (public_files.py)."""
        if self.files is None:
            self.files = public_files([self.web, self.static], self.private)
        return self.files


def address_of(root, path):
    rel = os.path.relpath(path, root)
    return "/" + "/".join(urllib.parse.quote(p, safe="") for p in rel.split(os.sep))


def answers_nothing(case, x, paths, through):
    """Each file, by its address below the served folder `through` (or the
    web folder's link of that name), answers 404 to both readers."""
    for signed_in in (False, True):
        reader = SignedReader(x.base, signed_in, PASSWORD)
        for path in paths:
            address = through(path)
            status, data = reader.get(address)
            if status != 404:
                fail("%s: %s answered %s to %s (%d bytes)" % (case, address, status, reader.name, len(data)))


def closed_once_read(case, x, paths, through):
    """The host reads the store's records on a thread of its own, which no
    answer waits for: until each file answers 404 to a visitor, the event
    of that reading; LIMIT is a hang guard, never a measure."""
    reader = SignedReader(x.base, False, PASSWORD)
    deadline = time.monotonic() + LIMIT
    for path in paths:
        while reader.get(through(path))[0] != 404:
            if time.monotonic() > deadline:
                fail("%s: %s is never closed" % (case, through(path)))
                return
            time.sleep(0.02)


def sweep(case, x):
    """Every public file, once, to one reader each time the place changes."""
    reader = SignedReader(x.base, sweep.count % 2 == 1, PASSWORD)
    sweep.count += 1
    wrong = sweep_files(reader.connection, x.public_files(), reader.cookie)
    if wrong:
        fail("%s: %d of %d public files did not answer as before to %s, e.g. %s" %
             (case, len(wrong), len(x.public_files()), reader.name, ", ".join(wrong[:5])))


sweep.count = 0


def daily_schedule(x):
    """A daily run at two without an end, as the window saves it."""
    with open(os.path.join(x.data, "sysconfig.xml"), "w") as f:
        f.write('<schedule Occurrence="0" Occurs_DailyNum="1" Freq_Once_Hr="2" Duration_Start_Year="2000"'
                ' Duration_Start_Month="1" Duration_Start_Day="1" Duration_End_Option="1"/>')


def end_service(x):
    """The service --auto started, ended once its pid file is written."""
    pid_file = os.path.join(x.data, "QuellinBackUp.pid")
    deadline = time.monotonic() + LIMIT
    pid = ""
    while not pid and time.monotonic() < deadline:
        try:
            with open(pid_file) as f:
                pid = f.read().strip()
        except OSError:
            time.sleep(0.02)
    if not pid:
        fail("%s: --auto started no service" % x.top)
        return
    os.kill(int(pid), 15)
    while os.path.exists("/proc/" + pid):
        time.sleep(0.02)
    if os.path.exists(pid_file):
        os.remove(pid_file)


class Window:
    """QuellinBackUp's window in a tmux of its own, its screen read as it is drawn."""

    def __init__(self, x):
        self.socket = "lumora-ap-%d-%d" % (os.getpid(), time.monotonic_ns())
        command = "cd %s && env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color %s" % (
            shlex_quote(x.top), shlex_quote(TOOL))
        self.tmux("new-session", "-d", "-s", "w", "-x", "100", "-y", "30", command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-f", "/dev/null", "-L", self.socket, *args], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=environment()).stdout.decode("utf-8", "replace")

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "w")

    def wait_for(self, pattern):
        deadline = time.monotonic() + LIMIT
        while time.monotonic() < deadline:
            shown = self.screen()
            if re.search(pattern, shown):
                return shown
            time.sleep(0.05)
        return None

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "w", *keys)

    def back_up_to(self, path):
        """The path typed in the folder field, then 立即备份 and its question; the
        text of the box that answers."""
        if not self.wait_for("备份目录"):
            return "the window did not open: " + self.screen()
        self.keys("Tab", "Tab", "Enter")  # the browse button, past the two tabs
        if not self.wait_for("选择备份文件名"):
            return "no path prompt: " + self.screen()
        self.keys(*["BSpace"] * 200)
        self.tmux("send-keys", "-t", "w", "-l", path)
        self.keys("Enter")
        self.keys("BTab", "BTab", "BTab", "BTab", "BTab", "Enter")  # back to 立即备份
        if not self.wait_for("点击确定执行备份"):
            return "no question: " + self.screen()
        self.keys("Enter")
        shown = self.wait_for("备份完成|不能|拒绝|无法|提供网页")
        return shown or "no outcome: " + self.screen()

    def close(self):
        self.tmux("kill-server")


def by_window(x, archive):
    """(status, the box's text) of 立即备份 with the path typed in the window."""
    w = Window(x)
    try:
        out = w.back_up_to(archive)
    finally:
        w.close()
    return (0 if "备份完成" in out else 1), out


def no_schedule(x):
    """No automatic backup left for the window's first box to tell of."""
    for f in ("QuellinBackUp.state", "sysconfig.xml"):
        if os.path.exists(os.path.join(x.data, f)):
            os.remove(os.path.join(x.data, f))


def shlex_quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


def partial_of(path):
    return path + ".tmp"


def left_partial(path):
    """A cut run's partial file, its bytes no archive's."""
    with open(partial_of(path), "wb") as f:
        f.write(b"a cut run's bytes")


def made_by(case, x, how, archive):
    """The archive brought to its place the way the row says; False when it failed."""
    if how == "--backup":
        status, out = x.tool("--backup", archive)
    elif how == "--auto":
        daily_schedule(x)
        status, out = x.tool("--auto", archive)
        end_service(x)
        if status == 0:
            status, out = x.tool("--backup")  # the saved path, as the due run takes it
        no_schedule(x)
    elif how == "the window's field":
        status, out = by_window(x, archive)
    else:  # a schedule the previous build saved, read at the start
        status, out = x.tool("--backup", os.path.join(TMP, "made-%d.tar.zst" % Checkout.count))
        if status == 0:
            os.makedirs(os.path.dirname(archive), exist_ok=True)
            shutil.move(os.path.join(TMP, "made-%d.tar.zst" % Checkout.count), archive)
            set_value(x.store, "SysBackUp", archive)
    if status != 0 or not os.path.isfile(archive):
        fail("%s: the archive was not written (%s): %s" % (case, how, out))
        return False
    return True


HOWS = ["--backup", "--auto", "the window's field", "saved by the previous build"]
# Each way's archive of its own name in a place.
TAGS = {"--backup": "", "--auto": "auto-", "the window's field": "window-", "saved by the previous build": "saved-"}


def placed():
    x = Checkout("x")
    # Links from the web folder to the folders an archive lies in beside
    # and above the served folders: the only addresses that reach it.
    os.symlink(x.top, os.path.join(x.web, "beside"))
    os.symlink(os.path.dirname(x.static), os.path.join(x.web, "above"))
    x.files = None
    x.serve()
    sweep("the layout as it starts", x)
    rows = [("beside the data folder", x.top, "/beside/"),
            ("above the static set", os.path.dirname(x.static), "/above/")]
    for place, folder, link in rows:
        for how in HOWS:
            case = "%s, %s" % (place, how)
            archive = os.path.join(folder, TAGS[how] + NAME)

            def through(p, folder=folder, link=link):
                return link + address_of(folder, p)[1:]
            if how == "saved by the previous build":
                x.stop()
            if not made_by(case, x, how, archive):
                continue
            left_partial(archive)
            if x.host:
                # Told with the host running, once it has read the records.
                closed_once_read(case + ", the host running", x, [archive, partial_of(archive)], through)
                answers_nothing(case + ", the host running", x, [archive, partial_of(archive)], through)
                x.stop()
            x.serve()
            answers_nothing(case + ", at the next start", x, [archive, partial_of(archive)], through)
            sweep(case, x)
            print("%s: ok" % case, flush=True)

    # Saved by the previous build inside the static set: the start reads it.
    case = "saved by the previous build inside the static set"
    x.stop()
    archive = os.path.join(x.static, "saved", NAME)
    if made_by(case, x, "saved by the previous build", archive):
        left_partial(archive)
        x.private |= {archive, partial_of(archive)}
        x.serve()
        answers_nothing(case, x, [archive, partial_of(archive)], lambda p: address_of(x.static, p))
        x.files = None
        sweep(case, x)
        print("%s: ok" % case, flush=True)

    # Copied by hand under other names, with the host running.
    own = os.path.join(x.top, NAME)
    copies = [os.path.join(x.web, "backups", "site-copy.dat"), os.path.join(x.static, "images", "photo.gif")]
    for c in copies:
        os.makedirs(os.path.dirname(c), exist_ok=True)
        shutil.copy(own, c)
        x.private.add(c)
    answers_nothing("copied by hand under another name", x, copies,
                    lambda p: address_of(x.web if p.startswith(x.web) else x.static, p))
    print("copied by hand under another name: ok", flush=True)

    # Another installation's archive.
    x.stop()
    y = Checkout("y")
    y.serve()
    y.stop()
    other = os.path.join(TMP, "y-archive.tar.zst")
    status, out = y.tool("--backup", other)
    if status != 0:
        fail("another installation's backup: " + out)
    else:
        x.serve()
        there = os.path.join(x.web, "o5arch", "a.tar.zst")
        os.makedirs(os.path.dirname(there))
        shutil.copy(other, there)
        x.private.add(there)
        answers_nothing("another installation's archive", x, [there], lambda p: address_of(x.web, p))
        x.files = None
        sweep("another installation's archive", x)
        print("another installation's archive: ok", flush=True)
    x.stop()


def refused(case, how, status, out, folder, archive):
    lines = [l for l in out.splitlines() if l.strip()]
    if status == 0 or "备份完成" in out:
        fail("%s: not refused (status %d): %s" % (case, status, out))
    elif how != "the window's field" and (len(lines) != 1 or folder not in out):
        fail("%s: not one line naming %s: %s" % (case, folder, out))
    for f in (archive, partial_of(archive)):
        if os.path.exists(f):
            fail("%s: %s was written" % (case, f))


def refusals():
    x = Checkout("r")
    other_static = os.path.join(x.top, "other-static")
    shutil.copytree(STATIC, other_static)
    os.symlink(x.static, os.path.join(x.top, "to-static"))
    # The store's other host, with a static root of its own, stopped again.
    x.serve()
    second = Started([SERVER, "--port", "0", "--web", x.web, "--static", other_static, "--data",
                      os.path.join(x.top, "data2")], os.path.join(TMP, "second.log"),
                     environment(LUMORA_REGISTRY_ROOT=x.store, LUMORA_UPLOAD_DIR=os.path.join(x.data, "file")), x.top)
    Checkout.started.append(second)
    if not second.serving():
        fail("the store's other host did not start: " + second.text())
    second.stop()
    places = [("the web folder", x.web), ("the static set", x.static), ("the other host's static root", other_static),
              ("a link to the static set", os.path.join(x.top, "to-static"))]
    for place, folder in places:
        for how in HOWS:
            case = "inside %s, %s" % (place, how)
            archive = os.path.join(folder, TAGS[how] + NAME)
            named = os.path.realpath(folder)
            if how == "--backup":
                status, out = x.tool("--backup", archive)
            elif how == "--auto":
                daily_schedule(x)
                status, out = x.tool("--auto", archive)
                if os.path.exists(os.path.join(x.data, "QuellinBackUp.pid")):
                    end_service(x)
                no_schedule(x)
                with open(os.path.join(x.store, "registry"), encoding="utf-8") as f:
                    if escaped(archive) in f.read():
                        fail("%s: the refused path was saved" % case)
            elif how == "the window's field":
                status, out = by_window(x, archive)
            else:
                set_value(x.store, "SysBackUp", archive)
                status, out = x.tool("--backup")
            refused(case, how, status, out, named, archive)
            print("%s: %s" % (case, "refused" if status else "written"), flush=True)
    x.stop()


try:
    refusals() if REFUSALS else placed()
finally:
    for started in Checkout.started:
        started.stop()
    for database in Checkout.databases:
        psql('DROP DATABASE IF EXISTS "%s" WITH (FORCE)' % database)
    shutil.rmtree(TMP, ignore_errors=True)
if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("archive places: ok")
