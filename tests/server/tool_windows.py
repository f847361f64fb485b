#!/usr/bin/env python3
"""The tools' windows need a terminal and end when their input ends.

A table of program (QuellinBackUp, DbLinkSetup, started without a mode) x
input x output. Input: /dev/null, a pipe closed at once, a pipe holding the
keys that open a box and closed only once the program has ended, a terminal
(pty) that closes while the window waits, one that closes while a box
waits. Output: a terminal, a pipe. Without a terminal on both, the program
refuses at once: status 1, one line on standard error that names its
command-line modes, nothing drawn, no input waited for. On a terminal the
window opens and, once the terminal closes, ends: killed by the hangup as
the terminal goes, or, with the hangup ignored (nohup), by its read that
fails. Either way the program and everything of its session have ended.

Each wait is for an event (the text on the screen, the process's end),
with a generous limit as a safety net only.

  tool_windows.py BIN_FOLDER
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading

BIN = os.path.abspath(sys.argv[1])
LIMIT = 60  # seconds: a safety net, never a measure
TMP = tempfile.mkdtemp(prefix="tool-windows-")
failures = []
checked = 0

# Each program: the modes its refusal names, a text of its window, the keys
# that open a box and a text of that box. Up, Space, Alt-O: OK on a server
# with no name; Tab, Tab, Enter: the archive's path prompt.
PROGRAMS = {
    "DbLinkSetup": {"modes": ["--embedded", "--postgresql"], "window": "数据库连接参数",
                    "keys": b"\x1bOA \x1bo", "box": "数据库服务器不能为空"},
    "QuellinBackUp": {"modes": ["--backup", "--restore", "--auto", "--next-run", "--service"], "window": "系统还原",
                      "keys": b"\t\t\r", "box": "选择备份文件名"},
}
INPUTS = ["/dev/null", "a closed pipe", "a pipe closed while a box waits", "a terminal that closes",
          "a terminal that closes while a box waits"]
OUTPUTS = ["a terminal", "a pipe"]


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


class Terminal:
    """A pty of 24 x 80 whose screen is read as it is drawn."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.shown = b""
        self.ended = False
        self.changed = threading.Condition()
        # The reader is told to stop before the master closes: a read under
        # way would keep it open, and the terminal would not hang up.
        self.stop_read, self.stop_write = os.pipe()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        while True:
            ready, _, _ = select.select([self.master, self.stop_read], [], [])
            chunk = b""
            if self.master in ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    pass
            with self.changed:
                if not chunk:
                    self.ended = True
                    self.changed.notify_all()
                    return
                self.shown += chunk
                self.changed.notify_all()

    def wait_for(self, text):
        """Whether the screen comes to show the text."""
        want = text.encode()
        with self.changed:
            return self.changed.wait_for(lambda: want in self.shown or self.ended, LIMIT) and want in self.shown

    def close(self):
        os.write(self.stop_write, b"x")
        self.reader.join()
        for fd in (self.master, self.stop_read, self.stop_write):
            os.close(fd)


def hangup_ignored():
    signal.signal(signal.SIGHUP, signal.SIG_IGN)


def own_terminal():
    """The child's controlling terminal is its standard input's pty."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def gone(session):
    """Whether no process of the session is left."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[3]) == session:
                return False
    return True


def run(program, given, output, nohup=False):
    global checked
    checked += 1
    what = f"{program} with input {given}, output {output}" + (", the hangup ignored" if nohup else "")
    spec = PROGRAMS[program]
    folder = tempfile.mkdtemp(dir=TMP)
    # The set-up tool makes no store where there is none: an installation's
    # store in the folder, as its first host start leaves it.
    if program == "DbLinkSetup":
        store = os.path.join(folder, "data", "registry")
        os.makedirs(store, mode=0o700)
        with open(os.path.join(store, "registry"), "w") as f:
            f.write("HKEY_LOCAL_MACHINE\\\\Software\\\\lumorasoft\\\\quellin\\\\syspath\t"
                    + os.path.join(folder, "data") + "\n")
    env = {k: v for k, v in os.environ.items() if not k.startswith("LUMORA_")}
    env.update(TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    terminal = Terminal() if given.startswith("a terminal") or output == "a terminal" else None
    keep, handed = [], []  # the pipe's end held open; what the child took
    if given == "/dev/null":
        stdin = subprocess.DEVNULL
    elif given.startswith("a terminal"):
        stdin = terminal.slave
    else:
        stdin, write_end = os.pipe()
        handed.append(stdin)
        if given == "a closed pipe":
            os.close(write_end)
        else:
            os.write(write_end, spec["keys"])
            keep.append(write_end)
    stdout = terminal.slave if output == "a terminal" else subprocess.PIPE
    preexec = [f for f, wanted in ((own_terminal, given.startswith("a terminal")), (hangup_ignored, nohup)) if wanted]
    process = subprocess.Popen([os.path.join(BIN, program)], cwd=folder, env=env, stdin=stdin, stdout=stdout,
                               stderr=subprocess.PIPE, start_new_session=True,
                               preexec_fn=(lambda: [f() for f in preexec]) if preexec else None)
    for fd in handed + ([terminal.slave] if terminal else []):
        os.close(fd)
    window = given.startswith("a terminal") and output == "a terminal"
    try:
        if window:
            if not terminal.wait_for(spec["window"]):
                fail(f"{what}: the window did not open: {terminal.shown[-300:]!r}")
            elif given.endswith("a box waits"):
                os.write(terminal.master, spec["keys"])
                if not terminal.wait_for(spec["box"]):
                    fail(f"{what}: the box did not open: {terminal.shown[-300:]!r}")
            terminal.close()
            terminal = None
        try:
            out, err = process.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            return fail(f"{what}: still running after its input {'closed' if window else 'was given'}")
    finally:
        for fd in keep:
            os.close(fd)
        if terminal:
            terminal.close()
    said = [l for l in err.decode("utf-8", "replace").splitlines() if l.strip()]
    if window:
        ended_by = "its hangup" if process.returncode == -signal.SIGHUP else f"status {process.returncode}"
        if nohup and process.returncode != 0:
            fail(f"{what}: ended by {ended_by}, not as a window ends (status 0): {said}")
        elif process.returncode not in (0, -signal.SIGHUP):
            fail(f"{what}: ended by {ended_by}: {said}")
    else:
        if process.returncode != 1 or len(said) != 1:
            fail(f"{what}: status {process.returncode} and {len(said)} lines, not the refusal (status 1, one line):"
                 f" {said}")
        elif not said[0].startswith(program + ": ") or not all(m in said[0] for m in spec["modes"]):
            fail(f"{what}: the line does not name the command-line modes {spec['modes']}: {said[0]}")
        if out:
            fail(f"{what}: it wrote to its output: {out[:200]!r}")
    if not gone(process.pid):
        fail(f"{what}: a process of its session is left")


def main():
    for program in PROGRAMS:
        for given in INPUTS:
            for output in OUTPUTS:
                run(program, given, output)
                if given.startswith("a terminal") and output == "a terminal":
                    run(program, given, output, nohup=True)
    shutil.rmtree(TMP, ignore_errors=True)
    if failures:
        print(f"{len(failures)} of {checked} runs went wrong")
        return 1
    print(f"tool windows: ok ({checked} runs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
