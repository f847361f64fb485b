#!/usr/bin/env python3
"""The README's table of settings against the sources.

Every LUMORA_ name a source reads from its environment (a C or C++ string
literal that is just the name, as getenv and the server's setting helpers
take it; $NAME in a shell script; process.env.NAME in a script) must have a
row in the table of README.md's "## Settings", or stand in its list of names
that are not settings (tests, benches, the programs among themselves; a
trailing * covers a prefix). A row must name a setting a program reads, by
the program that reads it, with the default the program uses.

A default is read from the code where it is written as a value:
  - a member of runtime::Settings that readSettings (server/main.cpp) fills:
    the member's initializer, or its type's empty value;
  - count("NAME", DEFAULT) and similar helpers: the literal, constant or
    member named;
  - a variable given its default on the line before the read and set from it;
  - a `return VALUE;` on an unset variable right after the read, or the
    other arm of `v ? ... : VALUE` on it;
  - ${NAME:-VALUE} in a shell script.
The row's default then starts with that value in backticks (`5`; numbers
compare as numbers); a default the code gives as none is written in words
("none"). A default the code computes is written in words too.

  settings_table.py SOURCE_ROOT
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
SKIP_DIRS = {".git", "node_modules", "__pycache__"}
TEST_DIRS = ("tests", "bench", "testkit")
C_EXT = (".c", ".cc", ".cpp", ".h", ".hpp")
SH_EXT = (".sh",)
JS_EXT = (".mjs", ".js")

NAME = r"LUMORA_[A-Z0-9_]+"
C_LITERAL = re.compile(r'"(' + NAME + r')=?"')
SH_READ = re.compile(r"\$\{?(" + NAME + r")\b")
JS_READ = re.compile(r"process\.env(?:\.(" + NAME + r")|\[[\"'](" + NAME + r")[\"']\])")


def rel(path):
    return os.path.relpath(path, ROOT)


def source_files():
    for top, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not (top == ROOT and d.startswith("build")))
        for f in sorted(files):
            if f.endswith(C_EXT + SH_EXT + JS_EXT):
                yield os.path.join(top, f)


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


class Read:
    """One place a source reads a name."""

    def __init__(self, name, path, line):
        self.name, self.path, self.line = name, path, line

    @property
    def where(self):
        return f"{rel(self.path)}:{self.line}"

    @property
    def by_program(self):
        return rel(self.path).split(os.sep)[0] not in TEST_DIRS


def scan_reads():
    reads = []
    for path in source_files():
        text = read_text(path)
        for n, line in enumerate(text.split("\n"), 1):
            if path.endswith(C_EXT):
                names = C_LITERAL.findall(line)
            elif path.endswith(SH_EXT):
                if line.lstrip().startswith("#"):
                    continue
                names = SH_READ.findall(line)
            else:
                names = [a or b for a, b in JS_READ.findall(line)]
            reads += [Read(name, path, n) for name in names]
    return reads


# --- the code's defaults -------------------------------------------------

_headers = None


def headers():
    global _headers
    if _headers is None:
        _headers = [(p, read_text(p)) for p in source_files() if p.endswith(C_EXT) and Read("", p, 0).by_program]
    return _headers


def cpp_number(expr):
    """The value of a whole-number expression of literals, or None."""
    e = re.sub(r"(?<=\d)'(?=\d)", "", expr.strip())
    e = re.sub(r"(?<=\d)(?:[uU]?[lL]{0,2}|[lL]{1,2}[uU])\b", "", e)
    if not re.fullmatch(r"[\d\s+\-*/()]+", e) or not re.search(r"\d", e):
        return None
    try:
        return str(int(eval(e.replace("/", "//"), {"__builtins__": {}})))
    except Exception:
        return None


def declared(member):
    """Initializers of `TYPE member = EXPR;` (or `TYPE member;`) in the program sources."""
    found = []
    pattern = re.compile(r"^\s*(?:static\s+|inline\s+|constexpr\s+|const\s+)*([\w:<>]+)\s+" + re.escape(member) +
                         r"\s*(?:=\s*(.+?)|\{(.*?)\})?;", re.M)
    for path, text in headers():
        for m in pattern.finditer(text):
            found.append((m.group(1), m.group(2) if m.group(2) is not None else m.group(3)))
    return found


def value_of(expr, type_name=None, depth=0):
    """The value a C++ expression names: a literal, a constant, a member; None if computed."""
    if expr is None or expr.strip() == "":
        if type_name in ("std::string", "string"):
            return ""
        if type_name == "bool":
            return "0"
        if type_name in ("int", "long", "unsigned", "std::size_t", "size_t", "double", "long long"):
            return "0"
        return None
    e = expr.strip()
    if re.fullmatch(r'"(?:[^"\\]|\\.)*"', e):
        return e[1:-1]
    if e in ("true", "false"):
        return "1" if e == "true" else "0"
    number = cpp_number(e)
    if number is not None:
        return number
    if re.fullmatch(r"\d+\.\d*", e):
        return e
    m = re.fullmatch(r"(?:[\w]+::)*(\w+)|(?:\w+(?:\.|->))+(\w+)", e)
    if m and depth < 4:
        values = {value_of(init, t, depth + 1) for t, init in declared(m.group(1) or m.group(2))}
        if len(values) == 1:
            return values.pop()
    return None


def settings_members():
    """NAME -> (member of runtime::Settings, where) from readSettings."""
    path = os.path.join(ROOT, "server", "main.cpp")
    text = read_text(path)
    start = text.find("void readSettings(")
    if start < 0:
        return {}
    end = text.find("\n}", start)
    body = text[start:end]
    first_line = text[:start].count("\n") + 1
    spots = [(m.group(1), m.start()) for m in C_LITERAL.finditer(body)]
    members = {}
    for i, (name, at) in enumerate(spots):
        region = body[at:spots[i + 1][1] if i + 1 < len(spots) else len(body)]
        m = re.search(r"\bs\.(\w+)", region)
        if m:
            members[name] = (m.group(1), f"{rel(path)}:{first_line + body[:at].count(chr(10))}")
    return members


def settings_member_value(member):
    path = os.path.join(ROOT, "runtime", "frame", "page.h")
    text = read_text(path)
    start = text.find("struct Settings {")
    body = text[start:text.find("\n};", start)]
    m = re.search(r"^\s*([\w:<>]+(?:\s+long)?)\s+" + re.escape(member) + r"\s*(?:=\s*(.+?))?;", body, re.M)
    return value_of(m.group(2), m.group(1)) if m else None


def first_argument(text):
    """The first argument of a call's remaining arguments, up to a comma or
    the closing parenthesis at its own depth."""
    depth = 0
    for n, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return text[:n]
            depth -= 1
        elif c == "," and depth == 0:
            return text[:n]
    return None


def default_at(read, lines, spelled=None):
    """The default the code gives next to one read, or None."""
    i = read.line - 1
    line = lines[i]
    # A reader called with the name (or the constant that holds it) and the
    # default right after it.
    m = re.search(r'\w+\(\s*(?:std::string\(\s*)?' + re.escape(spelled or '"' + read.name + '"') + r'\s*\)?\s*,', line)
    if m and "getenv" not in line:
        value = value_of(first_argument(line[m.end():]))
        if value is not None:
            return value
    # A variable given its default just before, then set from the setting.
    if i > 0:
        m = re.search(r"(\w+)\s*=\s*([^;=]+);\s*$", lines[i - 1])
        if m and re.search(r"\b" + m.group(1) + r"\s*=[^=]", "\n".join(lines[i:i + 3])):
            value = value_of(m.group(2))
            if value is not None:
                return value
    # An unset setting's value returned right after the read, or the other
    # arm of a choice made on the read.
    for follow in lines[i:i + 3]:
        m = re.search(r"if\s*\(\s*!\s*\w+.*\)\s*return\s+([^;]+);", follow)
        if m:
            return value_of(m.group(1))
    for follow in lines[i:i + 3]:
        m = re.search(r"\?.*(?<!:):(?!:)\s*([^;?()]+?)\s*;", follow)
        if m:
            value = value_of(m.group(1))
            if value is not None:
                return value
    return None


def code_defaults(reads):
    """NAME -> (value, where) where the code writes its default as a value."""
    defaults = {}
    disagree = {}
    members = settings_members()
    for name, (member, where) in members.items():
        value = settings_member_value(member)
        if value is not None:
            defaults.setdefault(name, []).append((value, where + f" (Settings::{member})"))
    lines_of = {}
    constants = {}
    for r in reads:
        if not r.by_program or not r.path.endswith(C_EXT) or r.name in members:
            continue
        lines = lines_of.setdefault(r.path, read_text(r.path).split("\n"))
        m = re.search(r"(k\w+)\s*=\s*\"" + r.name + '"', lines[r.line - 1])
        if m:
            constants[m.group(1)] = r.name
            continue
        value = default_at(r, lines)
        if value is not None:
            defaults.setdefault(r.name, []).append((value, r.where))
    # A name held in a constant is read where the constant is.
    for path, text in headers():
        lines = text.split("\n")
        for n, line in enumerate(lines, 1):
            for constant, name in constants.items():
                if re.search(r"(?:getenv|\w+Setting)\([^;]*\b" + constant + r"\b", line):
                    value = default_at(Read(name, path, n), lines, constant)
                    if value is not None:
                        defaults.setdefault(name, []).append((value, f"{rel(path)}:{n}"))
    for r in reads:
        if r.by_program and r.path.endswith(SH_EXT):
            line = read_text(r.path).split("\n")[r.line - 1]
            for m in re.finditer(r"\$\{" + r.name + r":?-([^}]*)\}", line):
                if m.group(1):
                    defaults.setdefault(r.name, []).append((m.group(1).strip("\"'"), r.where))
    result = {}
    for name, found in defaults.items():
        values = {v for v, _ in found}
        if len(values) > 1:
            disagree[name] = found
        result[name] = found[0]
    return result, disagree


# --- the README ----------------------------------------------------------

def readme_table():
    path = os.path.join(ROOT, "README.md")
    lines = read_text(path).split("\n")
    problems = []
    try:
        start = lines.index("## Settings")
    except ValueError:
        return {}, [], [], ["README.md has no section \"## Settings\""]
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    rows, listed = {}, []
    in_list = False
    for n in range(start + 1, end):
        line = lines[n]
        where = f"README.md:{n + 1}"
        if line.startswith("|"):
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if cells[0] in ("setting",) or set(cells[0]) <= set("-: "):
                continue
            if cells[0].startswith("**"):
                continue
            m = re.fullmatch(r"`(" + NAME + r")`", cells[0])
            if not m or len(cells) != 5:
                problems.append(f"{where}: a row of the table is | `LUMORA_NAME` | default | unit | what it bounds or"
                                f" chooses | read by |, not: {line}")
                continue
            if m.group(1) in rows:
                problems.append(f"{where}: a second row for {m.group(1)} (the first is {rows[m.group(1)]['where']})")
                continue
            rows[m.group(1)] = {"default": cells[1], "unit": cells[2], "reader": cells[4], "where": where}
        elif line.startswith("Not settings"):
            in_list = True
        elif in_list:
            if not line.strip():
                in_list = not listed
                continue
            if line.startswith("- "):
                m = re.match(r"- `(" + NAME + r"\*?)`", line)
                if not m:
                    problems.append(f"{where}: an entry of the list of names that are not settings starts with"
                                    f" `LUMORA_NAME`: {line}")
                    continue
                listed.append((m.group(1), where))
    return rows, listed, problems, []


def listed_match(entry, name):
    return name.startswith(entry[:-1]) if entry.endswith("*") else name == entry


READERS = {"server": "lumora-server", "config": "DbLinkSetup", "backup": "QuellinBackUp"}


def reader_of(read):
    r = rel(read.path)
    if r == os.path.join("deploy", "hosts.sh"):
        return "deploy/hosts.sh"
    if r in ("run.sh",):
        return r
    top = r.split(os.sep)[0]
    if top in READERS:
        return READERS[top]
    if top in ("platform", "deploy", "scripts"):
        return None  # shared by every program, or a script of its own
    return "lumora-server"  # runtime/ and the modules' pages


def main():
    reads = scan_reads()
    rows, listed, problems, fatal = readme_table()
    if fatal:
        print("\n".join(fatal))
        return 1
    by_name = {}
    for r in reads:
        by_name.setdefault(r.name, []).append(r)

    def places(name, program_only=False):
        found = [r.where for r in by_name.get(name, []) if r.by_program or not program_only]
        return ", ".join(found[:3]) + (f" and {len(found) - 3} more" if len(found) > 3 else "")

    def in_list(name):
        return any(listed_match(e, name) for e, _ in listed)

    for name in sorted(by_name):
        if name not in rows and not in_list(name):
            if any(r.by_program for r in by_name[name]):
                problems.append(f"README.md, Settings: no row for {name}, which {places(name, True)} reads; add"
                                f" | `{name}` | default | unit | what it bounds or chooses | read by | to its group")
            else:
                problems.append(f"README.md, Settings: {name}, read only by tests or benches ({places(name)}), is"
                                f" missing from the list of names that are not settings")
    for entry, where in listed:
        if not any(listed_match(entry, n) for n in by_name):
            problems.append(f"{where}: the list of names that are not settings names {entry}, which nothing reads")
        for name in rows:
            if listed_match(entry, name):
                problems.append(f"{rows[name]['where']}: {name} has a row and stands in the list of names that are"
                                f" not settings ({where})")

    defaults, disagree = code_defaults(reads)
    for name, row in sorted(rows.items()):
        where = row["where"]
        program_reads = [r for r in by_name.get(name, []) if r.by_program]
        if not program_reads:
            users = places(name)
            problems.append(f"{where}: row {name}: no program reads it" +
                            (f" (only tests or benches: {users})" if users else ""))
            continue
        cell = row["reader"]
        if "every program" not in cell:
            for program in sorted({reader_of(r) for r in program_reads} - {None}):
                if program not in cell:
                    at = ", ".join(r.where for r in program_reads if reader_of(r) == program)
                    problems.append(f"{where}: row {name}: its last column does not name {program}, which reads it"
                                    f" ({at})")
        if name in disagree:
            problems.append(f"{where}: row {name}: the programs' defaults differ: " +
                            ", ".join(f"`{v}` ({w})" for v, w in disagree[name]))
            continue
        m = re.match(r"`([^`]*)`", row["default"])
        written = m.group(1) if m else None
        if name in defaults:
            value, at = defaults[name]
            if value == "":
                if written is not None:
                    problems.append(f"{where}: row {name}: default `{written}`, but the program has none ({at});"
                                    f" write \"none\"")
            elif written is None:
                problems.append(f"{where}: row {name}: the default is written in words, the program's is `{value}`"
                                f" ({at}); start the cell with `{value}`")
            elif written != value and not (cpp_number(written) is not None and cpp_number(written) == cpp_number(value)):
                problems.append(f"{where}: row {name}: default `{written}`, the program's is `{value}` ({at})")
        elif written is not None:
            problems.append(f"{where}: row {name}: the default `{written}` cannot be checked: the code computes its"
                            f" default ({places(name, True)}); write it in words, or give the code's default as a"
                            f" value this test reads (see its head)")

    if problems:
        print(f"{len(problems)} problem(s) with the table of settings in README.md:")
        print("\n".join("  " + p for p in problems))
        return 1
    checked = sum(1 for n in rows if n in defaults)
    print(f"{len(rows)} settings, {checked} defaults checked against the code, {len(listed)} names that are not"
          f" settings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
