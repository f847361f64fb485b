#!/usr/bin/env python3
"""The hosts' account of a test run, and where it reaches what it runs.

A test run as root acts as an unprivileged account where the tools and the
hosts run as their installation's account. The run makes one of its own
(setup) and removes it at its end (cleanup); the tests take it by its
number, so that no change of an account's name by another program, or by
another run, turns a test's uid into one without a name.

That account runs the build's programs, handed the source tree's files:
the web folder, the schema, run.sh, scripts/. Where it cannot reach them in
the checkout (a clone in a folder only root may enter), setup places them
in a folder of their own under the temporary folder, 0755 and root's, in
the checkout's layout (build/bin, build/lib, web, schema, run.sh,
scripts): hard links where the file system is the same, else copies. The
programs find their libraries by a path relative to themselves. Nothing of
the checkout changes.

The setting, the file LUMORA_TEST_HOSTS_ACCOUNT names, holds "key value"
lines: uid, gid and name (the account), source and build (where it
reaches the source tree and the build: that folder, or the checkout's
own), checkout-source and checkout-build (the paths they stand for), and
run (the test run's process, ctest, that setup and cleanup belong to).
Outside root the account is the run's own, the checkout's paths its own.

  hosts_account.py setup SETTING SOURCE BUILD
  hosts_account.py cleanup SETTING
  hosts_account.py tell SOURCE BUILD   one line when a run places them elsewhere

As a module: get() is the run's account, reached(path) a checkout's path as
the account reaches it.
"""
import errno
import os
import pwd
import secrets
import shutil
import stat
import subprocess
import sys
import tempfile
from collections import namedtuple

SETTING = "LUMORA_TEST_HOSTS_ACCOUNT"
PREFIX = "lumora-run-"  # the accounts a run makes
FOLDER_PREFIX = "lumora-hosts-account."  # the folders it places them in
NOT_PLACED = "_tests"  # the test programs: run by root alone

Account = namedtuple("Account", "uid gid name own source build checkout_source checkout_build")


class Refused(Exception):
    pass


def read(path):
    """The setting's lines as a dict; None when there is no file."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return None
    return dict(line.split(" ", 1) for line in lines if " " in line)


def get():
    """The run's account, from the setting; for a test not run as root, its
    own account and the checkout. Refused, saying why, for a test run as
    root outside the fixture."""
    path = os.environ.get(SETTING)
    values = read(path) if path else None
    if values is None:
        if os.geteuid() != 0:
            pw = pwd.getpwuid(os.geteuid())
            return Account(os.geteuid(), os.getegid(), pw.pw_name, False, None, None, None, None)
        raise Refused(f"run as root, this test acts as the hosts' account the run makes: run it through ctest "
                      f"(the fixture hosts_account), or name its setting in {SETTING}")
    uid, gid = int(values["uid"]), int(values["gid"])
    try:
        name = pwd.getpwuid(uid).pw_name
    except KeyError:
        raise Refused(f"the run's account {uid} ({values.get('name')}) is gone")
    return Account(uid, gid, name, uid != os.geteuid(), values["source"], values["build"],
                   values["checkout-source"], values["checkout-build"])


def reached(path, account=None):
    """PATH, a path of the checkout, where the run's account reaches it."""
    a = account or get()
    path = os.path.abspath(path)
    if a.source is None:
        return path
    real = os.path.realpath(path)  # as setup wrote the checkout's
    # The build first: it may lie inside the source tree.
    for frm, to in ((a.checkout_build, a.build), (a.checkout_source, a.source)):
        if real == frm or real.startswith(frm + os.sep):
            return to + real[len(frm):]
    return path


def environment(account=None):
    """What the tests set for the programs the account runs: the schema,
    where it reaches it, once it is placed elsewhere."""
    a = account or get()
    if a.source is None or a.source == a.checkout_source:
        return {}
    return {"LUMORA_SCHEMA_DIR": os.path.join(a.source, "schema")}


# What the account runs, below the checkout: the build's programs and
# libraries, and the source tree's files the tests hand them.
def placed(source, build):
    """(path below the checkout, its place below the folder), each file."""
    out = []
    for top, into in ((os.path.join(build, "bin"), "build/bin"), (os.path.join(build, "lib"), "build/lib")):
        for name in sorted(os.listdir(top)):
            if not name.endswith(NOT_PLACED):
                out.append((os.path.join(top, name), os.path.join(into, name)))
    for tree in ("web", "schema", "scripts"):
        for top, dirs, files in os.walk(os.path.join(source, tree)):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(top, name)
                out.append((path, os.path.relpath(path, source)))
    out.append((os.path.join(source, "run.sh"), "run.sh"))
    return out


# Run as the account (by /bin/sh: the account may reach no Python of
# root's), on "NEED:PATH" words: the first path it cannot read (r), enter
# (d) or run (x); a program (p) also run by the loader alone, which lists
# what it loads, found or not.
CHECK = r"""
for word do
  need=${word%%:*} path=${word#*:}
  case $need in
    r) [ -r "$path" ] ;;
    d) [ -d "$path" ] && [ -r "$path" ] && [ -x "$path" ] ;;
    x|p) [ -r "$path" ] && [ -x "$path" ] ;;
  esac || { echo "$path"; exit 1; }
  if [ "$need" = p ] && [ "$(head -c 4 "$path" | tail -c 3)" = ELF ]; then
    loads=$(LD_TRACE_LOADED_OBJECTS=1 "$path" 2>&1) || { echo "$path ($loads)"; exit 1; }
    case $loads in *"not found"*) echo "$path (its libraries: $loads)"; exit 1 ;; esac
  fi
done
"""


def unreachable(uid, gid, words):
    """The first of the "NEED:PATH" WORDS the account cannot reach; None."""
    done = subprocess.run(["/bin/sh", "-c", CHECK, "sh", *words], user=uid, group=gid, extra_groups=[],
                          capture_output=True, text=True, cwd="/", env={"PATH": "/usr/bin:/bin"})
    return None if done.returncode == 0 else (done.stdout.strip() or done.stderr.strip())


def unreached(uid, gid, files, folder=None):
    """The first of FILES the account cannot reach, at the checkout's paths
    or, with FOLDER, at their places there; None."""
    words = []
    for path, where in files:
        at = os.path.join(folder, where) if folder else path
        if os.path.islink(path):  # the link's folder: what it names is judged on its own
            words.append("d:" + os.path.dirname(at))
            continue
        runs = os.stat(path).st_mode & stat.S_IXUSR
        words.append(("p" if where.startswith("build/bin/") else "x" if runs else "r") + ":" + at)
    return unreachable(uid, gid, words)


def closed_folder(uid, gid, path):
    """The first folder on the way to PATH, itself included, the account
    cannot enter; None."""
    folder = "/"
    for part in [""] + os.path.abspath(path).split(os.sep)[1:]:
        folder = os.path.join(folder, part)
        if unreachable(uid, gid, ["d:" + folder]):
            return folder
    return None


def place(files, folder):
    """FILES at their places below FOLDER, every account able to read them."""
    for path, where in files:
        target = os.path.join(folder, where)
        missing, up = [], os.path.dirname(target)
        while not os.path.isdir(up):
            missing.append(up)
            up = os.path.dirname(up)
        for made in reversed(missing):
            os.mkdir(made)
            os.chmod(made, 0o755)
        st = os.lstat(path)
        if stat.S_ISLNK(st.st_mode):
            os.symlink(os.readlink(path), target)
            continue
        runs = st.st_mode & stat.S_IXUSR
        # A link shares the file's mode: only one every account may read
        # (and run) is linked.
        if st.st_mode & stat.S_IROTH and (not runs or st.st_mode & stat.S_IXOTH):
            try:
                os.link(path, target)
                continue
            except OSError as e:
                if e.errno not in (errno.EXDEV, errno.EPERM, errno.EMLINK):
                    raise
        shutil.copy2(path, target)
        os.chmod(target, 0o755 if runs else 0o644)


def make_account():
    """A system account of the run's own: (name, uid, gid)."""
    for _ in range(20):
        name = PREFIX + secrets.token_hex(3)
        done = subprocess.run(["useradd", "--system", "--user-group", "--no-create-home", "--home-dir", "/nonexistent",
                               "--shell", "/usr/sbin/nologin", name], capture_output=True, text=True)
        if done.returncode == 9:  # the name is taken: another one
            continue
        if done.returncode != 0:
            raise Refused(f"useradd {name}: {done.stderr.strip() or done.returncode}")
        pw = pwd.getpwnam(name)
        return name, pw.pw_uid, pw.pw_gid
    raise Refused("useradd: every name tried was taken")


def remove(values):
    """What a setting names: its account and its folder, when the run made them."""
    name, uid = values.get("name", ""), values.get("uid")
    if name.startswith(PREFIX) and uid is not None:
        try:
            same = pwd.getpwuid(int(uid)).pw_name == name
        except KeyError:
            same = False
        if same:
            done = subprocess.run(["userdel", name], capture_output=True, text=True)
            if done.returncode == 8:  # a process of the run still runs as it
                print(f"hosts account: {name} still ran a process; removed all the same", flush=True)
                done = subprocess.run(["userdel", "--force", name], capture_output=True, text=True)
            if done.returncode != 0:
                print(f"hosts account: userdel {name}: {done.stderr.strip()}", file=sys.stderr)
    folder = values.get("source", "")
    if (folder != values.get("checkout-source") and os.path.basename(folder).startswith(FOLDER_PREFIX)
            and os.path.dirname(folder) == tempfile.gettempdir()):
        shutil.rmtree(folder, ignore_errors=True)


def this_run():
    """The process that runs setup and cleanup (ctest): its id and start."""
    return f"{os.getppid()} {started(os.getppid())}"


def started(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[19]
    except (OSError, IndexError):
        return None


def write(setting, values):
    with open(setting + ".new", "w", encoding="utf-8") as f:
        f.writelines(f"{k} {v}\n" for k, v in values.items())
    os.replace(setting + ".new", setting)


def setup(setting, source, build):
    source, build = os.path.realpath(source), os.path.realpath(build)
    left = read(setting)
    if left is not None:
        pid, _, start = left.get("run", "").partition(" ")
        if pid.isdigit() and start and started(int(pid)) == start:
            raise Refused(f"another test run (process {pid}) holds the hosts account of this build ({setting}): "
                          f"let it end first")
        remove(left)  # a run that ended before its cleanup
        os.remove(setting)
    values = {"checkout-source": source, "checkout-build": build, "run": this_run()}
    if os.geteuid() != 0:
        pw = pwd.getpwuid(os.geteuid())
        write(setting, dict(uid=os.geteuid(), gid=os.getegid(), name=pw.pw_name, source=source, build=build,
                            **values))
        print(f"hosts account: this run's own ({pw.pw_name})")
        return
    name, uid, gid = make_account()
    values = dict(uid=uid, gid=gid, name=name, **values)
    try:
        files = placed(source, build)
        closed = unreached(uid, gid, files)
        if not closed:
            write(setting, dict(values, source=source, build=build))
            print(f"hosts account: {name} ({uid}), the checkout's own programs")
            return
        folder = tempfile.mkdtemp(prefix=FOLDER_PREFIX)
        values.update(source=folder, build=os.path.join(folder, "build"))
        os.chmod(folder, 0o755)
        place(files, folder)
        lost = unreached(uid, gid, files, folder)
        if lost:
            raise Refused(f"{name} cannot reach what was placed for it in {folder}: {lost}")
        write(setting, values)
        print(f"hosts account: {name} ({uid}); it cannot reach {closed}: the programs it runs placed in {folder}")
    except BaseException:
        remove(values)
        raise


def cleanup(setting):
    values = read(setting)
    if values is None or values.get("run") != this_run():  # another run's, or none
        return
    remove(values)
    os.remove(setting)


def tell(source, build):
    """One line when a run places the programs elsewhere: where, and why."""
    if os.geteuid() != 0:
        return
    nobody = 65534  # any unprivileged number: what it reaches, every new account does
    source, build = os.path.realpath(source), os.path.realpath(build)
    lost = unreached(nobody, nobody, placed(source, build))
    if not lost:
        return
    closed = closed_folder(nobody, nobody, source)
    if closed:
        lost = f"{closed} is mode {stat.S_IMODE(os.stat(closed).st_mode):04o}"
    print(f"The tests run as root act as an unprivileged account, which cannot reach the checkout ({lost}): what it "
          f"runs of it (the programs and their libraries, web/, schema/, run.sh, scripts/) is placed for each pass in "
          f"{os.path.join(tempfile.gettempdir(), FOLDER_PREFIX)}*")


def main(args):
    try:
        if args[:1] == ["setup"] and len(args) == 4:
            setup(*args[1:])
        elif args[:1] == ["cleanup"] and len(args) == 2:
            cleanup(args[1])
        elif args[:1] == ["tell"] and len(args) == 3:
            tell(*args[1:])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Refused as e:
        print(f"hosts account: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
