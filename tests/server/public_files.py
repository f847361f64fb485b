"""The public files of a host's served folders, listed from the folders
themselves, each with the address that names it exactly and the bytes a
host answers there: the first folder's file, spelled exactly or in another
letter case, before the next folder's."""
import http.client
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


class Reader:
    """A visitor, or sa signed in, on one kept connection."""

    def __init__(self, base, signed_in, password):
        u = urllib.parse.urlsplit(base)
        self.connection = http.client.HTTPConnection(u.hostname, u.port, timeout=60)
        self.cookie = ""
        self.name = "sa" if signed_in else "a visitor"
        if signed_in:
            self.get("/login.asp")
            body = urllib.parse.urlencode({"UserName": "sa", "password": password})
            status, headers, _ = self.request("POST", "/loginverify.asp", body,
                                              {"Content-Type": "application/x-www-form-urlencoded"})
            if status != 302 or "main.asp" not in headers.get("location", ""):
                raise SystemExit("sa could not sign in at %s: %d" % (base, status))

    def request(self, method, address, body=None, headers=None):
        h = dict(headers or {})
        if self.cookie:
            h["Cookie"] = self.cookie
        self.connection.request(method, address, body=body, headers=h)
        r = self.connection.getresponse()
        data = r.read()
        got = {k.lower(): v for k, v in r.getheaders()}
        for k, v in r.getheaders():
            if k.lower() == "set-cookie" and v.startswith("LumoraSession="):
                self.cookie = v.split(";", 1)[0]
        return r.status, got, data

    def get(self, address):
        status, _, data = self.request("GET", address)
        return status, data
