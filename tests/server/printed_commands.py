#!/usr/bin/env python3
"""Each command the tools print for their reader runs as printed, from a
folder of no installation, and acts on the installation it was printed for.

A table: each row brings about, through the real programs, a line that
gives a command to run (DbLinkSetup's way forward and its ways back, to
the embedded database and to a PostgreSQL server; its advice when a folder
is another installation's, and the take-over of one whose owner is gone;
QuellinBackUp's step when no service runs, when its state file is a
folder, when its lock file is a FIFO), takes the command out of the line
as it stands, runs it with sh in an empty folder elsewhere, and checks what
it did on its installation. The installations lie in folders with a blank
in their names, so that a word left unquoted would split. A password the
way back asks for is typed on a terminal (a pty); the PostgreSQL row runs
on a server of its own (scripts/pg-test-server.sh), which lets that role in
only with its password.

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
import subprocess
import sys
import tempfile
import termios
import traceback

BIN = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
# The folder the programs name themselves by.
PROGRAMS = os.path.realpath(BIN)
LIMIT = 120  # seconds: a safety net, never a measure
TMP = tempfile.mkdtemp(prefix="printed-commands-")
ENV = {k: v for k, v in os.environ.items() if not k.startswith("LUMORA_")}
ENV.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
failures = []


class Failed(Exception):
    pass


def expect(ok, text):
    if not ok:
        raise Failed(text)


def run(args, cwd, env=None, shell=False):
    return subprocess.run(args, cwd=cwd, env=env or ENV, shell=shell, capture_output=True, text=True,
                          timeout=LIMIT, stdin=subprocess.DEVNULL)


WORD = r"(?:'[^']*'|[!-&(-~])+"  # a shell word of ASCII, quoted parts kept


def command_of(program):
    """A command of `program` as printed: what reaches its store, the
    program by its full path, its words up to the first that is not a
    command's (a word of Chinese, or one glued to it)."""
    return re.compile(r"(?:cd " + WORD + r" && |LUMORA_REGISTRY_ROOT=" + WORD + r" )?" +
                      re.escape(os.path.join(PROGRAMS, program)) + r"(?: " + WORD + r")*")


def one(text, program, after):
    """The command of `program` printed right after the words `after`."""
    at = text.find(after)
    expect(at >= 0, f"no “{after}” in: {text}")
    m = command_of(program).match(text, at + len(after))
    expect(m, f"no {program} command right after “{after}”: {text}")
    return m.group(0)


def elsewhere():
    folder = tempfile.mkdtemp(dir=TMP, prefix="elsewhere ")
    return folder


def as_printed(command, env=None):
    """The command run by sh in a folder of no installation, which it leaves as it was."""
    folder = elsewhere()
    done = run(["sh", "-c", command], folder, env)
    expect(os.listdir(folder) == [], f"“{command}” made {os.listdir(folder)} in the folder it ran in")
    return done


def installation(name, *flags, env=None):
    """A prepared installation in TMP/NAME with a blank: its folder and data folder."""
    folder = os.path.join(TMP, name + " one")
    os.makedirs(folder)
    done = run([os.path.join(BIN, "lumora-server"), "--data", "data", "--prepare-only", *flags], folder,
               dict(env or ENV, LUMORA_SA_PASSWORD="Walk_1"))
    expect(done.returncode == 0, f"{name} was not prepared: {done.stdout} {done.stderr}")
    return folder, os.path.join(folder, "data")


def setup(folder, *flags, env=None):
    return run([os.path.join(BIN, "DbLinkSetup"), *flags], folder, env)


def notice_names(folder, flags, now):
    """Whether a switch from the folder's stored text says it leaves `now`."""
    done = setup(folder, *flags, "--restart", "no")
    return f"它不是现在的{now}" in done.stdout, done


# ---------------------------------------------------------------- rows

def ways_of_the_embedded_switch():
    folder, data = installation("forward", "--sample")
    done = setup(folder, "--embedded", "--production", "--restart", "no")
    expect(done.returncode == 0, f"the switch: {done.returncode} {done.stdout} {done.stderr}")
    forward = one(done.stdout, "lumora-server", "重新启动Web服务之前运行 ")
    back = one(done.stdout, "DbLinkSetup", "要回到现在的数据库，请运行：")
    # The way forward: prepares the database switched to, prints sa's password.
    prepared = as_printed(forward, dict(ENV, LUMORA_SA_PASSWORD="Forward_1"))
    expect(prepared.returncode == 0, f"“{forward}”: {prepared.returncode} {prepared.stdout} {prepared.stderr}")
    expect(os.path.getsize(os.path.join(data, "LumoraOA.db")) > 0, f"“{forward}” prepared no LumoraOA.db")
    # The way back: the sample database stored again; no host runs to restart.
    came = as_printed(back)
    expect(came.returncode == 3 and "没有找到本安装在本机运行的Web服务器" in came.stderr,
           f"“{back}”: {came.returncode} {came.stdout} {came.stderr}")
    said, again = notice_names(folder, ["--embedded", "--production"],
                               "嵌入式数据库 " + os.path.join(data, "LumoraOASample.db"))
    expect(said, f"after “{back}” the stored text is not the sample database's: {again.stdout}")
    # A store kept apart from its data folder is named in the commands.
    kept = dict(ENV, LUMORA_REGISTRY_ROOT=os.path.join(TMP, "kept elsewhere", "registry"))
    installation("kept", "--sample", env=kept)
    done = setup(elsewhere(), "--embedded", "--production", "--restart", "no", env=kept)
    expect(done.returncode == 0, f"the switch of a store kept elsewhere: {done.stdout} {done.stderr}")
    back = one(done.stdout, "DbLinkSetup", "要回到现在的数据库，请运行：")
    expect(back.startswith("LUMORA_REGISTRY_ROOT="), f"the way back does not name its store: {back}")
    came = as_printed(back)
    expect("没有找到本安装在本机运行的Web服务器" in came.stderr, f"“{back}”: {came.stdout} {came.stderr}")


def way_back_to_a_server(pg):
    folder, data = installation("server")
    login = ["--postgresql", "--server", "127.0.0.1", "--port", pg["port"], "--uid", "lumora_password"]
    done = setup(folder, *login, "--pwd", "pw of walk", "--database", "walk", "--restart", "no")
    expect(done.returncode == 0, f"the switch to the server: {done.stdout} {done.stderr}")
    done = run([os.path.join(BIN, "lumora-server"), "--data", "data", "--prepare-only"], folder,
               dict(ENV, LUMORA_SA_PASSWORD="Server_1"))
    expect(done.returncode == 0, f"the server's database was not prepared: {done.stdout} {done.stderr}")
    done = setup(folder, "--embedded", "--production", "--restart", "no")
    back = one(done.stdout, "DbLinkSetup", "要回到现在的数据库，请运行：")
    expect("--pwd" not in back and "<" not in back, f"the way back carries a password or a placeholder: {back}")
    # On a terminal, as the reader runs it: the password asked for, typed.
    said, status = on_a_terminal(back, "的密码", "pw of walk\n")
    expect("没有找到本安装在本机运行的Web服务器" in said and status == 3, f"“{back}”: {status} {said}")
    expect("pw of walk" not in said, f"the password was shown: {said}")
    # The server lets the role in only with its password: the one stored works.
    done = run([os.path.join(BIN, "lumora-server"), "--data", "data", "--prepare-only"], folder)
    expect(done.returncode == 0, f"the stored password does not sign in: {done.stdout} {done.stderr}")


def on_a_terminal(command, prompt, answer):
    """Runs the command in another folder with a pty for its terminal,
    types the answer once the prompt is shown; what it said, and its status."""
    master, slave = pty.openpty()
    process = subprocess.Popen(["sh", "-c", command], cwd=elsewhere(), env=ENV, stdin=slave, stdout=slave,
                               stderr=slave, start_new_session=True)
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
    return said.decode("utf-8", "replace"), process.wait(timeout=LIMIT)


def password_prompt_cut_short():
    """The password a switch to a server asks for, cut by Ctrl-C at its
    prompt: the terminal's modes as before (its echo on), nothing stored."""
    folder, data = installation("prompt", "--sample")
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    process = subprocess.Popen([os.path.join(BIN, "DbLinkSetup"), "--postgresql", "--server", "127.0.0.1", "--port",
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
    said, again = notice_names(folder, ["--embedded", "--production"],
                               "嵌入式数据库 " + os.path.join(data, "LumoraOASample.db"))
    expect(said, f"the cut switch stored something: {again.stdout}")


def advice_for_anothers_folder():
    _, theirs = installation("theirs")
    folder, data = installation("mine", "--sample")
    done = setup(folder, "--embedded", "--folder", theirs, "--restart", "no")
    expect(done.returncode == 1, f"another installation's folder was taken: {done.stdout} {done.stderr}")
    advice = one(done.stderr, "DbLinkSetup", "请用 ")
    expect(advice.endswith("--embedded --folder ."), f"the advice is not the data folder's: {advice}")
    taken = as_printed(advice)
    expect(taken.returncode == 0, f"“{advice}”: {taken.returncode} {taken.stdout} {taken.stderr}")
    said, again = notice_names(folder, ["--embedded", "--production"],
                               "嵌入式数据库 " + os.path.join(data, "LumoraOASample.db"))
    expect(said, f"after “{advice}” the stored text is not its own folder's: {again.stdout}")


def take_over_of_a_folder_whose_owner_is_gone():
    gone, _ = installation("gone")
    shared = os.path.join(TMP, "shared folder")
    os.makedirs(shared)
    done = setup(gone, "--embedded", "--folder", shared, "--production", "--restart", "no")
    expect(done.returncode == 0, f"the owner's folder: {done.stdout} {done.stderr}")
    done = run([os.path.join(BIN, "lumora-server"), "--data", "data", "--prepare-only"], gone,
               dict(ENV, LUMORA_SA_PASSWORD="Gone_1"))
    expect(done.returncode == 0, f"the owner's database: {done.stdout} {done.stderr}")
    shutil.rmtree(gone)
    folder, _ = installation("taker")
    done = setup(folder, "--embedded", "--folder", shared, "--production", "--restart", "no")
    expect(done.returncode == 1, f"a recorded folder was taken: {done.stdout} {done.stderr}")
    m = re.search(r"请删除 (.*?)，再用 ", done.stderr)
    expect(m, f"no step that takes it: {done.stderr}")
    step = one(done.stderr, "DbLinkSetup", "，再用 ")
    expect(step.endswith("--take-over"), f"the step takes nothing over: {step}")
    os.remove(m.group(1))
    taken = as_printed(step)
    expect(taken.returncode == 0, f"“{step}”: {taken.returncode} {taken.stdout} {taken.stderr}")
    said, again = notice_names(folder, ["--embedded", "--sample"], "嵌入式数据库 " + os.path.join(shared, "LumoraOA.db"))
    expect(said, f"after “{step}” the stored text is not the folder taken over: {again.stdout}")


DAILY = ('<schedule Occurrence="0" Occurs_DailyNum="1" Freq_Option="0" Freq_Once_Hr="2" Freq_Once_Min="0"'
         ' Freq_Once_AMPM="0" Duration_Start_Year="2000" Duration_Start_Month="1" Duration_Start_Day="1"'
         ' Duration_End_Option="1"/>')


def backup(folder, *flags):
    return run([os.path.join(BIN, "QuellinBackUp"), *flags], folder)


def service_of(data):
    try:
        with open(os.path.join(data, "QuellinBackUp.pid")) as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 0


def end_service(data):
    pid = service_of(data)
    if pid <= 0:
        return
    os.kill(pid, signal.SIGTERM)
    # Gone once /proc has no entry of it (or a zombie's, for a child of ours).
    for _ in range(LIMIT * 50):
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return
        except OSError:
            return
        select.select([], [], [], 0.02)


def steps_of_the_automatic_backup():
    folder, data = installation("service")
    with open(os.path.join(data, "sysconfig.xml"), "w") as f:
        f.write(DAILY)
    state, lock = os.path.join(data, "QuellinBackUp.state"), os.path.join(data, "QuellinBackUp.state.lock")

    def replaced(path, make):
        if os.path.lexists(path):
            os.remove(path)
        make(path)

    cases = [
        ("no service", lambda: None, "请运行 ", None),
        ("a state that is a folder", lambda: replaced(state, lambda p: os.makedirs(os.path.join(p, "inside"))),
         "请移走这个文件夹，再运行 ", state),
        ("a lock file that is a FIFO", lambda: replaced(lock, os.mkfifo), "请删除它，再运行 ", lock),
    ]
    try:
        for name, arrange, words, removed in cases:
            started = backup(folder, "--auto")
            expect(started.returncode == 0, f"{name}: the service did not start: {started.stdout} {started.stderr}")
            end_service(data)
            arrange()
            told = backup(folder, "--next-run")
            expect(told.returncode == 1, f"{name}: --next-run {told.returncode}: {told.stdout} {told.stderr}")
            step = one(told.stderr, "QuellinBackUp", words)
            expect(step.endswith(" --auto"), f"{name}: the step is not --auto: {step}")
            if removed:
                shutil.rmtree(removed) if os.path.isdir(removed) else os.remove(removed)
            followed = as_printed(step)
            expect(followed.returncode == 0, f"{name}: “{step}”: {followed.returncode} {followed.stdout}"
                                             f" {followed.stderr}")
            again = backup(folder, "--next-run")
            expect(again.returncode == 0 and service_of(data) > 0,
                   f"{name}: after “{step}” --next-run {again.returncode}: {again.stdout} {again.stderr}")
            end_service(data)
    finally:
        end_service(data)


def main():
    rows = [("DbLinkSetup's ways forward and back, embedded", ways_of_the_embedded_switch),
            ("DbLinkSetup's advice for another installation's folder", advice_for_anothers_folder),
            ("DbLinkSetup's take-over of a folder whose owner is gone", take_over_of_a_folder_whose_owner_is_gone),
            ("QuellinBackUp's steps to start its service", steps_of_the_automatic_backup),
            ("DbLinkSetup's password prompt cut by Ctrl-C", password_prompt_cut_short)]
    pg_folder = os.path.join(TMP, "pg")
    started = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "pg-test-server.sh"), "start", pg_folder],
                             capture_output=True, text=True)
    pg = None
    if started.returncode == 0:
        pg = dict(p.split("=", 1) for p in re.search(r"LUMORA_TEST_PG=(.*)", started.stdout).group(1).split())
        server = ["-h", pg["host"], "-p", pg["port"], "-U", pg["user"], "-d", "postgres", "-q", "-c"]
        subprocess.run(["psql", *server, "CREATE ROLE lumora_password LOGIN PASSWORD 'pw of walk'"], check=True,
                       env=ENV, capture_output=True)
        subprocess.run(["psql", *server, 'CREATE DATABASE "walk" OWNER lumora_password TEMPLATE template0'],
                       check=True, env=ENV, capture_output=True)
        rows.append(("DbLinkSetup's way back to a PostgreSQL server", lambda: way_back_to_a_server(pg)))
    else:
        print(f"not walked: the way back to a PostgreSQL server (no test server: {started.stderr.strip()})")
    try:
        for name, walk in rows:
            try:
                walk()
                print(f"{name}: ok", flush=True)
            except Failed as e:
                failures.append(name)
                print(f"FAIL: {name}: {e}", flush=True)
            except Exception:
                failures.append(name)
                print(f"FAIL: {name}: {traceback.format_exc()}", flush=True)
    finally:
        if pg:
            subprocess.run(["bash", os.path.join(SOURCE, "scripts", "pg-test-server.sh"), "stop", pg_folder],
                           capture_output=True)
    if failures:
        print(f"{len(failures)} of {len(rows)} rows went wrong")
        return 1
    shutil.rmtree(TMP, ignore_errors=True)
    print(f"printed commands: ok ({len(rows)} rows)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
