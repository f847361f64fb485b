"""The chat rooms' load, as the chat windows make it: signed-in browsers
(each an account of its own, keeping its cookies on one connection) poll on
the windows' own periods, some post between polls, and every request's
time is taken from the client's side. Prints the polls' and posts' median,
p99 and longest times, the statements of a poll (the server's
X-Lumora-Statements) and the shared-value retries (X-Lumora-Shared-Retries)
over the updates made.

  chat_load.py meeting URL PASSWORD ROOM ACCOUNT... [--period S] [--posters N] [--duration S]
  chat_load.py discussion URL PASSWORD ACCOUNT... [--period S] [--posters N] [--duration S]
  chat_load.py roomlist URL PASSWORD ACCOUNT [--requests N] [--expect TEXT]
"""
import argparse
import http.client
import statistics
import sys
import threading
import time
import urllib.parse


class Browser:
    def __init__(self, base):
        u = urllib.parse.urlsplit(base)
        self.base, self.host, self.port = base, u.hostname, u.port
        self.conn = None
        self.cookies = {}

    def send(self, method, path, form=None, headers=None):
        """The answer, its body and the seconds it took."""
        h = dict(headers or {})
        if self.cookies:
            h["Cookie"] = "; ".join("%s=%s" % kv for kv in self.cookies.items())
        body = None
        if form is not None:
            body = urllib.parse.urlencode(form)
            h["Content-Type"] = "application/x-www-form-urlencoded"
        if self.conn is None:
            self.conn = http.client.HTTPConnection(self.host, self.port, timeout=30)
            self.conn.connect()
        start = time.perf_counter()
        self.conn.request(method, path, body=body, headers=h)
        r = self.conn.getresponse()
        data = r.read()
        took = time.perf_counter() - start
        for k, v in r.getheaders():
            if k.lower() == "set-cookie":
                name, _, rest = v.partition("=")
                self.cookies[name.strip()] = rest.split(";")[0]
        if r.getheader("Connection", "").lower() == "close":
            self.conn.close()
            self.conn = None
        return r, data.decode("utf-8", "replace"), took

    def sign_in(self, account, password):
        self.send("GET", "/login.asp")
        r, _, _ = self.send("POST", "/loginverify.asp", {"UserName": account, "password": password})
        if r.status != 302:
            sys.exit("%s could not sign in (%d)" % (account, r.status))


def sign_in_all(url, password, accounts):
    browsers = [Browser(url) for _ in accounts]
    threads = [threading.Thread(target=b.sign_in, args=(a, password)) for b, a in zip(browsers, accounts)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return browsers


class Tally:
    def __init__(self):
        self.lock = threading.Lock()
        self.times = {}
        self.statements = {}
        self.retries = 0
        self.failures = []

    def add(self, kind, r, took, ok):
        with self.lock:
            self.times.setdefault(kind, []).append(took)
            self.statements.setdefault(kind, []).append(int(r.getheader("X-Lumora-Statements") or 0))
            self.retries += int(r.getheader("X-Lumora-Shared-Retries") or 0)
            if not ok:
                self.failures.append(kind)


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, max(0, int(round(p / 100.0 * len(s))) - 1))]


def report(label, tally, updates_per):
    print(label)
    updates = 0
    for kind, times in sorted(tally.times.items()):
        ms = [t * 1000 for t in times]
        print("  %-5s %5d requests: median %.2f ms, p99 %.2f ms, longest %.2f ms; %s statements each (median)"
              % (kind, len(ms), statistics.median(ms), percentile(ms, 99), max(ms),
                 statistics.median(tally.statements[kind])))
        updates += len(times) * updates_per.get(kind, 0)
    print("  shared-value retries: %d over %d updates" % (tally.retries, updates))
    if tally.failures:
        print("  FAILED answers: %d" % len(tally.failures))
        sys.exit(1)


def run_windows(browsers, period, posters, duration, poll, post):
    """Each browser polls every `period` seconds, the first `posters` also
    post once a period, half way between their polls; the starts are spread
    evenly over one period."""
    start = time.monotonic() + 0.5
    end = start + duration

    def window(i, b):
        events = []
        t = start + i * period / len(browsers)
        while t < end:
            events.append((t, poll))
            if i < posters:
                events.append((t + period / 2, post))
            t += period
        for n, (at, action) in enumerate(sorted(events, key=lambda e: e[0])):
            if at >= end:
                break
            wait = at - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            action(b, i, n)

    threads = [threading.Thread(target=window, args=(i, b)) for i, b in enumerate(browsers)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def meeting(a):
    browsers = sign_in_all(a.url, a.password, a.accounts)
    for b in browsers:
        r, _, _ = b.send("GET", "/ChatMeeting/ISPassword.asp?OAID=%s" % a.room)
        if r.status != 302:
            sys.exit("the room did not admit (%d)" % r.status)
    referer = {"Referer": a.url + "/ChatMeeting/chat.asp"}
    tally = Tally()
    seen = {"members": 0, "lines": 0}

    def poll(b, i, n):
        r, body, took = b.send("GET", "/ChatMeeting/chatout.asp?%d" % n, headers=referer)
        ok = r.status == 200 and "ChatList.innerHTML" in body
        tally.add("poll", r, took, ok)
        marker = body.find(" 人")
        if ok and marker > 0:
            count = body[body.rfind("：", 0, marker) + 1:marker]
            with tally.lock:
                seen["members"] = max(seen["members"], int(count) if count.isdigit() else 0)
                seen["lines"] = max(seen["lines"], body.count("压测 "))

    def post(b, i, n):
        q = urllib.parse.urlencode({"OnlyTo": "", "who": "全部", "Bold": "0", "Italy": "0",
                                    "txt": "<font color=black>", "body": "压测 %d-%d" % (i, n),
                                    "endtxt": "</font>", "r": n})
        r, body, took = b.send("GET", "/ChatMeeting/chatout.asp?" + q, headers=referer)
        tally.add("post", r, took, r.status == 200 and "压测 %d-%d" % (i, n) in body)

    run_windows(browsers, a.period, a.posters, a.duration, poll, post)
    report("meeting room, %d members polling every %g s, %d of them posting once a period (%g s)"
           % (len(browsers), a.period, a.posters, a.duration), tally, {"poll": 1, "post": 2})
    print("  most members a poll saw: %d; most lines of this run on one board: %d"
          % (seen["members"], seen["lines"]))


def discussion(a):
    browsers = sign_in_all(a.url, a.password, a.accounts)
    for b in browsers:
        b.send("GET", "/ChatMain.asp")
    tally = Tally()

    def poll(b, i, n):
        r, body, took = b.send("GET", "/ChatShow.asp")
        tally.add("poll", r, took, r.status == 200 and "this.location.reload()" in body)

    def post(b, i, n):
        text = "压测 %d-%d" % (i, n)
        r, body, took = b.send("POST", "/ChatOut.asp", {"username": "所有人", "oldsays": text})
        tally.add("post", r, took, r.status == 200 and text in body)

    run_windows(browsers, a.period, a.posters, a.duration, poll, post)
    report("discussion room, %d sessions polling every %g s, %d of them posting once a period (%g s)"
           % (len(browsers), a.period, a.posters, a.duration), tally, {"post": 1})


def roomlist(a):
    (b,) = sign_in_all(a.url, a.password, a.accounts)
    tally = Tally()
    size = 0
    for _ in range(a.requests):
        r, body, took = b.send("GET", "/ChatMeeting/OA_RoomList.asp")
        tally.add("list", r, took, r.status == 200 and a.expect in body)
        size = len(body.encode("utf-8"))
    rows = body.count('name="button1"')
    ms = [t * 1000 for t in tally.times["list"]]
    print("room list of %d rooms (%d bytes): median %.2f ms, p99 %.2f ms over %d requests; %d statements"
          % (rows, size, statistics.median(ms), percentile(ms, 99), len(ms), statistics.median(tally.statements["list"])))
    if tally.failures:
        sys.exit("the room list did not show %r" % a.expect)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("mode", choices=["meeting", "discussion", "roomlist"])
    p.add_argument("url")
    p.add_argument("password")
    p.add_argument("rest", nargs="+")
    p.add_argument("--period", type=float, default=6)
    p.add_argument("--posters", type=int, default=10)
    p.add_argument("--duration", type=float, default=60)
    p.add_argument("--requests", type=int, default=50)
    p.add_argument("--expect", default="")
    a = p.parse_args()
    if a.mode == "meeting":
        a.room, a.accounts = a.rest[0], a.rest[1:]
        meeting(a)
    elif a.mode == "discussion":
        a.accounts = a.rest
        discussion(a)
    else:
        a.accounts = a.rest[:1]
        roomlist(a)


if __name__ == "__main__":
    main()
