"""What the server tests in Python share: ./run.sh in a tree of its own, a
clean environment, systemd's stand-in, a server started and waited for, and
sa's sign-in."""
import http.cookiejar
import os
import pty
import re
import select
import shlex
import shutil
import subprocess
import threading
import time
import urllib.error
import urllib.parse
import urllib.request


def run_sh_tree(folder, source, bin_folder, web):
    """./run.sh as shipped, in FOLDER/tree, whose build and packages are
    there already: its steps that make them do nothing (FOLDER/path holds a
    cmake that only says how it was called, in FOLDER/cmake.calls)."""
    tree = os.path.join(folder, "tree")
    if os.path.isdir(tree):
        return tree
    os.makedirs(os.path.join(tree, "scripts"))
    os.makedirs(os.path.join(tree, "build"))
    os.makedirs(os.path.join(folder, "path"), exist_ok=True)
    shutil.copy(os.path.join(source, "run.sh"), tree)
    calls = os.path.join(folder, "cmake.calls")
    for stub, body in ((os.path.join(tree, "scripts", "deps.sh"), "exit 0\n"),
                       (os.path.join(folder, "path", "cmake"), f'echo "$*" >>"{calls}"\nexit 0\n')):
        with open(stub, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(stub, 0o755)
    os.symlink(bin_folder, os.path.join(tree, "build", "bin"))
    os.symlink(web, os.path.join(tree, "web"))
    return tree


def clean_environment(folder, **settings):
    """Ours without any LUMORA_ variable, the stubs of FOLDER/path first."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("LUMORA_")}
    env["PATH"] = os.path.join(folder, "path") + os.pathsep + env.get("PATH", "")
    env.update(settings)
    return env


SYSTEMCTL = r"""#!/bin/bash
# systemd's part for a test: the one unit quellin-backup, its file in
# $units (the test's /etc/systemd/system), loaded at daemon-reload or, when
# none is loaded yet, at its first use (as systemd does), its main process
# in $state/main. The service gets the unit's Environment= as systemd reads
# it, an invocation id, and the test's clock; it runs as the test's account.
state=@STATE@ units=@UNITS@
file="$units/quellin-backup.service" loaded="$state/loaded"
echo "$*" >>"$state/calls"
load() { [ -f "$loaded" ] || [ ! -f "$file" ] || cp "$file" "$loaded"; }
main() { cat "$state/main" 2>/dev/null || echo 0; }
alive() { local p; p=$(main); [ "$p" -gt 0 ] && [ -d "/proc/$p" ] && ! grep -q '^State:.*Z' "/proc/$p/status"; }
# An Environment= line's assignment: in double quotes when it holds a blank
# (a quote and a backslash escaped in them), "%%" standing for "%".
assignment() {
  local v=${1#Environment=}
  if [[ $v == \"*\" ]]; then
    v=${v:1:${#v}-2} && v=${v//'\\'/$'\1'} && v=${v//'\"'/\"} && v=${v//$'\1'/\\}
  fi
  printf '%s\n' "${v//'%%'/%}"
}
start() {
  load
  [ -f "$loaded" ] || { echo "Unit quellin-backup.service not found." >&2; exit 5; }
  alive && return 0
  local run line given=()
  run=$(sed -n 's/^ExecStart=//p' "$loaded")
  for v in LUMORA_BACKUP_CLOCK EARLIER_SYSTEM; do [ -z "${!v:-}" ] || given+=("$v=${!v}"); done
  while IFS= read -r line; do given+=("$(assignment "$line")"); done < <(grep '^Environment=' "$loaded")
  # shellcheck disable=SC2086
  env -i PATH="$PATH" HOME="$HOME" INVOCATION_ID=stand-in "${given[@]}" setsid $run </dev/null >>"$state/journal" 2>&1 &
  echo $! >"$state/main"
}
# systemd sends SIGTERM and SIGCONT, and waits for the main process to end.
stop() { if alive; then kill -TERM "$(main)"; kill -CONT "$(main)"; while alive; do sleep 0.02; done; fi; }
case "$1" in
  daemon-reload) [ ! -f "$file" ] || cp "$file" "$loaded" ;;
  enable) load; [ -f "$loaded" ] || { echo "Unit quellin-backup.service not found." >&2; exit 1; }
          [ "${2:-}" != --now ] || start ;;
  start) start ;;
  stop) stop ;;
  is-active) alive ;;
  show) load
        run=$(sed -n 's/^ExecStart=//p' "$loaded" 2>/dev/null)
        echo "MainPID=$(alive && main || echo 0)"
        if [ -f "$loaded" ]; then echo LoadState=loaded; echo "FragmentPath=$file"; else echo LoadState=not-found; fi
        echo "Environment=$(sed -n 's/^Environment=//p' "$loaded" 2>/dev/null | tr '\n' ' ' | sed 's/ $//')"
        echo "ExecStart={ path=${run%% *} ; argv[]=$run ; ignore_errors=no }" ;;
  reload) alive && kill -HUP "$(main)" ;;
  *) echo "systemctl (the test's stand-in): $* is not known" >&2; exit 1 ;;
esac
"""
# sudo for a test, which has one account.
SUDO = "#!/bin/sh\nexec \"$@\"\n"


def systemd_stand_in(folder):
    """systemctl and sudo in FOLDER/path, which stand for systemd's and the
    administrator's: systemd's state in FOLDER/stand-in (calls, loaded, main,
    journal), its units in FOLDER/etc/systemd/system. The folder of the
    programs."""
    path, state, units = (os.path.join(folder, *p) for p in (("path",), ("stand-in",), ("etc", "systemd", "system")))
    for f in (path, state, units):
        os.makedirs(f, exist_ok=True)
    text = SYSTEMCTL.replace("@STATE@", shlex.quote(state)).replace("@UNITS@", shlex.quote(units))
    for name, body in (("systemctl", text), ("sudo", SUDO)):
        with open(os.path.join(path, name), "w") as f:
            f.write(body)
        os.chmod(os.path.join(path, name), 0o755)
    open(os.path.join(state, "calls"), "w").close()
    return path


class Started:
    """A program started in the background, its output in a log."""

    def __init__(self, command, log, env, cwd, shell=False):
        self.log = log
        with open(log, "w") as out:
            self.process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT,
                                            stdin=subprocess.DEVNULL, shell=shell, executable="/bin/bash" if shell
                                            else None)
        self.base = None

    def text(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_for(self, pattern, after=0):
        """The first match of the pattern in the log past `after` characters,
        as soon as it is written; None once the program has ended without it
        (the test's own time-out bounds the wait)."""
        with open(self.log, encoding="utf-8", errors="replace") as f:
            text = ""
            while True:
                chunk = f.read()
                text += chunk
                m = re.compile(pattern, re.M).search(text, after)
                if m:
                    return m
                if not chunk and self.process.poll() is not None:
                    chunk = f.read()
                    text += chunk
                    m = re.compile(pattern, re.M).search(text, after)
                    return m
                if not chunk:
                    time.sleep(0.02)  # polls for the line, as the shell tests do

    def serving(self):
        """The address once it serves; None when it ended first."""
        m = self.wait_for(r"^Lumora serving (http://[^/]*)/")
        self.base = m.group(1) if m else None
        return self.base

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


class Browser:
    """One browser's session at a server."""

    def __init__(self, base):
        self.base = base
        self.jar = http.cookiejar.CookieJar()
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(self.jar), NoRedirect)

    def request(self, path, form=None):
        """(status, location, body) of a GET, or of a POST of the form."""
        data = urllib.parse.urlencode(form).encode() if form is not None else None
        try:
            with self.opener.open(self.base + path, data) as r:
                return r.status, "", r.read().decode("utf-8", "replace")
        except urllib.error.HTTPError as e:
            return e.code, e.headers.get("Location", ""), e.read().decode("utf-8", "replace")

    def sign_in(self, account, password):
        """Whether the account signs in with the password."""
        self.request("/login.asp")
        _, location, _ = self.request("/loginverify.asp", {"UserName": account, "password": password})
        return "main.asp" in location


def on_a_terminal(args, cwd, env, prompt, answer, limit):
    """Runs the program with a pty for its terminal and types the answer
    once the prompt shows: (its status, or None when it said nothing more
    within the limit and was killed; what it said; whether it was asked)."""
    master, slave = pty.openpty()
    process = subprocess.Popen(args, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=slave,
                               start_new_session=True)
    os.close(slave)
    said, answered = b"", False
    while True:
        ready, _, _ = select.select([master], [], [], limit)
        if not ready:
            process.kill()
            process.wait()
            os.close(master)
            return None, said.decode("utf-8", "replace"), answered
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
    return process.wait(timeout=limit), said.decode("utf-8", "replace").replace("\r\n", "\n"), answered


def until(condition, limit):
    """Whether the condition came true, looked at until it does or the
    limit (a safety net) passes."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def restart_records(store):
    """The request last asked in the store's `restarts` (a test's hosts run
    on one machine), and each host's recorded line by pid."""
    asked, lines = None, {}
    try:
        with open(os.path.join(store, "restarts"), encoding="utf-8") as f:
            for line in f:
                if line.startswith("asked "):
                    asked = line.split()[2]
                else:
                    lines[int(line.split(" ", 1)[0])] = line.rstrip("\n")
    except FileNotFoundError:
        pass
    return asked, lines


def restart_answered(store, pid, what=None):
    """Whether the host `pid` recorded its answer (`what`: took, kept; None:
    either) to the request last asked."""
    asked, lines = restart_records(store)
    head = lines.get(pid, "").split("\t", 1)[0].split()
    return asked is not None and len(head) == 6 and head[4] == asked and what in (None, head[5])


class Listener:
    """A pipe that a program's test setting (LUMORA_TEST_PRINTED_COMMANDS,
    LUMORA_TEST_KEY_WAITS) tells what it did: the programs write only to a
    pipe someone reads, so it is held open and read as long as the test
    lives. ACCOUNT: the (uid, gid) that may write to it besides ours."""

    def __init__(self, path, account=None):
        self.path = path
        os.mkfifo(path, 0o600)
        if account:
            os.chown(path, *account)
        # Read and write: the pipe never reads as ended between two writers.
        self._fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)
        self._said = bytearray()
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            select.select([self._fd], [], [])
            self._drain()

    def _drain(self):
        with self._lock:
            while True:
                try:
                    part = os.read(self._fd, 65536)
                except BlockingIOError:
                    return
                if not part:
                    return
                self._said += part

    def text(self):
        """Everything said so far, in order."""
        self._drain()
        with self._lock:
            return self._said.decode("utf-8", "replace")
