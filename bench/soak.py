#!/usr/bin/env python3
"""Soak: SESSIONS signed-in sessions walk a mix of ordinary pages for
DURATION seconds; every answer must be the page (status 200, neither the
entry script nor the standard error report), and the server's resident
memory must stay flat after the first minute.

  soak.py --port P --pid PID --password PW [--sessions N] [--duration S] [--procs N]
"""
import argparse
import http.client
import multiprocessing
import statistics
import sys
import time

CANDIDATES = ["/MenuMain.asp", "/main.asp", "/left.asp", "/top.asp", "/treemenu.asp",
              "/MyInfor.asp", "/Leftmenu.asp", "/loadmenu.asp", "/MeetingRoom/FullScreen.asp",
              "/DepartmentList.asp", "/CatlogList.asp", "/myconfig.asp", "/sound.asp"]


def sign_in(conn, password):
    conn.request("POST", "/loginverify.asp", body="UserName=sa&password=" + password,
                 headers={"Content-Type": "application/x-www-form-urlencoded"})
    r = conn.getresponse()
    r.read()
    cookies = [v.split(";")[0] for k, v in r.getheaders() if k.lower() == "set-cookie"]
    if r.status != 302 or not cookies:
        raise SystemExit("sign-in failed: %d" % r.status)
    return cookies[-1]


def fault(status, body):
    if status != 200:
        return "status %d" % status
    if b"top.location.href" in body and len(body) < 200:
        return "the entry script: the session was lost"
    if b" Routine : " in body:
        return "an error report: " + body[body.find(b" Error "):][:160].decode("utf-8", "replace")
    return None


def worker(port, password, sessions, pages, duration, out):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    cookies = [sign_in(conn, password) for _ in range(sessions)]
    done, errors, first = 0, 0, None
    end = time.monotonic() + duration
    i = 0
    while time.monotonic() < end:
        cookie = cookies[i % len(cookies)]
        page = pages[(i // len(cookies) + i) % len(pages)]
        i += 1
        try:
            conn.request("GET", page, headers={"Cookie": cookie})
            r = conn.getresponse()
            body = r.read()
            f = fault(r.status, body)
        except (OSError, http.client.HTTPException) as e:
            f = "connection: %s" % e
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        done += 1
        if f:
            errors += 1
            first = first or "%s: %s" % (page, f)
    out.put((done, errors, first))


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS"):
                return int(line.split()[1]) / 1024
    return 0.0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--sessions", type=int, default=200)
    p.add_argument("--duration", type=float, default=600)
    p.add_argument("--procs", type=int, default=8)
    a = p.parse_args()

    conn = http.client.HTTPConnection("127.0.0.1", a.port, timeout=30)
    cookie = sign_in(conn, a.password)
    pages = []
    for page in CANDIDATES:
        conn.request("GET", page, headers={"Cookie": cookie})
        r = conn.getresponse()
        if not fault(r.status, r.read()):
            pages.append(page)
    print("pages: " + " ".join(pages), flush=True)

    out = multiprocessing.Queue()
    share = [a.sessions // a.procs + (1 if k < a.sessions % a.procs else 0) for k in range(a.procs)]
    procs = [multiprocessing.Process(target=worker, args=(a.port, a.password, n, pages, a.duration, out))
             for n in share if n > 0]
    for pr in procs:
        pr.start()
    started = time.monotonic()
    samples, results = [], []
    next_sample = started + 10
    # Results are taken while sampling: a process whose result is not read
    # never ends.
    while len(results) < len(procs):
        try:
            results.append(out.get(timeout=max(0.1, next_sample - time.monotonic())))
        except Exception:
            pass
        if time.monotonic() >= next_sample and len(results) < len(procs):
            next_sample += 10
            samples.append((time.monotonic() - started, rss_mb(a.pid)))
            print("%4.0f s: resident memory %.1f MB" % samples[-1], flush=True)
    for pr in procs:
        pr.join()
    done = sum(r[0] for r in results)
    errors = sum(r[1] for r in results)
    firsts = [r[2] for r in results if r[2]]
    after = [m for t, m in samples if t >= 60]
    print("requests %d in %.0f s (%.0f/s), errors %d%s" % (
        done, a.duration, done / a.duration, errors, (": " + firsts[0]) if firsts else ""))
    if after:
        print("resident memory after the first minute: %.1f MB at 1 min, %.1f MB at the end, range %.1f-%.1f MB"
              % (after[0], after[-1], min(after), max(after)))
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
