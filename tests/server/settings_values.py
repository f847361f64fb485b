#!/usr/bin/env python3
"""Every setting of the README's table, given values it cannot take, through
the programs its row names.

The cases come from the table (README.md, "## Settings"): a row's unit says
the kind of its value, and for a number its range:

  `0` or `1`                        a choice of those values
  UNIT, A to B                      a whole number from A to B
  UNIT, from A / UNIT               a count or size from A (or 0) that bounds
                                    something: past what the program holds it
                                    stands at that end
  folder                            a folder; "that is there" (for the
                                    programs named after it, else every
                                    program of the row): one it only reads
  address, mail address, host name or IP address, IP addresses, comma-
  separated, address path           addresses of those kinds
  text                              any text (nothing to refuse)

Each row gets a value that does not parse and one out of its range (for a
folder: empty, a file, and one that is not there), each started through
every program the last column names: the program stops at once with status
1 and one line on standard error naming the setting, and makes nothing. A
folder that is not there is refused so by the programs that only read it;
the others take it. The ends of a range
and of a bound are taken. Then one server starts with every bound set far
past what any type holds, and serves: sa signs in.

  settings_values.py BIN_FOLDER WEB_FOLDER SOURCE_FOLDER
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

BIN, WEB, SOURCE = (os.path.abspath(a) for a in sys.argv[1:4])
sys.path.insert(0, os.path.join(SOURCE, "tests", "docs"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import programs  # noqa: E402
import settings_table  # noqa: E402  (the table's reader)

settings_table.ROOT = SOURCE
PAST_EVERY_TYPE = "9" * 30
SA_PASSWORD = "Settings_1"
# A folder that is not there, in the fresh folder of each start; named as a
# folder's registry store, which a program that makes the store takes for
# that folder's.
NOT_THERE = "{folder}/not-there/registry"

TMP = tempfile.mkdtemp(prefix="settings-values-")
failures = []
checked = 0


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


# --- the kinds, from the unit -------------------------------------------

NOT_AN_ADDRESS = {
    "address": "www.example.com",
    "mail address": "oa",
    "host name or IP address": "mail example",
    "IP addresses, comma-separated": "localhost",
    "address path": "/a b/",
}


def kind_of(unit):
    """(kind, detail) for a row's unit cell."""
    u = unit.strip()
    if u == "`0` or `1`":
        return "choice", ["0", "1"]
    if u.startswith("folder"):
        # The programs that only read it, or every program of the row.
        m = re.match(r"folder(?:; | )that is there(?: for (.+))?$", u)
        return "folder", (re.split(r",\s*|\s+and\s+", m.group(1)) if m.group(1) else "every") if m else []
    if u == "text":
        return "text", None
    if u in NOT_AN_ADDRESS:
        return "address", NOT_AN_ADDRESS[u]
    m = re.search(r",\s*(-?\d+) to (-?\d+)$", u)
    if m:
        return "range", (int(m.group(1)), int(m.group(2)))
    m = re.search(r",\s*from (\d+)$", u)
    return "bound", int(m.group(1)) if m else 0


def cases_of(name, unit):
    """(value, refused?) for one row."""
    kind, detail = kind_of(unit)
    if kind == "choice":
        return [("yes", True), ("", True), (str(len(detail)), True)] + [(v, False) for v in detail]
    if kind == "range":
        least, most = detail
        return [("abc", True), ("1.5", True), (str(least - 1), True), (str(most + 1), True),
                (str(least), False), (str(most), False)]
    if kind == "bound":
        least = detail
        return [("abc", True), ("", True), (str(least - 1), True), (str(least), False),
                (PAST_EVERY_TYPE, False)]
    if kind == "folder":
        a_file = os.path.join(TMP, "a-file")
        open(a_file, "w").close()
        return [("", True), (a_file, True), (NOT_THERE, None)]
    if kind == "address":
        # A list may be empty: it names none.
        return [(detail, True)] + ([] if "comma-separated" in unit else [("", True)])
    return []


# --- the programs ----------------------------------------------------------

def command_of(program, folder):
    """The command that starts the program on a fresh folder, its working
    folder, and the statuses that mean it took its settings."""
    data = os.path.join(folder, "data")
    if program == "lumora-server":
        return [os.path.join(BIN, "lumora-server"), "--data", data, "--web", WEB, "--port", "0",
                "--prepare-only"], folder, {0}
    if program == "./run.sh":
        return ["bash", "./run.sh", "--data", data, "--prepare-only"], programs.run_sh_tree(TMP, SOURCE, BIN, WEB), {0}
    if program == "QuellinBackUp":
        return [os.path.join(BIN, "QuellinBackUp"), "--next-run"], folder, {0, 1}
    if program == "DbLinkSetup":
        return [os.path.join(BIN, "DbLinkSetup"), "--embedded", "--restart", "no"], folder, {0}
    if program == "Resetweb.sh":
        # No host runs on a fresh folder: status 3 says so.
        return [os.path.join(BIN, "Resetweb.sh")], folder, {3}
    raise SystemExit(f"no way to start {program}")


def programs_of(reader):
    if "every program" in reader:
        return ["lumora-server", "./run.sh", "DbLinkSetup", "QuellinBackUp", "Resetweb.sh"]
    found = [p for p in ("lumora-server", "QuellinBackUp", "DbLinkSetup") if p in reader]
    # deploy/hosts.sh hands its settings to its hosts, which judge them:
    # the rows it reads name lumora-server too, or hold text.
    return found


def environment(**settings):
    return programs.clean_environment(TMP, LUMORA_SA_PASSWORD=SA_PASSWORD, **settings)


def start(name, value, program):
    global checked
    folder = tempfile.mkdtemp(dir=TMP)
    command, cwd, took = command_of(program, folder)
    env = environment(**{name: value.replace("{folder}", folder)})
    if name != "LUMORA_REGISTRY_ROOT":
        env["LUMORA_REGISTRY_ROOT"] = os.path.join(folder, "data", "registry")
    done = subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    checked += 1
    return done, folder


def refused(name, value, program, where):
    done, folder = start(name, value, program)
    what = f"{where} {name}={value!r} through {program}"
    lines = [l for l in done.stderr.split("\n") if l.strip()]
    if done.returncode != 1:
        return fail(f"{what}: status {done.returncode}, not 1 (a refusal): {done.stderr.strip()}")
    if len(lines) != 1:
        return fail(f"{what}: {len(lines)} lines on standard error, not one: {done.stderr.strip()}")
    if name not in lines[0]:
        return fail(f"{what}: the line does not name the setting: {lines[0]}")
    if re.search(r"terminate called|what\(\)|[Aa]bort|core dumped", done.stderr + done.stdout):
        return fail(f"{what}: an abort: {done.stderr.strip()}")
    made = [f for f in os.listdir(folder)]
    if made:
        fail(f"{what}: refused, yet it made {', '.join(made)}")


def taken(name, value, program, where):
    done, _ = start(name, value, program)
    _, _, took = command_of(program, TMP)
    if done.returncode not in took:
        fail(f"{where} {name}={value!r} through {program}: not taken (status {done.returncode}):"
             f" {done.stderr.strip()}")


# --- a server on every bound past its end ---------------------------------

def serve_past_every_bound(bounds):
    data = os.path.join(TMP, "past")
    env = environment(**{n: PAST_EVERY_TYPE for n in bounds})
    env["LUMORA_REGISTRY_ROOT"] = os.path.join(data, "registry")
    server = programs.Started([os.path.join(BIN, "lumora-server"), "--data", data, "--web", WEB, "--port", "0"],
                              os.path.join(TMP, "past.log"), env, TMP)
    try:
        if not server.serving():
            return fail(f"with every bound past its end ({len(bounds)} settings) the server did not start:"
                        f" {server.text().strip()}")
        if not programs.Browser(server.base).sign_in("sa", SA_PASSWORD):
            fail("with every bound past its end sa does not sign in")
    finally:
        server.stop()


def main():
    rows, _, problems, fatal = settings_table.readme_table()
    if fatal or problems:
        print("\n".join(fatal + problems))
        return 1
    bounds = []
    for name, row in sorted(rows.items()):
        kind, detail = kind_of(row["unit"])
        programs = programs_of(row["reader"])
        cases = cases_of(name, row["unit"])
        if cases and not programs:
            fail(f"{row['where']} {name}: its last column names no program this test can start ({row['reader']})")
        if kind == "bound":
            bounds.append(name)
        for program in programs:
            for value, refuse in cases:
                # A folder not there: refused by a program that only reads it.
                if refuse is None:
                    refuse = detail == "every" or program in detail
                (refused if refuse else taken)(name, value, program, row["where"])
    serve_past_every_bound(bounds)
    shutil.rmtree(TMP, ignore_errors=True)
    if failures:
        print(f"{len(failures)} of {checked} starts went wrong")
        return 1
    print(f"settings values: ok ({len(rows)} rows, {checked} starts, {len(bounds)} bounds past their end served)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
