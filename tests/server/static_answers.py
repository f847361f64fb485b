#!/usr/bin/env python3
"""Every way an address reaches a file ends in one decision, made where the
file really lies; and a file server that stops holds up only what lies in it.

A table through the real host: the ways of reaching a file (spelled
exactly, in upper and mixed letter case, a folder's default.htm, a link, a
chain of links, a link in the static root, a hard link in the web folder
and a link to it) x what lies there x two readers
(a visitor, sa). What lies there is generated from the private places the
installation itself lists in its store (its record, machine key, the
embedded database's files the connection text names, an upload of the
upload folder it records, the archive its record of archives names, that
archive in every other packing and unpacked), with a public file as the
control: private ones answer 404, public ones 200 with their bytes. On
PostgreSQL only the rows of its own places (no database file).

Then a served folder whose file server stops, made two ways: the host's
seam that holds the first call made in a folder until the test lets it go,
and a FUSE mirror (bindfs) whose daemon is stopped. While it waits, the
local disk's /main.css, a page and a sign-in answer; once the host's clock
is past the bound, what lies below the folder is 503 and the rest 200; let
go, the waiting answer is 200. The upload folder's the same: a visitor's
ask of a name there, and a signed-in reader's pictures, one and more at
once than the page threads.

  static_answers.py BIN_FOLDER WEB STATIC            a host of its own
  static_answers.py --site STORE WEB - BASE          a running site (deploy/)
"""
import bz2
import gzip
import http.client
import lzma
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from programs import Started  # noqa: E402
from public_files import Reader  # noqa: E402

KEY = "HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\"
PASSWORD = os.environ.get("LUMORA_SA_PASSWORD", "Sa_test1")
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def unescaped(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n", "r": "\r"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def values(store):
    """The store's values of the component's key, by name."""
    out = {}
    with open(os.path.join(store, "registry"), encoding="utf-8") as f:
        for line in f.read().splitlines():
            name, _, value = line.partition("\t")
            name = unescaped(name)
            if name.lower().startswith(KEY.lower()):
                out[name[len(KEY):].lower()] = unescaped(value)
    return out


def listed_places(store):
    """[(what, path)]: the private files the installation lists in its store."""
    v = values(store)
    places = [("the store's record", os.path.join(store, "registry")),
              ("the machine key", os.path.join(store, "machine.key"))]
    system = v.get("syspath", "")
    # The embedded databases of the system folder (the connection text is
    # protected by the machine key; on a database server there is none).
    for n in sorted(os.listdir(system)) if system else ():
        if n.endswith(".db"):
            places.append(("the database " + n, os.path.join(system, n)))
    uploads = v.get("uploadfolder") or os.path.join(system, "file")
    upload = None
    for folder, _, names in sorted(os.walk(uploads)):
        for n in sorted(names):
            if not n.startswith(".") and not upload:
                upload = os.path.join(folder, n)
    if upload:
        places.append(("an upload", upload))
    archives = os.path.join(store, "archives")
    if os.path.exists(archives):
        with open(archives, encoding="utf-8") as f:
            for line in f.read().splitlines():
                parts = line.split("\t")
                if len(parts) > 1 and os.path.exists(unescaped(parts[1])):
                    places.append(("the tool's archive", unescaped(parts[1])))
    return places


def packings(archive, folder):
    """[(what, path)]: the archive in the other forms it can be packed in,
    made in `folder`, and [(what, path)] of its files unpacked there."""
    os.makedirs(folder, exist_ok=True)
    tar = os.path.join(folder, "plain.tar")
    subprocess.run(["zstd", "-q", "-d", "-f", archive, "-o", tar], check=True)
    with open(tar, "rb") as f:
        data = f.read()
    out = [("its tar", tar)]
    for what, name, pack in (("gzip", "a.tgz", gzip.compress), ("xz", "a.txz", lzma.compress),
                             ("bzip2", "a.tbz", bz2.compress)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(pack(data))
        out.append(("its " + what, os.path.join(folder, name)))
    subprocess.run(["pzstd", "-q", "-f", tar, "-o", os.path.join(folder, "p.tar.zst")], check=True)
    out.append(("its pzstd", os.path.join(folder, "p.tar.zst")))
    with zipfile.ZipFile(os.path.join(folder, "a.zip"), "w") as z:
        z.write(archive, os.path.basename(archive))
    out.append(("zipped", os.path.join(folder, "a.zip")))
    top = os.path.join(folder, "restore")
    os.makedirs(top)
    subprocess.run(["tar", "--zstd", "-xf", archive, "-C", top], check=True)
    unpacked = []
    for d, _, names in os.walk(top):
        for n in sorted(names):
            if n != "QuellinBackUp.manifest":
                unpacked.append(("unpacked " + n, os.path.join(d, n)))
    return out, unpacked[:3]


def user_forms(archive, folder, work):
    """[(what, path)]: the tool's archive unpacked and packed again by hand, as
    a user's own tools do, made in `folder`."""
    os.makedirs(folder, exist_ok=True)
    top = os.path.join(work, "by-hand")
    os.makedirs(top)
    subprocess.run(["tar", "--zstd", "-xf", archive, "-C", top], check=True)
    (system,) = os.listdir(top)
    os.rename(os.path.join(top, system), os.path.join(top, "data"))
    data = os.path.join(top, "data")

    def sh(command, cwd):
        subprocess.run(command, shell=True, cwd=cwd, check=True, stdout=subprocess.DEVNULL)

    out = []
    sh("tar -czf %s *" % os.path.join(folder, "x.tgz"), data)
    out.append(("cd data && tar -czf ../x.tgz *", os.path.join(folder, "x.tgz")))
    sh("tar -cf %s data" % os.path.join(folder, "x.tar"), top)
    out.append(("tar -cf x.tar data", os.path.join(folder, "x.tar")))
    sh("zip -q -r %s data" % os.path.join(folder, "x.zip"), top)
    out.append(("zip -r x.zip data", os.path.join(folder, "x.zip")))
    with open(os.path.join(folder, "x.tar"), "rb") as f:
        tar = f.read()
    with open(os.path.join(folder, "x.tar.lzma"), "wb") as f:
        f.write(lzma.compress(tar, format=lzma.FORMAT_ALONE))
    out.append((".tar.lzma", os.path.join(folder, "x.tar.lzma")))
    sh("lz4 -q -f x.tar x.tar.lz4", folder)
    out.append((".tar.lz4", os.path.join(folder, "x.tar.lz4")))
    with open(os.path.join(top, "readme.txt"), "w") as f:
        f.write("our old site\n")
    shutil.copy(archive, os.path.join(top, "backup.tar.zst"))
    sh("zip -q second.zip readme.txt backup.tar.zst", top)
    shutil.copy(os.path.join(top, "second.zip"), folder)
    out.append(("a zip holding it as its second member", os.path.join(folder, "second.zip")))
    sh("zip -q %s readme.txt second.zip" % os.path.join(folder, "outer.zip"), top)
    out.append(("a zip holding it inside another zip", os.path.join(folder, "outer.zip")))
    return out


def ordinary_files(web, work):
    """[(what, path, bytes)]: a user's own files that only look packed, in
    public folders of the web folder, and the files beside them."""
    mine = os.path.join(web, "mine")
    os.makedirs(mine)
    out = []

    def made(what, name, data):
        with open(os.path.join(mine, name), "wb") as f:
            f.write(data)
        out.append((what, os.path.join(mine, name), data))

    made("an empty .gz", "empty.gz", gzip.compress(b""))
    made("an empty .zst", "empty.zst",
         subprocess.run(["zstd", "-q", "-c"], input=b"", stdout=subprocess.PIPE, check=True).stdout)
    site = os.path.join(work, "site")
    os.makedirs(os.path.join(site, "images"))
    with open(os.path.join(site, "index.htm"), "w") as f:
        f.write("<html>home</html>")
    with open(os.path.join(site, "images", "a.gif"), "wb") as f:
        f.write(b"GIF89a")
    whole = subprocess.run(["tar", "-czf", "-", "-C", work, "site"], stdout=subprocess.PIPE, check=True).stdout
    made("site.tar.gz cut 10 bytes short", "site.tar.gz", whole[:-10])
    made("a text beginning PK\\x03\\x04", "pk.txt", b"PK\x03\x04" + b" is how a zip begins.\n" * 40)
    made("a file beside them", "pub.txt", b"public")
    notes = os.path.join(web, "notes")
    os.makedirs(notes)
    for name, data in (("registry", b"my notes on the registry"), ("other.txt", b"the folder's other file")):
        with open(os.path.join(notes, name), "wb") as f:
            f.write(data)
        out.append(("a note named registry's folder: " + name, os.path.join(notes, name), data))
    return out


def source_files(web, static):
    """[(what, path)]: an earlier site's server-side source copied into the
    served folders, each ending in every letter case."""
    out = []
    for folder, where, sub in ((web, "the web folder", "src"), (static, "the static set", "ssrc")):
        if folder == "-":
            continue
        for suffix in (".asp", ".asa", ".inc", ".cdx", ".config"):
            for how, name in (("lower", "old" + suffix), ("upper", ("OLD" + suffix).upper()),
                              ("mixed", "Old" + suffix[:2] + suffix[2:].upper())):
                path = os.path.join(folder, sub, how, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write('<%% conn = "Provider=SQLOLEDB;pwd=old" %%> %s\n' % name)
                out.append(("%s, %s in %s" % (name, how, where), path, folder))
    return out


def source_roads(web, static, sources):
    """[(what, way, address)]: each source file asked as its name, with a final
    "/", "/." and "//", in every letter case, and by a road whose own name is
    none: a link page.txt to it, a folder whose default.htm is a link to it."""
    out = []
    for n, (what, path, folder) in enumerate(sources):
        a = address(folder, path)
        for how, spelled in (("as asked", a), ("upper case", cased(a, "upper")), ("mixed case", cased(a, "mixed"))):
            for tail in ("", "/", "/.", "//"):
                out.append((what, "%s + %r" % (how, tail), spelled + tail))
        link = os.path.join(folder, "src-links", "page%d.txt" % n)
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink(path, link)
        la = address(folder, link)
        out += [(what, "a link page.txt", la), (what, "a link in upper case", cased(la, "upper")),
                (what, "a link + '/'", la + "/")]
        dx = os.path.join(folder, "src-dx", "d%d" % n)
        os.makedirs(dx)
        os.symlink(path, os.path.join(dx, "default.htm"))
        da = address(folder, dx)
        out += [(what, "a folder's default.htm", da + "/"), (what, "its upper case", cased(da, "upper") + "/")]
    return out


def address(web, path):
    return "/" + "/".join(urllib.parse.quote(p, safe="") for p in os.path.relpath(path, web).split(os.sep))


def cased(a, how):
    if how == "upper":
        return a.upper()
    # Mixed: the first letter of each part in the other case.
    return "/".join(p[:1].swapcase() + p[1:] for p in a.split("/"))


def ways(web, static, n, what, path, inside_web, hard=False):
    """[(way, address)]: the ways the file at `path` is reached, made for it
    (with `hard`, a hard link of it in the web folder too)."""
    out = []
    if hard and os.path.exists(path):  # the store made here for a database server holds no key
        os.link(path, os.path.join(web, "h%d.txt" % n))
        os.symlink(os.path.join(web, "h%d.txt" % n), os.path.join(web, "lh%d.txt" % n))
        out += [("a hard link", "/h%d.txt" % n), ("a hard link in upper case", "/H%d.TXT" % n),
                ("a link to a hard link", "/lh%d.txt" % n)]
    if inside_web:
        a = address(web, path)
        out += [("exact", a), ("upper case", cased(a, "upper")), ("mixed case", cased(a, "mixed"))]
    link = os.path.join(web, "l%d.txt" % n)
    os.symlink(path, link)
    out += [("a link", "/l%d.txt" % n), ("a link in upper case", "/L%d.TXT" % n),
            ("a link in mixed case", "/L%d.txt" % n)]
    os.makedirs(os.path.join(web, "dx%d" % n))
    os.symlink(path, os.path.join(web, "dx%d" % n, "default.htm"))
    out += [("a folder's default.htm", "/dx%d/" % n), ("a folder's default.htm in upper case", "/DX%d/" % n)]
    os.makedirs(os.path.join(web, "sub%d" % n))
    os.symlink("../l%d.txt" % n, os.path.join(web, "sub%d" % n, "chain.txt"))
    out += [("a chain", "/sub%d/chain.txt" % n), ("a chain in upper case", "/SUB%d/CHAIN.TXT" % n)]
    if static != "-":
        os.symlink(path, os.path.join(static, "s%d.txt" % n))
        out += [("a link in the static root", "/s%d.txt" % n), ("its upper case", "/S%d.TXT" % n)]
    return out


def said(text, sources):
    """The first source file asked in each served folder is said once, by its
    name; the others are not."""
    firsts = {}
    for what, path, folder in sources:
        firsts.setdefault(os.path.realpath(folder), []).append(os.path.realpath(path))
    for folder, paths in firsts.items():
        lines = [line for line in text.splitlines() if "服务器端的源文件" in line and folder in line]
        if len(lines) != 1 or paths[0] not in lines[0]:
            fail("the source files of %s said as %r, not once naming %s" % (folder, lines, paths[0]))


def table(store, web, static, base, work, log=None):
    """Makes the rows in the served folders and asks each of them."""
    rows = []  # (what, way, address, bytes or None for private)
    n = 0
    places = listed_places(store)
    for kind in ("the tool's archive", "an upload"):
        if not any(w == kind for w, _ in places):
            fail("the store lists no place of " + kind)
    for what, path in places:
        n += 1
        # The installation's own files by identity (an upload is none of them).
        for way, a in ways(web, static, n, what, path, False, what != "an upload"):
            rows.append((what, way, a, None))
        if what == "the tool's archive":
            forms, unpacked = packings(path, os.path.join(web, "packed"))
            for w, p in forms + unpacked:
                n += 1
                for way, a in ways(web, static, n, w, p, True):
                    rows.append((w, way, a, None))
            for w, p in user_forms(path, os.path.join(web, "forms"), work):
                a = address(web, p)
                rows += [(w, "exact", a, None), (w, "upper case", cased(a, "upper"), None)]
    with open(os.path.join(web, "pub%d.gif" % (n + 1)), "wb") as f:
        f.write(b"GIF89a-public-control")
    n += 1
    for way, a in ways(web, static, n, "a public file", os.path.join(web, "pub%d.gif" % n), True, True):
        rows.append(("a public file", way, a, b"GIF89a-public-control"))
    for what, path, data in ordinary_files(web, work):
        rows.append((what, "exact", address(web, path), data))
    sources = source_files(web, static)
    for what, way, a in source_roads(web, static, sources):
        rows.append((what, way, a, None))
    # An earlier site's copy of a page this build answers: the page is
    # answered, its copy by no spelling.
    with open(os.path.join(web, "login.asp"), "w") as f:
        f.write('<%% conn = "pwd=old" %%> login.asp\n')
    for a in ("/login.asp/", "/LOGIN.ASP/", "/login.asp/.", "/login.asp//"):
        rows.append(("a copy of the page login.asp", "with a final part", a, None))
    # A file answers at its own address only; a folder asked without its
    # "/" is handed it.
    for a in ("/main.css/", "/MAIN.CSS/", "/pub%d.gif/" % n):
        rows.append(("a public file", "with a final '/'", a, None))
    for signed_in in (False, True):
        reader = Reader(base, signed_in, PASSWORD)
        # A page of such a name is answered all the same.
        for a in ("/login.asp?UrlFrom=default", "/MenuMain.ASP", "/Login.Asp", "/login.asp"):
            status, _, data = reader.request("GET", a)
            if status == 404 or b"pwd=old" in data:
                fail("the page %s to %s: %d, %d bytes" % (a, reader.name, status, len(data)))
        for a in ("/dx%d" % n, "/DX%d" % n):
            status, headers, _ = reader.request("GET", a)
            if status != 301 or headers.get("location") != a + "/":
                fail("the folder %s without its '/' to %s: %d %r" % (a, reader.name, status, headers))
        for what, way, a, body in rows:
            for method in ("GET", "HEAD"):
                status, _, data = reader.request(method, a)
                want = 404 if body is None else 200
                if status != want or (method == "GET" and body is not None and data != body):
                    fail("%s, %s (%s), %s to %s: %d, %d bytes" % (what, way, a, method, reader.name, status, len(data)))
    print("%d rows, each to two readers, GET and HEAD" % len(rows))
    if log:
        said(log(), sources)
    if not any(w.startswith("the database") for w, *_ in rows) and os.environ.get("LUMORA_TEST_DB") != "postgresql":
        fail("no database file among the rows on SQLite")


GUARD = 120  # seconds: a hang guard only, never a measure


def asked(base, address, cookie="", method="GET"):
    """(status, bytes) of one GET (or `method`) on a connection of its own,
    with the session's cookie when given."""
    u = urllib.parse.urlsplit(base)
    c = http.client.HTTPConnection(u.hostname, u.port, timeout=GUARD)
    try:
        c.request(method, address, headers={"Cookie": cookie} if cookie else {})
        r = c.getresponse()
        return r.status, r.read()
    finally:
        c.close()


class Waiting:
    """A GET made on a thread of its own, its answer kept once it comes."""

    def __init__(self, base, address, cookie=""):
        self.answer = None
        self.thread = threading.Thread(target=self.run, args=(base, address, cookie), daemon=True)
        self.thread.start()

    def run(self, base, address, cookie):
        try:
            self.answer = asked(base, address, cookie)
        except OSError as e:
            self.answer = (0, str(e).encode())

    def done(self):
        self.thread.join(GUARD)
        return self.answer


def while_waiting(kind, base, below, shift, let_go, waiting, want, want_status=200, below_after=200, cookie=""):
    """The answers while a call waits in a folder: the local disk, a page, a
    sign-in; past the bound below it 503, elsewhere 200; then let go. The
    host hands new connections to its socket threads in turn: twice as many
    as it has reach the waiting one too. `waiting` is one Waiting or a list;
    `want_status` one status or those allowed; `below` is asked with the
    session's `cookie` when given."""
    waitings = waiting if isinstance(waiting, list) else [waiting]
    for _ in range(2 * (os.cpu_count() or 1)):
        for what, address, statuses in (("the local disk's style sheet", "/main.css", (200,)),
                                         ("a page", "/login.asp", (200, 302))):
            status, _ = asked(base, address)
            if status not in statuses:
                fail("%s: %s (%s) while a call waits: %d" % (kind, what, address, status))
    try:
        Reader(base, True, PASSWORD)
    except SystemExit as e:
        fail("%s: the sign-in while a call waits: %s" % (kind, e))
    with open(shift, "w") as f:
        f.write("6\n")
    status, _ = asked(base, below, cookie)
    if status != 503:
        fail("%s: %s below the waiting folder past the bound: %d, not 503" % (kind, below, status))
    status, _ = asked(base, "/main.css")
    if status != 200:
        fail("%s: /main.css past the bound: %d" % (kind, status))
    let_go()
    for w in waitings:
        answer = w.done()
        allowed = want_status if isinstance(want_status, tuple) else (want_status,)
        if answer is None or answer[0] not in allowed or (want is not None and answer[1] != want):
            fail("%s: the waiting answer once let go: %s" % (kind, answer and answer[0]))
    with open(shift, "w") as f:
        f.write("0\n")
    status, _ = asked(base, below, cookie)
    if status != below_after:
        fail("%s: %s once the call returned: %d" % (kind, below, status))


# The folders the host's seam holds the first call in (the pipe of each lets
# it go): a folder of the web folder, one of the upload folder, a folder
# link and a file link of the web folder, by their path below the top.
SEAM_HOLDS = (("web", "held/k"), ("data", "file/hk"), ("web", "hl"), ("web", "hf.txt"))


def held_by_the_seam(base, pipes, shift):
    """The host's seam holds the first call made in each of SEAM_HOLDS."""
    def hold(kind, pipe, ask, below, want, want_status=200, below_after=200):
        reached = threading.Event()
        ends = []

        def open_pipe():
            ends.append(os.open(pipe, os.O_WRONLY))  # once the held call opens it
            reached.set()

        threading.Thread(target=open_pipe, daemon=True).start()
        waiting = Waiting(base, ask)
        if not reached.wait(GUARD):
            fail("%s: no call was held" % kind)
            return
        print("the seam holds %s" % kind, flush=True)
        while_waiting(kind, base, below, shift, lambda: os.close(ends[0]), waiting, want, want_status, below_after)

    hold("a call in /held/k", pipes[0], "/held/k/pub.txt", "/held/k/other.txt", b"held-public")
    # A visitor's ask of a name the upload folder does not hold: its lookup.
    hold("the upload folder's lookup", pipes[1], "/file/hk/nosuch.gif", "/file/hk/other.gif", None, 404, 404)
    # A link's call waits in the link: only the road through it is 503.
    hold("a folder link's open", pipes[2], "/hl/pub.txt", "/hl/other.txt", b"linked-public")
    hold("a file link's open", pipes[3], "/hf.txt", "/hf.txt", b"linked-report")


def fuse_waiters(pid):
    """How many threads of the process wait in a call of a FUSE file system."""
    n = 0
    for t in os.listdir("/proc/%d/task" % pid):
        for what in ("wchan", "stack"):
            try:
                with open("/proc/%d/task/%s/%s" % (pid, t, what)) as f:
                    if "fuse" in f.read():
                        n += 1
                        break
            except OSError:
                pass
    return n


def in_fuse_call(pid):
    """Whether a thread of the process waits in a call of a FUSE file system."""
    return fuse_waiters(pid) > 0


def mirrored(source, mount, what, at, options=(), files=()):
    """A bindfs daemon mirroring `source` at `mount` (bindfs's `options`
    given), or None (said in one line) where FUSE cannot be. `source` is made
    first, holding `files` (its paths below it, their bytes)."""
    os.makedirs(source, exist_ok=True)
    for name, data in files:
        os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
        with open(os.path.join(source, name), "wb") as f:
            f.write(data)
    os.makedirs(mount, exist_ok=True)
    daemon = None
    if shutil.which("bindfs") and os.path.exists("/dev/fuse"):
        daemon = subprocess.Popen(["bindfs", "-f", *options, source, mount], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        # The mount is there once the daemon has made it, or never when it ends.
        while not os.path.ismount(mount) and daemon.poll() is None:
            time.sleep(0.02)
    if not daemon or daemon.poll() is not None:
        print("no FUSE mount here (/dev/fuse, bindfs): %s's rows are passed over" % what)
        return None
    print("a FUSE mirror at " + at, flush=True)
    return daemon


def unmount(daemon, mount):
    os.kill(daemon.pid, signal.SIGCONT)
    subprocess.run(["fusermount", "-u", "-z", mount], stderr=subprocess.DEVNULL)
    try:
        daemon.wait(GUARD)
    except subprocess.TimeoutExpired:
        daemon.kill()
        daemon.wait()


def wait_in_fuse(server_pid, waitings, many=1):
    """Until `many` threads of the host wait in the mirror's calls (or an
    answer came)."""
    guard = time.monotonic() + GUARD
    while (fuse_waiters(server_pid) < many and all(w.answer is None for w in waitings)
           and time.monotonic() < guard):
        time.sleep(0.02)


BIG = 16 * 1024 * 1024  # far past one chunk of the host's reads and the kernel's read-ahead


def body_held(base, server_pid, daemon):
    """A body whose file server stops after its head and first chunk: the same
    loop's other connections answer meanwhile; continued, it comes whole."""
    u = urllib.parse.urlsplit(base)
    c = http.client.HTTPConnection(u.hostname, u.port, timeout=GUARD)
    c.request("GET", "/lt/k/big.bin")
    r = c.getresponse()
    got = [len(r.read(256 * 1024))]
    os.kill(daemon.pid, signal.SIGSTOP)

    def rest():
        try:
            while True:
                b = r.read(1024 * 1024)
                if not b:
                    break
                got[0] += len(b)
        except OSError:
            pass

    reader = threading.Thread(target=rest, daemon=True)
    reader.start()
    guard = time.monotonic() + GUARD
    while not in_fuse_call(server_pid) and reader.is_alive() and time.monotonic() < guard:
        time.sleep(0.02)
    if not reader.is_alive():
        fail("the mirror: the body came whole while its daemon was stopped")
    for _ in range(2 * (os.cpu_count() or 1)):
        status, _ = asked(base, "/main.css")
        if status != 200:
            fail("the mirror: /main.css while a body's read waits: %d" % status)
    os.kill(daemon.pid, signal.SIGCONT)
    reader.join(GUARD)
    c.close()
    if got[0] != BIG:
        fail("the mirror: the held body once continued: %d of %d bytes" % (got[0], BIG))


def held_by_fuse(base, web, work, shift, server_pid):
    """A FUSE mirror of a folder whose daemon is stopped (SIGSTOP)."""
    source, mount = os.path.join(work, "mirror-source"), os.path.join(web, "lt")
    daemon = mirrored(source, mount, "the mirror", "/lt", files=(
        ("k/pub.txt", b"mirror-public"), ("k/other.txt", b"mirror-other"), ("k/big.bin", os.urandom(BIG))))
    if not daemon:
        return
    try:
        body_held(base, server_pid, daemon)
        # A letter-case ask waits like any other, and is 503 past the bound.
        status, data = asked(base, "/lt/k/pub.txt")
        os.kill(daemon.pid, signal.SIGSTOP)
        waiting = Waiting(base, "/LT/K/PUB.TXT")
        wait_in_fuse(server_pid, [waiting])
        with open(shift, "w") as f:
            f.write("6\n")
        for a in ("/LT/K/OTHER.TXT", "/lt/k/other.txt"):
            status, _ = asked(base, a)
            if status != 503:
                fail("the mirror: %s past the bound while a letter-case ask waits: %d" % (a, status))
        os.kill(daemon.pid, signal.SIGCONT)
        answer = waiting.done()
        if not answer or answer[0] != 200:
            fail("the mirror: the letter-case ask once continued: %s" % (answer and answer[0]))
        with open(shift, "w") as f:
            f.write("0\n")
        status, data = asked(base, "/lt/k/pub.txt")
        if status != 200 or data != b"mirror-public":
            fail("the mirror: /lt/k/pub.txt before the stop: %d" % status)
        os.kill(daemon.pid, signal.SIGSTOP)
        waiting = Waiting(base, "/lt/k/pub.txt")
        # The host's thread is in the mirror's call once the kernel says so.
        guard = time.monotonic() + GUARD
        while not in_fuse_call(server_pid) and waiting.answer is None and time.monotonic() < guard:
            time.sleep(0.02)
        if waiting.answer is not None:
            fail("the mirror: /lt/k/pub.txt answered while its daemon was stopped: %d" % waiting.answer[0])
        while_waiting("the mirror", base, "/lt/k/other.txt", shift,
                      lambda: os.kill(daemon.pid, signal.SIGCONT), waiting, b"mirror-public")
    finally:
        unmount(daemon, mount)


def uploads_held_by_fuse(base, uploads, work, shift, server_pid):
    """A FUSE mirror below the upload folder whose daemon is stopped: one
    visitor's ask of a name there waits, then eight; the rest answers."""
    source, mount = os.path.join(work, "upload-source"), os.path.join(uploads, "fm")
    daemon = mirrored(source, mount, "the upload mirror", "/file/fm", files=(("a.gif", b"GIF89a"),))
    if not daemon:
        return
    try:
        for many in (1, 8):
            os.kill(daemon.pid, signal.SIGSTOP)
            waitings = [Waiting(base, "/file/fm/nosuch%d-%d.gif" % (many, i)) for i in range(many)]
            wait_in_fuse(server_pid, waitings)
            if any(w.answer is not None for w in waitings):
                fail("the upload mirror: an ask answered while its daemon was stopped")
            # Let go past the bound, an ask that finds the others still
            # waiting there may say so.
            while_waiting("the upload mirror, %d waiting" % many, base, "/file/fm/a.gif", shift,
                          lambda: os.kill(daemon.pid, signal.SIGCONT), waitings, None,
                          404 if many == 1 else (404, 503), 404)
    finally:
        unmount(daemon, mount)


PICTURE = b"GIF89a-sa's-own"
# More readers held at once than the page pool has threads (8).
MANY_READERS = 12


def pictures_held_by_fuse(base, uploads, work, shift, server_pid):
    """A FUSE mirror of sa's own folder below the upload folder (the guard
    opens it to sa) whose daemon is stopped: a signed-in reader's picture
    held, then twelve at once; the rest answers.

    The first is held in its lookup, on its socket thread. The twelve were
    asked once before the stop (HEAD), so that the kernel answers their
    lookups and status from its cache (timeouts far past any run) and each
    waits in its open, after the guard. On PostgreSQL the guard runs on the
    page pool, where each open waits inside a SlowWork and another thread
    takes its place, so that pages and sign-ins still find one; on SQLite
    the guard answers on the socket thread, and the opens wait there under
    its busy mark, as the first does on both."""
    source, mount = os.path.join(work, "sa-source"), os.path.join(uploads, "sa")
    names = ["held.gif", "other.gif"] + ["p%d.gif" % i for i in range(MANY_READERS)]
    daemon = mirrored(source, mount, "sa's mirrored folder", "/file/sa",
                      ("-o", "entry_timeout=86400,attr_timeout=86400"), [(name, PICTURE) for name in names])
    if not daemon:
        return
    cookie = Reader(base, True, PASSWORD).cookie
    try:
        kind = "sa's mirrored folder, a picture's lookup"
        os.kill(daemon.pid, signal.SIGSTOP)
        waiting = Waiting(base, "/file/sa/held.gif", cookie)
        wait_in_fuse(server_pid, [waiting])
        if waiting.answer is not None:
            fail("%s: answered while its daemon was stopped: %d" % (kind, waiting.answer[0]))
        while_waiting(kind, base, "/file/sa/other.gif", shift, lambda: os.kill(daemon.pid, signal.SIGCONT),
                      waiting, PICTURE, cookie=cookie)
        kind = "sa's mirrored folder, %d pictures' opens" % MANY_READERS
        addresses = ["/file/sa/p%d.gif" % i for i in range(MANY_READERS)]
        # Asked with HEAD: a read would leave the file's time to be asked again.
        for a in addresses:
            status, _ = asked(base, a, cookie, "HEAD")
            if status != 200:
                fail("%s: %s before the stop: %d" % (kind, a, status))
        os.kill(daemon.pid, signal.SIGSTOP)
        waitings = [Waiting(base, a, cookie) for a in addresses]
        wait_in_fuse(server_pid, waitings, MANY_READERS)
        if any(w.answer is not None for w in waitings):
            fail("%s: a picture answered while its daemon was stopped" % kind)
        while_waiting(kind, base, "/file/sa/other.gif", shift, lambda: os.kill(daemon.pid, signal.SIGCONT),
                      waitings, PICTURE, cookie=cookie)
    finally:
        unmount(daemon, mount)


# ---- the store's recorded places and the mounts: each call counted in the
# file system it waits on ----


def guarded(what, call):
    """call() on a thread of its own, its result; a hang guard only (GUARD),
    never a measure: a call still waiting then fails the row."""
    out = []
    t = threading.Thread(target=lambda: out.append(call()), daemon=True)
    t.start()
    t.join(GUARD)
    if not out:
        fail("%s: no answer within the hang guard" % what)
        return None
    return out[0]


def answers_meanwhile(kind, base):
    """/main.css, a page and a sign-in answer, each within the hang guard."""
    for what, address, statuses in (("the local disk's style sheet", "/main.css", (200,)),
                                    ("a page", "/login.asp", (200, 302))):
        got = guarded("%s: %s" % (kind, address), lambda a=address: asked(base, a))
        if got and got[0] not in statuses:
            fail("%s: %s (%s): %d" % (kind, what, address, got[0]))

    def sign_in():
        try:
            Reader(base, True, PASSWORD)
            return True
        except SystemExit as e:
            fail("%s: the sign-in: %s" % (kind, e))
            return False

    guarded("%s: the sign-in" % kind, sign_in)


def records_changed(store):
    """The store's record of archives written again, as a tool writes it:
    the hosts read the store's records again."""
    record = os.path.join(store, "archives")
    with open(record, "rb") as f:
        data = f.read()
    with open(record + ".tmp", "wb") as f:
        f.write(data)
    os.replace(record + ".tmp", record)


def archive_held(bin_folder, top, web, work, env, store, host):
    """A backup made onto a network folder (a bindfs mirror, "a NAS"), so
    that the store's record of archives names it; the mirror's daemon then
    stopped: a change of the store's records costs /main.css, a page and a
    sign-in nothing; a host started while it is held serves; let go, the
    archive stays closed. Ends with the host it started; returns it."""
    source, nas = os.path.join(work, "nas-source"), os.path.join(work, "nas")
    daemon = mirrored(source, nas, "the NAS", nas)
    if not daemon:
        return host
    archive = os.path.join(nas, "oa.tar.zst")
    # The table's hard links of the store's files: the tool backs up no file of two links.
    for name in os.listdir(web):
        p = os.path.join(web, name)
        if os.path.isfile(p) and not os.path.islink(p) and os.stat(p).st_nlink > 1:
            os.remove(p)
    try:
        r = subprocess.run([os.path.join(bin_folder, "QuellinBackUp"), "--backup", archive], cwd=top, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        if r.returncode != 0:
            fail("the NAS: the backup failed: " + r.stdout.decode("utf-8", "replace"))
            return host
        os.symlink(archive, os.path.join(web, "nas-archive.dat"))
        base = host.base
        status, _ = asked(base, "/nas-archive.dat")
        if status != 404:
            fail("the NAS: its archive by a link before the stop: %d" % status)
        os.kill(daemon.pid, signal.SIGSTOP)
        records_changed(store)
        answers_meanwhile("the NAS held, the store's records changed", base)
        # The next start, while it is held.
        host.stop()
        # Without the seam's holds: they were the first host's.
        env = {k: v for k, v in env.items() if not k.startswith("LUMORA_TEST_HOLD_")}
        started = Started(host.process.args, host.log + ".nas", env, top)
        host = started
        if not guarded("the NAS held: a host's start", started.serving):
            return host
        answers_meanwhile("the NAS held, a host started", started.base)
        os.kill(daemon.pid, signal.SIGCONT)
        records_changed(store)
        for a in ("/nas-archive.dat", "/NAS-ARCHIVE.DAT"):
            status, _ = asked(started.base, a)
            if status != 404:
                fail("the NAS let go: its archive by a link: %d" % status)
    finally:
        unmount(daemon, nas)
    return host


def mount_point_held(base, web, work, shift, server_pid):
    """A folder mounted below the web folder whose daemon is stopped, asked
    by its own address: the call on the mount point is the mount's, so past
    the bound /main.css answers and only the mount's road is 503."""
    source, mount = os.path.join(work, "mp-source"), os.path.join(web, "mp")
    daemon = mirrored(source, mount, "the mount point", "/mp", files=(("k/pub.txt", b"mount-public"),))
    if not daemon:
        return
    try:
        for own in ("/mp/", "/MP/", "/mp"):
            os.kill(daemon.pid, signal.SIGSTOP)
            waiting = Waiting(base, own)
            wait_in_fuse(server_pid, [waiting])
            if waiting.answer is not None:
                fail("the mount point: %s answered while its daemon was stopped: %d" % (own, waiting.answer[0]))
            with open(shift, "w") as f:
                f.write("6\n")
            for a, want in (("/main.css", 200), ("/mp/k/pub.txt", 503), ("/MP/K/PUB.TXT", 503)):
                status, _ = asked(base, a)
                if status != want:
                    fail("the mount point asked as %s: %s past the bound: %d, not %d" % (own, a, status, want))
            os.kill(daemon.pid, signal.SIGCONT)
            waiting.done()
            with open(shift, "w") as f:
                f.write("0\n")
        status, data = asked(base, "/mp/k/pub.txt")
        if status != 200 or data != b"mount-public":
            fail("the mount point let go: /mp/k/pub.txt: %d" % status)
    finally:
        unmount(daemon, mount)


def late_mount_held(base, web, work, shift, server_pid):
    """A share mounted over a served folder while the host runs (its files
    asked before the mount), its daemon then stopped with sixteen visitors
    held in it: the folder is judged again once mounted, so /main.css, a
    page and a sign-in answer."""
    late, source = os.path.join(web, "late"), os.path.join(work, "late-source")
    for folder, text in ((late, b"late-local"), (source, b"late-mirror")):
        os.makedirs(os.path.join(folder, "k"))
        for name in ("pub.txt", "other.txt"):
            with open(os.path.join(folder, "k", name), "wb") as f:
                f.write(text)
    for a in ("/late/k/pub.txt", "/late/k/other.txt"):
        status, data = asked(base, a)
        if status != 200 or data != b"late-local":
            fail("the late mount: %s before the mount: %d" % (a, status))
    daemon = mirrored(source, late, "the late mount", "/late", ("-o", "nonempty"))
    if not daemon:
        return
    try:
        status, data = asked(base, "/late/k/pub.txt")
        if status != 200 or data != b"late-mirror":
            fail("the late mount: /late/k/pub.txt once mounted: %d %r" % (status, data))
        os.kill(daemon.pid, signal.SIGSTOP)
        waitings = [Waiting(base, "/late/k/pub.txt") for _ in range(16)]
        wait_in_fuse(server_pid, waitings)
        # Let go past the bound, one that finds the others still waiting may say so.
        while_waiting("the late mount", base, "/late/k/other.txt", shift,
                      lambda: os.kill(daemon.pid, signal.SIGCONT), waitings, None, (200, 503))
    finally:
        unmount(daemon, late)

# ---- The upload roads. The host refuses every call in the upload folder
# made inside an open transaction (LUMORA_TEST_EVERY_UPLOAD_CALL), whatever
# the folder's file system. Each road is posted with a real picture or
# file, stores it, and never meets the refusal.

IN_A_TRANSACTION = "a file call in the upload folder waited while its thread held a database transaction open"
ONE_PIXEL_GIF = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                 b"\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")


def posted(reader, address, fields, files):
    """(status, headers, body) of a multipart post of the fields and the
    files ((field, file name, content type, bytes)) on the reader's session."""
    boundary = "----LumoraUploadRoads7MA4YWxk"
    parts = []
    for name, value in fields:
        parts.append(("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n" % (boundary, name)).encode()
                     + value.encode("utf-8") + b"\r\n")
    for name, file_name, content_type, data in files:
        parts.append(("--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n"
                      "Content-Type: %s\r\n\r\n" % (boundary, name, file_name, content_type)).encode() + data + b"\r\n")
    body = b"".join(parts) + ("--%s--\r\n" % boundary).encode()
    return reader.request("POST", address, body, {"Content-Type": "multipart/form-data; boundary=" + boundary})


def refused(road, body):
    if IN_A_TRANSACTION.encode() in body:
        fail("%s made a file call inside its transaction" % road)
        return True
    return False


def stored_as(uploads, name, data, road):
    path = os.path.join(uploads, name)
    if not os.path.isfile(path):
        fail("%s: nothing stored as %s" % (road, name))
        return
    with open(path, "rb") as f:
        if f.read() != data:
            fail("%s: %s does not hold what was posted" % (road, name))


def picture_named(body, marker):
    text = body.decode("utf-8", "replace")
    at = text.find(marker)
    return text[at + len(marker):text.find('"', at + len(marker))] if at >= 0 else None


def mail_files(uploads):
    """The stored names of the mails' attachments: E-key-serial-token.ext."""
    return sorted(n for n in os.listdir(uploads) if n.startswith("E-"))


def portal_customer(base):
    """A portal customer registered and signed in on a session of its own."""
    customer = Reader(base, False, PASSWORD)
    posted(customer, "/HomeNewCustomerDO.asp",
           [("addoreditinfo", "add"), ("UserName", "kehu165"), ("TureName", "王五"), ("UserPassWord", "Pass_01"),
            ("PassWord", "Pass_01"), ("EmailAddress", "w@lumora.cn")], [])
    customer.get("/customerhome/systemfile/login.asp")
    customer.request("POST", "/customerhome/systemfile/login.asp",
                     urllib.parse.urlencode({"username": "kehu165", "password": "Pass_01", "action": "login"}),
                     {"Content-Type": "application/x-www-form-urlencoded"})
    return customer


def upload_roads(base, uploads):
    sa = Reader(base, True, PASSWORD)
    gif = [("file1", "a.gif", "image/gif", ONE_PIXEL_GIF)]
    for road, reader, address, marker in (
            ("the editor's picture as staff", sa, "/upfile.asp", 'ContentPicture.value += "*'),
            ("a user-table record's picture", sa, "/TWup.asp?zd=zd1", 'e.value = "file/'),
            ("the help desk's editor as a portal customer", portal_customer(base), "/HelpDesk/upfile.asp",
             'ContentPicture.value += "*')):
        _, _, body = posted(reader, address, [("Submit", "插入图片")], gif)
        if refused(road, body):
            continue
        name = picture_named(body, marker)
        if not name:
            fail("%s: no picture name in the answer: %s" % (road, body[:200]))
            continue
        stored_as(uploads, name, ONE_PIXEL_GIF, road)
    mail = [("EmailTo", "sa"), ("EmailSubject", "附件"), ("EmailContent", "<p>见附件</p>"), ("ImpDegree", "B"),
            ("EmailStatus", "1")]
    status, headers, body = posted(sa, "/MessageInforDo.asp", mail,
                                   [("Attach1", "r.doc", "application/msword", b"a mail's file")])
    refused("a mail with files", body)
    first = mail_files(uploads)
    if status != 302 or len(first) != 1:
        fail("a mail with files: %d %s, stored %s" % (status, headers.get("location", ""), first))
        return
    stored_as(uploads, first[0], b"a mail's file", "a mail with files")
    source = first[0].split("-")[1]
    status, headers, body = posted(sa, "/MessageInforDo.asp", mail + [
        ("ZQID", source), ("isToOther", "1"), ("NowAttach1", "1"), ("FileNowAttach1", first[0]),
        ("CFileDis1", "r.doc")], [])
    refused("a forward with its attachment", body)
    taken = [n for n in mail_files(uploads) if n not in first]
    if status != 302 or len(taken) != 1:
        fail("a forward with its attachment: %d %s, stored %s" % (status, headers.get("location", ""), taken))
    else:
        stored_as(uploads, taken[0], b"a mail's file", "a forward with its attachment")
    print("the upload roads stored their files", flush=True)


class Posting:
    """A multipart post made on a thread of its own, its answer kept once it
    comes."""

    def __init__(self, base, cookie, address, fields, files):
        self.answer = None
        self.thread = threading.Thread(target=self.run, args=(base, cookie, address, fields, files), daemon=True)
        self.thread.start()

    def run(self, base, cookie, address, fields, files):
        reader = Reader(base, False, PASSWORD)
        reader.cookie = cookie
        try:
            self.answer = posted(reader, address, fields, files)
        except OSError as e:
            self.answer = (0, {}, str(e).encode())

    def done(self):
        self.thread.join(GUARD)
        return self.answer


HELD_SAVES = 4


def held_in_the_mirror(pid):
    """The threads of the process that wait on the stopped mirror: in its
    calls, or in the kernel (state D) behind one on the same folder or name
    (a lookup, a create), which it lets through one at a time."""
    n = 0
    for t in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, t)) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open("/proc/%d/task/%s/wchan" % (pid, t)) as f:
                wchan = f.read()
        except OSError:
            continue
        n += state == "D" or "fuse" in wchan or wchan == "request_wait_answer"
    return n


def uploads_mirror(work, name, host, what, address, env):
    """An upload folder mirrored by FUSE (`work`/`name`-mirror) for a host of
    its own (`work`/`host`-data) whose calls' clock is the file
    `work`/`host`-shift, at 0: its source, mount, daemon, data folder, shift
    file and environment, or None where FUSE is not here."""
    source, mount = os.path.join(work, name + "-source"), os.path.join(work, name + "-mirror")
    daemon = mirrored(source, mount, what, address)
    if not daemon:
        return None
    data, shift = os.path.join(work, host + "-data"), os.path.join(work, host + "-shift")
    with open(shift, "w") as f:
        f.write("0\n")
    env = {k: v for k, v in env.items() if not k.startswith("LUMORA_TEST_HOLD_")}
    env.update(LUMORA_UPLOAD_DIR=mount, LUMORA_TEST_CLOCK_SHIFT_FILE=shift,
               LUMORA_REGISTRY_ROOT=os.path.join(data, "registry"))
    return source, mount, daemon, data, shift, env


def saves_held_by_fuse(bin_folder, web, static, work, env):
    """A host whose whole upload folder is a FUSE mirror, its daemon stopped
    while four saves with files wait in it (editor pictures, a user-table
    picture, a mail): sa's sign-in, /login.asp and /MenuMain.asp answer, and
    every save commits elsewhere meanwhile (on PostgreSQL with two database
    connections); past the bound a picture is refused in the dialog's words
    and a mail's attachment page is 503; let go, the held saves are stored."""
    mirror = uploads_mirror(work, "uploads", "mirror", "the mirrored upload folder", "the upload folder", env)
    if not mirror:
        return
    source, mount, daemon, data, shift, env = mirror
    drop_database = start_database("sm", os.path.join(data, "registry"))
    if drop_database:
        env["LUMORA_DB_CONNECTIONS"] = "2"
    host = Started([os.path.join(bin_folder, "lumora-server"), "--port", "0", "--web", web, "--static", static,
                    "--data", data], os.path.join(work, "mirror-host.log"), env, work)
    try:
        base = host.serving()
        if not base:
            fail("the host on the mirrored upload folder did not start: " + host.text())
            return
        sa = Reader(base, True, PASSWORD)
        mail = [("EmailTo", "sa"), ("EmailSubject", "附件"), ("EmailContent", "<p>见附件</p>"), ("ImpDegree", "B"),
                ("EmailStatus", "1")]
        posted(sa, "/MessageInforDo.asp", mail, [("Attach1", "r.doc", "application/msword", b"kept")])
        kept = mail_files(source)
        if len(kept) != 1:
            fail("the mirrored upload folder: the mail before the stop stored %s" % kept)
            return
        attachment = "/MessageAttach.asp?ZQID=%s&SerialNumber=1" % kept[0].split("-")[1]
        gif = [("file1", "a.gif", "image/gif", ONE_PIXEL_GIF)]
        # A session's pages run one after another: each save has its own.
        cookies = [Reader(base, True, PASSWORD).cookie for _ in range(HELD_SAVES)]
        os.kill(daemon.pid, signal.SIGSTOP)
        saves = [Posting(base, cookies[0], "/upfile.asp", [("Submit", "插入图片")], gif),
                 Posting(base, cookies[1], "/workplan/upfile.asp", [("Submit", "插入图片")], gif),
                 Posting(base, cookies[2], "/TWup.asp?zd=zd1", [], gif),
                 Posting(base, cookies[3], "/MessageInforDo.asp", mail,
                         [("Attach1", "h.doc", "application/msword", b"held")])]
        guard = time.monotonic() + GUARD
        while (held_in_the_mirror(host.process.pid) < HELD_SAVES and all(w.answer is None for w in saves)
               and time.monotonic() < guard):
            time.sleep(0.02)
        kind = "the mirrored upload folder, %d saves held" % HELD_SAVES
        for w in saves:
            if w.answer is not None:
                fail("%s: a save answered while its daemon was stopped: %d %s" % (kind, w.answer[0], w.answer[2][:300]))
        for what, address in (("a page", "/login.asp"), ("the local disk's style sheet", "/main.css")):
            status, _ = asked(base, address)
            if status not in (200, 302):
                fail("%s: %s (%s): %d" % (kind, what, address, status))
        try:
            other = Reader(base, True, PASSWORD)
            status, _ = other.get("/MenuMain.asp")
            if status != 200:
                fail("%s: /MenuMain.asp of a new sign-in: %d" % (kind, status))
        except SystemExit as e:
            fail("%s: the sign-in: %s" % (kind, e))
        with open(shift, "w") as f:
            f.write("6\n")
        _, _, body = posted(sa, "/upfile.asp", [("Submit", "插入图片")], gif)
        if "图片未能保存".encode() not in body:
            fail("%s: a picture past the bound: %s" % (kind, body[:200]))
        status, _ = asked(base, attachment, sa.cookie)
        if status != 503:
            fail("%s: the mail's attachment page past the bound: %d, not 503" % (kind, status))
        with open(shift, "w") as f:
            f.write("0\n")
        os.kill(daemon.pid, signal.SIGCONT)
        # Each held save finishes: stored, or (when its siblings' calls were
        # still waiting past the bound as it went on) refused in its words.
        told = 0
        for w in saves:
            answer = w.done()
            if answer is None or answer[0] not in (200, 302) or refused(kind, answer[2]):
                fail("%s: a held save once let go: %s" % (kind, answer and answer[0]))
                continue
            said = answer[2] + urllib.parse.unquote(answer[1].get("location", "")).encode()
            if "图片未能保存".encode() in said or "邮件发送失败".encode() in said:
                told += 1
            elif b"Error" in said:
                fail("%s: a held save once let go: %s" % (kind, said[:300]))
        stored = len([n for n in os.listdir(source) if n.endswith(".gif")]) + len(mail_files(source)) - 1
        if stored + told != HELD_SAVES:
            fail("%s: %d stored and %d refused once let go: %s" % (kind, stored, told, sorted(os.listdir(source))))
        # A refused save's temporary file goes once the folder answers.
        guard = time.monotonic() + GUARD
        while any(n.startswith(".upload-") for n in os.listdir(source)) and time.monotonic() < guard:
            time.sleep(0.05)
        if any(n.startswith(".upload-") for n in os.listdir(source)):
            fail("%s: a temporary file stayed: %s" % (kind, sorted(os.listdir(source))))
    finally:
        host.stop()
        unmount(daemon, mount)
        if drop_database:
            drop_database()


def external_send_held_by_fuse(bin_folder, web, static, work, env):
    """A host whose upload folder is a FUSE mirror, its daemon stopped while
    an attachment open of another session waits in it: past the bound sa's
    external send carrying an internal mail's attachment is refused at once
    in the send's words (no raw error, nothing stored), and the send's
    result box answers."""
    mirror = uploads_mirror(work, "send", "send", "the external send's mirrored upload folder",
                            "the upload folder of a send", env)
    if not mirror:
        return
    source, mount, daemon, data, shift, env = mirror
    env.update(LUMORA_MAIL_ALLOW_PRIVATE_HOSTS="1")
    kind = "an external send past the bound"
    # The account's mail server: a send that is tried reaches it (and is
    # cut at once), so that a refusal is told from a failed send.
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    tried = []

    def take():
        try:
            while True:
                c, _ = server.accept()
                tried.append(1)
                c.close()
        except OSError:
            pass

    threading.Thread(target=take, daemon=True).start()
    host = None
    try:
        host = Started([os.path.join(bin_folder, "lumora-server"), "--port", "0", "--web", web, "--static", static,
                        "--data", data], os.path.join(work, "send-host.log"), env, work)
        base = host.serving()
        if not base:
            fail("the host of the external send did not start: " + host.text())
            return
        sa, other = Reader(base, True, PASSWORD), Reader(base, True, PASSWORD)
        posted(sa, "/MessageInforDo.asp", [("EmailTo", "sa"), ("EmailSubject", "附件"), ("EmailContent", "<p>见附件</p>"),
                                           ("ImpDegree", "B"), ("EmailStatus", "1")],
               [("Attach1", "r.doc", "application/msword", b"carried")])
        kept = mail_files(source)
        if len(kept) != 1:
            fail("%s: the mail before the stop stored %s" % (kind, kept))
            return
        mail = kept[0].split("-")[1]
        account = urllib.parse.urlencode({"DisName": "外部", "POPIP": "127.0.0.1", "PopPort": "110", "SMTPIP": "127.0.0.1",
                                          "SMTPPort": str(server.getsockname()[1]), "EUsername": "", "EPassword": "", "IsBaoLiu": "0",
                                          "IsDefault": "1", "EmailAddress": "sa@lumora.test", "SenderName": "sa"})
        sa.request("POST", "/OA_EmailOptionDo.asp", account, {"Content-Type": "application/x-www-form-urlencoded"})
        _, accounts = sa.get("/ZQ_EmailOption.asp")
        send_id = accounts.decode("utf-8", "replace").partition("OAID=")[2].split('"')[0]
        before = sorted(os.path.relpath(os.path.join(d, n), source) for d, ds, ns in os.walk(source) for n in ds + ns)
        os.kill(daemon.pid, signal.SIGSTOP)
        # Another session's page waits in the stopped folder; its own pages
        # go on meanwhile.
        held = Waiting(base, "/MessageAttach.asp?ZQID=%s&SerialNumber=1" % mail, other.cookie)
        wait_in_fuse(host.process.pid, [held])
        with open(shift, "w") as f:
            f.write("6\n")
        send = Posting(base, sa.cookie, "/SA_EmailSendDo.asp",
                       [("ZQID", mail), ("EmailTo", "*a@x.test*"), ("emailcc", ""), ("emailbcc", ""),
                        ("EmailSubject", "转发"), ("SendID", send_id), ("EmailContent", "<p>见附件</p>"),
                        ("NowAttach1", "1"), ("FileNowAttach1", kept[0]), ("CFileDis1", "r.doc")], []).done()
        box = "MessageboxURL.asp?msg=邮件发送失败！&url=SA_EmailSend.asp"
        if send is None:
            fail("%s: the send did not answer while its folder does not" % kind)
        elif send[0] != 302 or urllib.parse.unquote(send[1].get("location", "")) != box or b"Error" in send[2]:
            fail("%s: %d %s %s" % (kind, send[0], urllib.parse.unquote(send[1].get("location", "")), send[2][:300]))
        elif tried:
            fail("%s: the mail was sent without the file it was to carry" % kind)
        else:
            print("the external send past the bound is refused in its words", flush=True)
            answer = Waiting(base, "/" + send[1]["location"], sa.cookie).done()
            if answer is None or answer[0] != 200 or "邮件发送失败".encode() not in answer[1]:
                fail("%s: its box: %s" % (kind, answer and answer[0]))
        with open(shift, "w") as f:
            f.write("0\n")
        os.kill(daemon.pid, signal.SIGCONT)
        held.done()
        after = sorted(os.path.relpath(os.path.join(d, n), source) for d, ds, ns in os.walk(source) for n in ds + ns)
        if after != before:
            fail("%s: the upload folder changed: %s, was %s" % (kind, after, before))
    finally:
        server.close()
        if host:
            host.stop()
        unmount(daemon, mount)


# ---- An answer held through a stall is judged anew once its call returns;
# the host's test settings only wait, and say so; the store's recorded
# places cost what changed, and a file server that does not answer costs
# one helper. ----


def held_asks_answered(base, web, work, shift, server_pid):
    """Asks held at once in a stopped mirror, each in a call of its own (in
    other letter cases, and one as spelled): past the bound what lies beside
    them is 503; its daemon going on, each held ask is answered from the
    file, none 503 for its siblings' calls that were still returning."""
    source, mount = os.path.join(work, "ja-source"), os.path.join(web, "ja")
    files = [("k%d/%s" % (i, name), b"ja-public-%d" % i) for i in range(4) for name in ("pub.txt", "other.txt")]
    daemon = mirrored(source, mount, "the held asks", "/ja", files=files)
    if not daemon:
        return
    kind = "the held asks"
    addresses = ["/JA/K0/PUB.TXT", "/Ja/k1/Pub.txt", "/ja/K2/pub.TXT", "/ja/k3/pub.txt"]
    try:
        # Their folders listed once: no ask waits for another's reading.
        for a in addresses:
            status, data = asked(base, a)
            if status != 200:
                fail("%s: %s before the stop: %d" % (kind, a, status))
        os.kill(daemon.pid, signal.SIGSTOP)
        waitings = [Waiting(base, a) for a in addresses]
        guard = time.monotonic() + GUARD
        while (held_in_the_mirror(server_pid) < len(waitings) and all(w.answer is None for w in waitings)
               and time.monotonic() < guard):
            time.sleep(0.02)
        if any(w.answer is not None for w in waitings):
            fail("%s: an ask answered while its daemon was stopped" % kind)
        with open(shift, "w") as f:
            f.write("6\n")
        got = guarded("%s: beside them past the bound" % kind, lambda: asked(base, "/ja/k0/other.txt"))
        if got and got[0] != 503:
            fail("%s: /ja/k0/other.txt past the bound: %d, not 503" % (kind, got[0]))
        os.kill(daemon.pid, signal.SIGCONT)
        for i, w in enumerate(waitings):
            answer = w.done()
            if answer is None or answer[0] != 200 or answer[1] != b"ja-public-%d" % i:
                fail("%s: %s once its daemon went on: %s" % (kind, addresses[i], answer and answer[0]))
    finally:
        with open(shift, "w") as f:
            f.write("0\n")
        unmount(daemon, mount)


def mount_taken_away(base, web, work, shift, server_pid):
    """A mirror taken away (umount -l) while an ask waits in its stopped
    daemon: past the bound, a file made in the plain folder left at its path
    answers 200; the held ask ends once the daemon goes on."""
    source, mount = os.path.join(work, "um-source"), os.path.join(web, "um")
    daemon = mirrored(source, mount, "the mount taken away", "/um", files=(("pub.txt", b"um-mirror"),))
    if not daemon:
        return
    kind = "the mount taken away"
    try:
        status, data = asked(base, "/um/pub.txt")
        if status != 200 or data != b"um-mirror":
            fail("%s: /um/pub.txt before the stop: %d" % (kind, status))
        os.kill(daemon.pid, signal.SIGSTOP)
        waiting = Waiting(base, "/um/pub.txt")
        wait_in_fuse(server_pid, [waiting])
        if waiting.answer is not None:
            fail("%s: answered while its daemon was stopped: %d" % (kind, waiting.answer[0]))
        if subprocess.run(["umount", "-l", mount], stderr=subprocess.DEVNULL).returncode != 0:
            subprocess.run(["fusermount", "-u", "-z", mount], stderr=subprocess.DEVNULL)
        if os.path.ismount(mount):
            fail("%s: still mounted" % kind)
            return
        with open(os.path.join(mount, "late.txt"), "wb") as f:
            f.write(b"left-public")
        with open(shift, "w") as f:
            f.write("6\n")
        for a in ("/um/late.txt", "/UM/LATE.TXT"):
            status, data = asked(base, a)
            if status != 200 or data != b"left-public":
                fail("%s: %s in the folder left, past the bound: %d" % (kind, a, status))
    finally:
        with open(shift, "w") as f:
            f.write("0\n")
        unmount(daemon, mount)
    if waiting.done() is None:
        fail("%s: the held ask did not end once its daemon went on" % kind)


def seams_left_set(bin_folder, web, static, work, env):
    """A host whose clock file is a FIFO and whose hold's pipe nobody opens
    (LUMORA_TEST_HOLD_WAIT_MS shortens the hold's bound): it serves, says in
    its first lines that the settings are set, and the hold gives up at its
    bound saying so; the clock file is no setting, said in one line."""
    kind = "test settings left set"
    data, clock, pipe = (os.path.join(work, n) for n in ("seams-data", "seams-clock", "seams-hold"))
    os.mkfifo(clock)
    os.mkfifo(pipe)
    held = os.path.join(web, "hw")
    os.makedirs(held)
    with open(os.path.join(held, "pub.txt"), "wb") as f:
        f.write(b"hw-public")
    env = {k: v for k, v in env.items() if not k.startswith("LUMORA_TEST_")}
    env.update(LUMORA_TEST_CLOCK_SHIFT_FILE=clock, LUMORA_TEST_HOLD_FOLDER=os.path.realpath(held),
               LUMORA_TEST_HOLD_PIPE=pipe, LUMORA_TEST_HOLD_WAIT_MS="300",
               LUMORA_REGISTRY_ROOT=os.path.join(data, "registry"))
    host = Started([os.path.join(bin_folder, "lumora-server"), "--port", "0", "--web", web, "--static", static,
                    "--data", data], os.path.join(work, "seams-host.log"), env, work)
    try:
        base = guarded("%s: the start" % kind, host.serving)
        if not base:
            fail("%s: the host did not serve: %s" % (kind, host.text()[-2000:]))
            return
        got = guarded("%s: an ask of the held folder" % kind, lambda: asked(base, "/hw/pub.txt"))
        if got and got != (200, b"hw-public"):
            fail("%s: /hw/pub.txt once the hold gave up: %d" % (kind, got[0]))
        text = host.text()
        serving = text.find("Lumora serving")
        for name in ("LUMORA_TEST_CLOCK_SHIFT_FILE", "LUMORA_TEST_HOLD_FOLDER", "LUMORA_TEST_HOLD_PIPE"):
            at = text.find("%s（只供测试使用）已设置" % name)
            if at < 0 or at > serving:
                fail("%s: %s not named before the host serves: %s" % (kind, name, text[:2000]))
        said = [line for line in text.splitlines() if ("指定的 %s " % clock) in line]
        if len(said) != 1 or "LUMORA_TEST_CLOCK_SHIFT_FILE" not in said[0] or "命名管道" not in said[0]:
            fail("%s: the clock's FIFO said in one line: %s" % (kind, said))
        said = [line for line in text.splitlines() if ("指定的 %s " % pipe) in line]
        if len(said) != 1 or "LUMORA_TEST_HOLD_PIPE" not in said[0] or "300 毫秒" not in said[0]:
            fail("%s: the hold given up said in one line: %s" % (kind, said))
    finally:
        host.stop()
        shutil.rmtree(held, ignore_errors=True)


PLACES = 9000  # recorded archives, as a schedule keeping dated backups leaves them


def record_archives(store, archives, at=1700000000):
    """The store's record of archives as the tool writes it: an entry an
    archive, with its partial file; replaced at once."""
    os.makedirs(store, exist_ok=True)
    record = os.path.join(store, "archives")
    with open(record + ".tmp", "w") as f:
        for a in archives:
            f.write("%d\t%s\t%s.tmp\n" % (at, a, a))
    os.replace(record + ".tmp", record)


def places_read(host):
    """(read, named) of the host's first word of a reading of the store's
    records once they changed."""
    m = host.wait_for(r"the store's records read: (\d+) of the (\d+) places they name")
    return (int(m.group(1)), int(m.group(2))) if m else None


def places_host(bin_folder, web, static, work, env, name):
    """The command, environment and store of a host of its own for the
    recorded places' rows."""
    data = os.path.join(work, name + "-data")
    store = os.path.join(data, "registry")
    env = {k: v for k, v in env.items() if not k.startswith("LUMORA_TEST_")}
    env.update(LUMORA_REGISTRY_ROOT=store)
    return [os.path.join(bin_folder, "lumora-server"), "--port", "0", "--web", web, "--static", static,
            "--data", data], env, store


def recorded_places(bin_folder, web, static, work, env):
    """9,000 recorded archives: a change of one record reads its places
    again, and only them (the host says how many it read), closing its
    archive."""
    kind = "9,000 recorded archives"
    folder = os.path.join(work, "a")
    os.makedirs(folder)
    archives = [os.path.join(folder, "q%04d" % i) for i in range(PLACES)]
    for a in archives:
        with open(a, "wb") as f:
            f.write(b"kept")
    command, env, store = places_host(bin_folder, web, static, work, env, "places")
    record_archives(store, archives)
    host = Started(command, os.path.join(work, "places-host.log"), env, work)
    link = os.path.join(web, "places-new.txt")
    try:
        base = guarded("%s: the start" % kind, host.serving)
        if not base:
            fail("%s: the host did not serve: %s" % (kind, host.text()[-2000:]))
            return
        new = os.path.join(folder, "qnew")
        with open(new, "wb") as f:
            f.write(b"new-archive")
        os.symlink(new, link)
        status, _ = asked(base, "/places-new.txt")
        if status != 200:
            fail("%s: the new archive before it is recorded: %d" % (kind, status))
        record_archives(store, archives + [new])
        got = guarded("%s: the change's reading" % kind, lambda: places_read(host))
        if not got or got[0] != 2 or got[1] < 2 * PLACES + 2:
            fail("%s: a change of one record read %s places, not its own 2" % (kind, got and got[:2]))
        status, _ = asked(base, "/places-new.txt")
        if status != 404:
            fail("%s: the new archive once recorded: %d" % (kind, status))
    finally:
        host.stop()
        if os.path.lexists(link):
            os.remove(link)


def places_on_a_stopped_mirror(bin_folder, web, static, work, env):
    """9,000 recorded archives on a mirror stopped when a host starts: it
    serves, its threads bounded, while the one helper that waits there
    holds up nothing else."""
    source, nas = os.path.join(work, "m-source"), os.path.join(work, "m")
    daemon = mirrored(source, nas, "the stopped NAS at the start", nas)
    if not daemon:
        return
    kind = "9,000 recorded archives on a stopped mirror at the start"
    for i in range(PLACES):
        with open(os.path.join(source, "q%04d" % i), "wb") as f:
            f.write(b"kept")
    command, env, store = places_host(bin_folder, web, static, work, env, "places-held")
    record_archives(store, [os.path.join(nas, "q%04d" % i) for i in range(PLACES)])
    host = None
    try:
        os.kill(daemon.pid, signal.SIGSTOP)
        host = Started(command, os.path.join(work, "places-held-host.log"), env, work)
        base = guarded("%s: the start" % kind, host.serving)
        if not base:
            fail("%s: the host did not serve" % kind)
            return
        answers_meanwhile(kind, base)
        threads = len(os.listdir("/proc/%d/task" % host.process.pid))
        if threads > 2 * (os.cpu_count() or 1) + 200:
            fail("%s: %d threads" % (kind, threads))
    finally:
        os.kill(daemon.pid, signal.SIGCONT)
        if host:
            host.stop()
        unmount(daemon, nas)


# ---- a start whose upload folder's file server does not answer, and a stop
# with a call held in one ----


def start_database(tag, store):
    """On PostgreSQL a database of its own, written into the new store
    `store` as its connection text: the drop to call once done, which
    names it (None on SQLite)."""
    if os.environ.get("LUMORA_TEST_DB") != "postgresql":
        return None
    pg = dict(p.split("=", 1) for p in os.environ["LUMORA_TEST_PG"].split())
    database = "lumora_%s_%d" % (tag, os.getpid())
    subprocess.run(["psql", "-q", os.environ["LUMORA_TEST_PG"] + " dbname=postgres", "-c",
                    'CREATE DATABASE "%s" TEMPLATE template0' % database], check=True)
    os.makedirs(store)
    with open(os.path.join(store, "registry"), "w") as f:
        f.write(KEY.replace("\\", "\\\\") + "ConnectString\tdriver={postgresql};server=%s:%s;database=%s;uid=%s;pwd=\n"
                % (pg["host"], pg["port"], database, pg["user"]))

    def drop():
        subprocess.run(["psql", "-q", os.environ["LUMORA_TEST_PG"] + " dbname=postgres", "-c",
                        'DROP DATABASE IF EXISTS "%s" WITH (FORCE)' % database])
    drop.database = database
    return drop


def held_picture_mirror(work, name, what):
    """An upload folder `work`/`name` mirrored by FUSE, holding sa's picture
    /file/sa/held.gif: its source, its mount and its daemon (None where FUSE
    is not here)."""
    source, mount = os.path.join(work, name + "-source"), os.path.join(work, name)
    return source, mount, mirrored(source, mount, what, mount, files=(("sa/held.gif", PICTURE),))


def host_on(bin_folder, web, static, work, name, env, uploads):
    """A host of an installation of its own (`work`/`name`) whose upload
    folder is `uploads`: (the started host, its store, the drop of its
    database)."""
    data = os.path.join(work, name)
    store = os.path.join(data, "registry")
    drop = start_database(name.replace("-", "_"), store)
    env = dict(env, LUMORA_UPLOAD_DIR=uploads, LUMORA_REGISTRY_ROOT=store)
    host = Started([os.path.join(bin_folder, "lumora-server"), "--port", "0", "--web", web, "--static", static,
                    "--data", data], data + ".log", env, work)
    return host, store, drop


def listed_upload(store, pid):
    """(identity, path) of the upload folder the hosts list names for the
    process, or None when it is not listed."""
    try:
        with open(os.path.join(store, "hosts"), encoding="utf-8") as f:
            for line in f.read().splitlines():
                fields = line.split(" ", 6)
                if fields[0] == str(pid) and len(fields) == 7:
                    return fields[5], fields[6]
    except OSError:
        pass
    return None


def until(what, done):
    """Until done() holds: a hang guard only (GUARD)."""
    guard = time.monotonic() + GUARD
    while not done():
        if time.monotonic() > guard:
            fail("%s: not within the hang guard" % what)
            return False
        time.sleep(0.05)
    return True


def start_held(host, kind, mount, daemon, cookie_of):
    """The host started while its upload folder's daemon is stopped: pages,
    a sign-in and the local disk answer; the folder is closed (/file/ 503, a
    picture's save refused in its words), named by its path in the hosts
    list and said once in the log; let go, its file answers. The host's
    base, or None when it never served."""
    base = guarded("%s: the start" % kind, host.serving)
    if not base:
        return None
    answers_meanwhile(kind, base)
    sa = Reader(base, True, PASSWORD)
    cookie_of.append(sa.cookie)
    status, _ = asked(base, "/file/sa/held.gif", sa.cookie)
    if status != 503:
        fail("%s: /file/ while the folder is not judged: %d, not 503" % (kind, status))
    _, _, body = posted(sa, "/upfile.asp", [("Submit", "插入图片")], [("file1", "a.gif", "image/gif", ONE_PIXEL_GIF)])
    if "图片未能保存".encode() not in body:
        fail("%s: a picture saved while the folder is not judged: %s" % (kind, body[:200]))
    line = "the upload folder %s does not answer" % mount
    if not guarded("%s: the log's line" % kind, lambda: host.wait_for(re.escape(line))):
        fail("%s: the log does not say the folder does not answer: %s" % (kind, host.text()))
    return base


def restarted_while_held(host, kind, base, daemon):
    """A restart (SIGHUP) while the folder's daemon is stopped is made
    without waiting on it."""
    after = len(host.text())
    os.kill(daemon.pid, signal.SIGSTOP)
    os.kill(host.process.pid, signal.SIGHUP)
    if not guarded("%s: the restart" % kind, lambda: host.wait_for(r"^Lumora restarted", after)):
        fail("%s: the restart waited on the folder: %s" % (kind, host.text()[after:]))
    answers_meanwhile(kind + ", restarted", base)
    os.kill(daemon.pid, signal.SIGCONT)


def stopped_while_held(host, kind, base, store, daemon, cookie):
    """SIGTERM while an answer waits on the stopped daemon: the process ends,
    its port is free and the hosts list is without it."""
    os.kill(daemon.pid, signal.SIGSTOP)
    waiting = Waiting(base, "/file/sa/held.gif", cookie)
    wait_in_fuse(host.process.pid, [waiting])
    if waiting.answer is not None:
        fail("%s: the file answered while its daemon was stopped: %d" % (kind, waiting.answer[0]))
    pid = host.process.pid
    host.process.terminate()
    try:
        host.process.wait(GUARD)
    except subprocess.TimeoutExpired:
        fail("%s: SIGTERM did not end the host while a call waits" % kind)
        os.kill(daemon.pid, signal.SIGCONT)
        return
    port = urllib.parse.urlsplit(base).port
    s = socket.socket()
    try:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", port))
        s.listen()
    except OSError as e:
        fail("%s: its port once it ended: %s" % (kind, e))
    finally:
        s.close()
    if listed_upload(store, pid):
        fail("%s: the hosts list still names the host once it ended" % kind)
    os.kill(daemon.pid, signal.SIGCONT)


def starts_held(bin_folder, web, static, work, env):
    """A host started with its upload folder on a stopped FUSE mirror serves
    at once and judges the folder once it answers; a restart and a stop do
    not wait on it; a folder that answers and is another installation's
    stops the start, nothing in it touched."""
    env = {k: v for k, v in env.items() if not k.startswith("LUMORA_TEST_")}
    source, mount, daemon = held_picture_mirror(work, "held-start", "the upload folder stopped at the start")
    if not daemon:
        return
    drops = []
    kind = "an upload folder stopped at the start"
    try:
        os.kill(daemon.pid, signal.SIGSTOP)
        host, store, drop = host_on(bin_folder, web, static, work, "held-start-data", env, mount)
        drops.append(drop)
        try:
            cookie = []
            base = start_held(host, kind, mount, daemon, cookie)
            if base:
                if listed_upload(store, host.process.pid) != ("0:0", mount):
                    fail("%s: the hosts list before its judgement: %s" % (kind, listed_upload(store, host.process.pid)))
                os.kill(daemon.pid, signal.SIGCONT)
                until(kind + ": its file once let go",
                      lambda: asked(base, "/file/sa/held.gif", cookie[0]) == (200, PICTURE))
                said = host.text()
                if said.count("the upload folder %s does not answer" % mount) != 1 or \
                        "the upload folder %s answers again" % mount not in said:
                    fail("%s: the log's lines on the folder: %s" % (kind, said))
                if (listed_upload(store, host.process.pid) or ("0:0",))[0] == "0:0":
                    fail("%s: the hosts list once judged: %s" % (kind, listed_upload(store, host.process.pid)))
                restarted_while_held(host, kind, base, daemon)
                until(kind + ": its file once the restart judged it",
                      lambda: asked(base, "/file/sa/held.gif", cookie[0]) == (200, PICTURE))
                stopped_while_held(host, kind, base, store, daemon, cookie[0])
        finally:
            os.kill(daemon.pid, signal.SIGCONT)
            host.stop()
        # The folder is that installation's now: another one started while
        # it is held ends once it answers.
        kind = "another installation's upload folder"
        before = tree_of(source)
        if not any(n == ".lumora-owner" for n, *_ in before):
            fail("%s: its host recorded nothing: %s" % (kind, before))
        os.kill(daemon.pid, signal.SIGSTOP)
        ours, _, drop = host_on(bin_folder, web, static, work, "ours-data", env, mount)
        drops.append(drop)
        try:
            base = guarded(kind + ": the start", ours.serving)
            if base:
                answers_meanwhile(kind, base)
                status, _ = asked(base, "/file/sa/held.gif", Reader(base, True, PASSWORD).cookie)
                if status != 503:
                    fail("%s: /file/ while the folder is not judged: %d, not 503" % (kind, status))
            os.kill(daemon.pid, signal.SIGCONT)
            try:
                status = ours.process.wait(GUARD)
            except subprocess.TimeoutExpired:
                status = None
            if status != 1 or "属于另一个安装" not in ours.text():
                fail("%s: the start ended with %s: %s" % (kind, status, ours.text()))
        finally:
            os.kill(daemon.pid, signal.SIGCONT)
            ours.stop()
        if tree_of(source) != before:
            fail("%s: the refused start changed the folder: %s, not %s" % (kind, tree_of(source), before))
    finally:
        unmount(daemon, mount)
        for drop in drops:
            if drop:
                drop()


def restart_tool_held(bin_folder, web, static, work, env):
    """DbLinkSetup --restart yes while the hosts' upload folder is on a
    stopped FUSE mirror: it ends within its bound, saying so in one line
    naming the folder, and the host restarts; once let go, the file
    answers."""
    env = {k: v for k, v in env.items() if not k.startswith("LUMORA_TEST_")}
    source, mount, daemon = held_picture_mirror(work, "held-tool", "the set-up tool on a stopped upload folder")
    if not daemon:
        return
    kind = "DbLinkSetup on a stopped upload folder"
    host, store, drop = host_on(bin_folder, web, static, work, "held-tool-data", env, mount)
    try:
        base = guarded(kind + ": the start", host.serving)
        if not base:
            return
        cookie = Reader(base, True, PASSWORD).cookie
        until(kind + ": the folder judged", lambda: asked(base, "/file/sa/held.gif", cookie) == (200, PICTURE))
        after = len(host.text())
        os.kill(daemon.pid, signal.SIGSTOP)
        tool = subprocess.Popen([os.path.join(bin_folder, "DbLinkSetup"), "--restart", "yes"],
                                env=dict(env, LUMORA_REGISTRY_ROOT=store), cwd=work, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            out, err = tool.communicate(timeout=GUARD)
        except subprocess.TimeoutExpired:
            fail("%s: it waited on the folder" % kind)
            os.kill(daemon.pid, signal.SIGCONT)
            tool.kill()
            tool.communicate()
            return
        said = err.decode("utf-8", "replace")
        line = "上传文件夹 %s 在 5 秒内没有回应" % mount
        if tool.returncode != 0 or sum(line in l for l in said.splitlines()) != 1:
            fail("%s: it ended with %d: %s %s" % (kind, tool.returncode, out.decode("utf-8", "replace"), said))
        if not guarded(kind + ": the restart", lambda: host.wait_for(r"^Lumora restarted", after)):
            fail("%s: the host did not restart: %s" % (kind, host.text()[after:]))
        answers_meanwhile(kind, base)
        os.kill(daemon.pid, signal.SIGCONT)
        until(kind + ": its file once let go", lambda: asked(base, "/file/sa/held.gif", cookie) == (200, PICTURE))
    finally:
        os.kill(daemon.pid, signal.SIGCONT)
        host.stop()
        unmount(daemon, mount)
        if drop:
            drop()


def tree_of(folder):
    """[(path, mode, size, time, bytes)] of everything below the folder."""
    out = []
    for top, dirs, names in os.walk(folder):
        for n in sorted(dirs + names):
            p = os.path.join(top, n)
            st = os.lstat(p)
            data = b""
            if os.path.isfile(p) and not os.path.islink(p):
                with open(p, "rb") as f:
                    data = f.read()
            out.append((os.path.relpath(p, folder), st.st_mode, st.st_size, st.st_mtime_ns, data))
    return sorted(out)


HELD_OPENS = 2  # attachment opens held, and as many forwards


def signed_in_as(base, account, password):
    """The cookie of a new session signed in as `account`; None when the
    sign-in did not end on the main page."""
    try:
        reader = Reader(base, False, password)
        reader.get("/login.asp")
        status, headers, _ = reader.request("POST", "/loginverify.asp",
                                            urllib.parse.urlencode({"UserName": account, "password": password}),
                                            {"Content-Type": "application/x-www-form-urlencoded"})
    except OSError:
        return None
    return reader.cookie if status == 302 and "main.asp" in headers.get("location", "") else None


def account_like_sa(data, database, account):
    """An account of the host's database that signs in with sa's password."""
    statement = ("INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty, DepartMentID)"
                 " SELECT '%s', UserPassWord, '1', '%s', '', DepartMentID FROM ZQ_UserInfor WHERE UserName = 'sa'"
                 % (account, account))
    if database:
        subprocess.run(["psql", "-q", os.environ["LUMORA_TEST_PG"] + " dbname=" + database, "-c",
                        "SET search_path = lumora; " + statement], check=True)
        return
    import sqlite3
    db = sqlite3.connect(os.path.join(data, "LumoraOA.db"), timeout=GUARD)
    db.create_collation("OA", lambda a, b: (a.lower().rstrip() > b.lower().rstrip()) -
                        (a.lower().rstrip() < b.lower().rstrip()))
    with db:
        db.execute(statement)
    db.close()


def opens_and_forwards_held_by_fuse(bin_folder, web, static, work, env):
    """A host with two database connections whose upload folder is a FUSE
    mirror, its daemon stopped while two attachment opens and two forwards
    of a mail with its attachment wait in it, each in a session of its own:
    meanwhile the first session's menu and inbox, /login.asp and lina's
    sign-in answer; at the bound the opens are 503 in words that the file
    cannot be read now and the forwards are refused in their words."""
    source, mount = os.path.join(work, "opens-source"), os.path.join(work, "opens-mirror")
    daemon = mirrored(source, mount, "the upload folder of the opens and forwards", "the upload folder")
    if not daemon:
        return
    data = os.path.join(work, "opens-data")
    env = {k: v for k, v in env.items() if not k.startswith("LUMORA_TEST_HOLD_") and k != "LUMORA_TEST_CLOCK_SHIFT_FILE"}
    env.update(LUMORA_UPLOAD_DIR=mount, LUMORA_REGISTRY_ROOT=os.path.join(data, "registry"), LUMORA_DB_CONNECTIONS="2")
    drop_database = start_database("of", os.path.join(data, "registry"))
    host = Started([os.path.join(bin_folder, "lumora-server"), "--port", "0", "--web", web, "--static", static,
                    "--data", data], os.path.join(work, "opens-host.log"), env, work)
    kind = "%d attachment opens and %d forwards held" % (HELD_OPENS, HELD_OPENS)
    try:
        base = host.serving()
        if not base:
            fail("the host of the held opens and forwards did not start: " + host.text())
            return
        account_like_sa(data, drop_database and drop_database.database, "lina")
        sa = Reader(base, True, PASSWORD)
        mail = [("EmailTo", "sa"), ("EmailSubject", "附件"), ("EmailContent", "<p>见附件</p>"), ("ImpDegree", "B"),
                ("EmailStatus", "1")]
        posted(sa, "/MessageInforDo.asp", mail, [("Attach1", "r.doc", "application/msword", b"kept")])
        kept = mail_files(source)
        if len(kept) != 1:
            fail("%s: the mail before the stop stored %s" % (kind, kept))
            return
        key = kept[0].split("-")[1]
        attachment = "/MessageAttach.asp?ZQID=%s&SerialNumber=1" % key
        forward = mail + [("ZQID", key), ("isToOther", "1"), ("NowAttach1", "1"), ("FileNowAttach1", kept[0]),
                          ("CFileDis1", "r.doc")]
        # A session's pages run one after another: each held page has its own.
        cookies = [Reader(base, True, PASSWORD).cookie for _ in range(2 * HELD_OPENS)]
        os.kill(daemon.pid, signal.SIGSTOP)
        opens = [Waiting(base, attachment, cookies[i]) for i in range(HELD_OPENS)]
        forwards = [Posting(base, cookies[HELD_OPENS + i], "/MessageInforDo.asp", forward, [])
                    for i in range(HELD_OPENS)]
        held = opens + forwards
        guard = time.monotonic() + GUARD
        while (held_in_the_mirror(host.process.pid) < len(held) and all(w.answer is None for w in held)
               and time.monotonic() < guard):
            time.sleep(0.02)
        for w in held:
            if w.answer is not None:
                fail("%s: a page answered before its call could wait: %d" % (kind, w.answer[0]))
        # The first open's session: its next pages queue behind it in its lane.
        first = cookies[0]
        for what, address in (("its menu", "/MenuMain.asp"), ("its inbox", "/MessageList.asp")):
            got = guarded("%s: the first session's %s" % (kind, what), lambda a=address: asked(base, a, first))
            if got and got[0] != 200:
                fail("%s: the first session's %s (%s): %d" % (kind, what, address, got[0]))
        got = guarded("%s: /login.asp" % kind, lambda: asked(base, "/login.asp"))
        if got and got[0] not in (200, 302):
            fail("%s: /login.asp: %d" % (kind, got[0]))
        if guarded("%s: lina's sign-in" % kind, lambda: signed_in_as(base, "lina", PASSWORD) or "refused") == "refused":
            fail("%s: lina's sign-in did not succeed" % kind)
        for w in opens:
            answer = w.done()
            if answer is None or answer[0] != 503 or "暂时无法读取".encode() not in answer[1]:
                fail("%s: an open past the bound: %s" % (kind, answer and (answer[0], answer[1][:200])))
        for w in forwards:
            w.thread.join(GUARD)
            answer = w.answer
            said = answer and urllib.parse.unquote(answer[1].get("location", ""))
            if answer is None or answer[0] != 302 or "邮件发送失败" not in said:
                fail("%s: a forward past the bound: %s" % (kind, answer and (answer[0], said, answer[2][:200])))
        os.kill(daemon.pid, signal.SIGCONT)
        if len(mail_files(source)) != 1:
            fail("%s: a refused forward stored its mail's file: %s" % (kind, mail_files(source)))
        print("%s: the sessions, the sign-ins and the pages answered" % kind, flush=True)
    finally:
        os.kill(daemon.pid, signal.SIGCONT)
        host.stop()
        unmount(daemon, mount)
        if drop_database:
            drop_database()



def own_host(bin_folder, web_src, static_src):
    work = tempfile.mkdtemp(prefix="static-answers-")
    try:
        top = os.path.join(work, "x")
        web, static, data = os.path.join(top, "web"), os.path.join(top, "build", "static"), os.path.join(top, "data")
        shutil.copytree(web_src, web)
        shutil.copytree(static_src, static, symlinks=True)
        env = {k: v for k, v in os.environ.items() if not k.startswith("LUMORA_")}
        env.update(LUMORA_SA_PASSWORD=PASSWORD, LUMORA_SAMPLE_PASSWORD=PASSWORD,
                   LUMORA_REGISTRY_ROOT=os.path.join(data, "registry"))
        # The seam's folders and pipes, and the clock the host's bound is read by.
        target = os.path.join(work, "linked")
        for name, text in (("held/k/pub.txt", b"held-public"), ("held/k/other.txt", b"held-other")):
            os.makedirs(os.path.dirname(os.path.join(web, name)), exist_ok=True)
            with open(os.path.join(web, name), "wb") as f:
                f.write(text)
        for name, text in (("pub.txt", b"linked-public"), ("other.txt", b"linked-other"), ("report.txt", b"linked-report")):
            os.makedirs(target, exist_ok=True)
            with open(os.path.join(target, name), "wb") as f:
                f.write(text)
        os.symlink(target, os.path.join(web, "hl"))
        os.symlink(os.path.join(target, "report.txt"), os.path.join(web, "hf.txt"))
        os.makedirs(os.path.join(data, "file", "hk"))
        pipes = [os.path.join(work, "hold%d.pipe" % i) for i in range(len(SEAM_HOLDS))]
        for pipe in pipes:
            os.mkfifo(pipe)
        shift = os.path.join(work, "clock-shift")
        with open(shift, "w") as f:
            f.write("0\n")
        tops = {"web": os.path.realpath(web), "data": os.path.realpath(data)}
        env.update(LUMORA_TEST_HOLD_FOLDER=":".join(os.path.join(tops[top], below) for top, below in SEAM_HOLDS),
                   LUMORA_TEST_HOLD_PIPE=":".join(pipes), LUMORA_TEST_CLOCK_SHIFT_FILE=shift)
        env.update(LUMORA_TEST_EVERY_UPLOAD_CALL="1")
        store = os.path.join(data, "registry")
        drop_database = start_database("sa", store)
        host = Started([os.path.join(bin_folder, "lumora-server"), "--port", "0", "--web", web, "--static", static,
                        "--data", data], os.path.join(work, "host.log"), env, top)
        try:
            base = host.serving()
            if not base:
                raise SystemExit("the host did not start: " + host.text())
            os.makedirs(os.path.join(data, "file", "lina"), exist_ok=True)
            with open(os.path.join(data, "file", "lina", "secret.doc"), "wb") as f:
                f.write(b"an upload no record lists")
            r = subprocess.run([os.path.join(bin_folder, "QuellinBackUp"), "--backup",
                                os.path.join(top, "Quellin系统备份.tar.zst")], cwd=top, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
            if r.returncode != 0:
                raise SystemExit("the backup failed: " + r.stdout.decode("utf-8", "replace"))
            table(store, web, static, base, work, host.text)
            held_by_the_seam(base, pipes, shift)
            held_by_fuse(base, web, work, shift, host.process.pid)
            uploads_held_by_fuse(base, os.path.join(data, "file"), work, shift, host.process.pid)
            pictures_held_by_fuse(base, os.path.join(data, "file"), work, shift, host.process.pid)
            mount_point_held(base, web, work, shift, host.process.pid)
            late_mount_held(base, web, work, shift, host.process.pid)
            held_asks_answered(base, web, work, shift, host.process.pid)
            mount_taken_away(base, web, work, shift, host.process.pid)
            upload_roads(base, os.path.join(data, "file"))
            saves_held_by_fuse(bin_folder, web, static, work, env)
            external_send_held_by_fuse(bin_folder, web, static, work, env)
            seams_left_set(bin_folder, web, static, work, env)
            recorded_places(bin_folder, web, static, work, env)
            places_on_a_stopped_mirror(bin_folder, web, static, work, env)
            starts_held(bin_folder, web, static, work, env)
            opens_and_forwards_held_by_fuse(bin_folder, web, static, work, env)
            restart_tool_held(bin_folder, web, static, work, env)
            # Last: it ends with a host of its own.
            host = archive_held(bin_folder, top, web, work, env, store, host)
        finally:
            host.stop()
            if drop_database:
                drop_database()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1] == "--site":
        store, web, static, base = sys.argv[2:6]
        table(store, web, static, base, tempfile.mkdtemp(prefix="static-answers-"))
    else:
        own_host(*(os.path.abspath(a) for a in sys.argv[1:4]))
    if failures:
        print("%d failed" % len(failures))
        sys.exit(1)
    print("static answers: ok")
