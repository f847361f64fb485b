"""The public files of a host's served folders, listed from the folders
themselves, each with the address that names it exactly and the bytes a
host answers there: the first folder's file, spelled exactly or in another
letter case, before the next folder's."""
import os
import urllib.parse


def public_files(roots, private=()):
    """[(address, bytes)] for every file below the served folders, through
    their own links but not out of them, pages and the top "file" folder
    left out, and the files of `private`."""
    inside = [os.path.realpath(r) for r in roots]

    def served(path):
        real = os.path.realpath(path)
        return any(real == r or real.startswith(r + os.sep) for r in inside)

    found = {}
    for root in roots:
        for folder, dirs, names in os.walk(root, followlinks=True):
            dirs[:] = [d for d in dirs if served(os.path.join(folder, d))]
            for n in names:
                full = os.path.join(folder, n)
                if n.lower().endswith(".asp") or full in private or not served(full):
                    continue
                rel = os.path.relpath(full, root)
                if rel.split(os.sep)[0].lower() != "file":
                    found.setdefault(rel, full)

    def answered(rel):
        for root in roots:
            path = root
            for part in rel.split(os.sep):
                exact = os.path.join(path, part)
                if os.path.exists(exact):
                    path = exact
                    continue
                spelled = sorted(e for e in os.listdir(path) if e.lower() == part.lower()) if os.path.isdir(path) else []
                if not spelled:
                    break
                path = os.path.join(path, spelled[0])
            else:
                if os.path.isfile(path):
                    return path
        return None

    out = []
    for rel, full in sorted(found.items()):
        with open(answered(rel) or full, "rb") as f:
            out.append(("/" + "/".join(urllib.parse.quote(p, safe="") for p in rel.split(os.sep)), f.read()))
    return out


def sweep(connection, files, cookie=""):
    """The addresses of `files` that do not answer 200 with their bytes on
    the kept connection (http.client), with their statuses."""
    wrong = []
    for address, body in files:
        connection.request("GET", address, headers={"Cookie": cookie} if cookie else {})
        r = connection.getresponse()
        data = r.read()
        if r.status != 200 or data != body:
            wrong.append("%s %d" % (address, r.status))
    return wrong
