#!/usr/bin/env python3
"""Every program the README runs from build/bin is built by ./run.sh.

The README names programs as build/bin/NAME (in its commands and its text).
./run.sh configures the tree and builds the targets of its `cmake --build
... --target A B C` line. This test configures the tree as run.sh does, in a
folder of its own, asks CMake for its code model (the file API), and fails,
naming the README line, when a program the README names is made by no
target, or by none that run.sh's targets are or depend on.

  readme_programs.py SOURCE_ROOT
"""
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))


def readme_programs():
    """NAME -> the first README line that names build/bin/NAME."""
    found = {}
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            for name in re.findall(r"build/bin/([A-Za-z0-9_.-]+)", line):
                found.setdefault(name.rstrip("."), n)
    return found


def run_sh():
    """run.sh's configure arguments and the targets it builds."""
    with open(os.path.join(ROOT, "run.sh"), encoding="utf-8") as f:
        lines = [l.strip() for l in f if not l.lstrip().startswith("#")]
    configure = next((l for l in lines if re.match(r"cmake\s+-S\b", l)), None)
    build = next((l for l in lines if re.match(r"cmake\s+--build\b", l)), None)
    if not configure or not build:
        raise SystemExit("run.sh: no `cmake -S` and `cmake --build` lines found")
    words = shlex.split(build.split(">")[0])
    if "--target" not in words:
        raise SystemExit(f"run.sh builds everything, not named targets: {build}")
    targets = words[words.index("--target") + 1:]
    options = [w for w in shlex.split(configure.split(">")[0]) if w.startswith("-D")]
    return options, targets


def code_model(options):
    """The targets of a fresh configuration: name -> (made paths, dependencies)."""
    scratch = tempfile.mkdtemp(prefix="readme-programs-")
    query = os.path.join(scratch, ".cmake", "api", "v1", "query")
    os.makedirs(query)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    done = subprocess.run(["cmake", "-S", ROOT, "-B", scratch] + options, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit("the tree does not configure as run.sh configures it:\n" + done.stdout + done.stderr)
    reply = os.path.join(scratch, ".cmake", "api", "v1", "reply")
    model = json.load(open(glob.glob(os.path.join(reply, "codemodel-v2-*.json"))[0]))
    targets = {}
    names = {}
    for t in model["configurations"][0]["targets"]:
        detail = json.load(open(os.path.join(reply, t["jsonFile"])))
        made = {os.path.normpath(a["path"]) for a in detail.get("artifacts", [])}
        # Files a custom command writes (the restart script) are its
        # target's generated sources, named by their rule.
        for s in detail.get("sources", []):
            if s.get("isGenerated"):
                path = s["path"][:-len(".rule")] if s["path"].endswith(".rule") else s["path"]
                made.add(os.path.normpath(os.path.relpath(path, scratch) if os.path.isabs(path) else path))
        targets[t["id"]] = (t["name"], made, [d["id"] for d in detail.get("dependencies", [])])
        names[t["name"]] = t["id"]
    subprocess.run(["rm", "-rf", scratch])
    return targets, names


def main():
    programs = readme_programs()
    if not programs:
        print("README.md names no build/bin program")
        return 1
    options, wanted = run_sh()
    targets, names = code_model(options)
    problems = []
    unknown = [t for t in wanted if t not in names]
    if unknown:
        problems.append(f"run.sh builds targets the tree does not have: {', '.join(unknown)}")
    built, todo = set(), [names[t] for t in wanted if t in names]
    while todo:
        t = todo.pop()
        if t in built:
            continue
        built.add(t)
        todo += targets[t][2]
    made_by = {}
    for tid, (name, made, _) in targets.items():
        for path in made:
            made_by.setdefault(path, []).append(tid)
    for program, line in sorted(programs.items(), key=lambda p: p[1]):
        path = os.path.join("bin", program)
        makers = made_by.get(path, [])
        if not makers:
            problems.append(f"README.md:{line}: build/bin/{program}: no target of the tree makes it")
        elif not any(m in built for m in makers):
            problems.append(f"README.md:{line}: build/bin/{program} is made by {', '.join(targets[m][0] for m in makers)},"
                            f" which run.sh's targets ({' '.join(wanted)}) neither are nor depend on")
    if problems:
        print("\n".join(problems))
        return 1
    print(f"{len(programs)} programs the README runs from build/bin, all built by run.sh ({' '.join(wanted)}):"
          f" {', '.join(sorted(programs))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
