#!/usr/bin/env python3
"""A visitor of the portal filling the upload folder from one address, for
bench/portal_fill.sh.

  register: each thread registers a new account, signs it in and sends it
            pictures until a receiver refuses, then registers the next.
  requests: one customer sends pictures until refused, then saves a help-desk
            request that lists them, again and again.
  text:     each thread's customer saves help-desk requests without files,
            each with PICTURE_BYTES of content, under any number of his shape.
  apply:    each thread applies for staff accounts under fresh names, each
            application with PICTURE_BYTES of remark.
With SPREAD "48", every request claims (as X-Real-IP, for a server that
trusts this client as its balancer) another /64 of one /48.

Prints "registrations R pictures P" (what the server answered as stored;
for text and apply, P counts the stores).
Usage: portal_fill.py BASE SECONDS THREADS register|requests|text|apply [PICTURE_BYTES] [TYPE] [SPREAD]
"""
import random
import http.client
import sys
import threading
import time
import urllib.parse
import uuid

BASE, SECONDS, THREADS, MODE = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
SIZE = int(sys.argv[5]) if len(sys.argv) > 5 else 1_000_000
URL = urllib.parse.urlsplit(BASE)
GIF = b"GIF89a\x01\x00\x01\x00\x80\x00\x00" + b"\0" * (SIZE - 13)
REFUSED = "文件格式不正确".encode()
SPREAD = sys.argv[7] if len(sys.argv) > 7 else ""
counts = {"registrations": 0, "pictures": 0}
lock = threading.Lock()


def add(key):
    with lock:
        counts[key] += 1


class Browser:
    def __init__(self):
        self.conn = http.client.HTTPConnection(URL.hostname, URL.port, timeout=120)
        self.cookie = ""

    def send(self, method, path, body=b"", ctype=None):
        headers = {"Cookie": self.cookie} if self.cookie else {}
        if SPREAD == "48":
            headers["X-Real-IP"] = f"2001:db8:77:{random.randrange(65536):x}::1"
        if ctype:
            headers["Content-Type"] = ctype
        self.conn.request(method, path, body, headers)
        r = self.conn.getresponse()
        data = r.read()
        for k, v in r.getheaders():
            if k.lower() == "set-cookie" and v.startswith("LumoraSession="):
                self.cookie = v.split(";")[0]
        return r.status, r.getheader("Location") or "", data

    def multipart(self, path, fields, files=()):
        b = uuid.uuid4().hex
        parts = [f'--{b}\r\nContent-Disposition: form-data; name="{k}"\r\n\r\n{v}\r\n'.encode() for k, v in fields]
        for name, data in files:
            parts.append(f'--{b}\r\nContent-Disposition: form-data; name="{name}"; filename="a.gif"\r\n'
                         f"Content-Type: image/gif\r\n\r\n".encode() + data + b"\r\n")
        parts.append(f"--{b}--\r\n".encode())
        return self.send("POST", path, b"".join(parts), f"multipart/form-data; boundary={b}")

    def picture(self):
        """The stored picture's name, or None when refused."""
        _, _, body = self.multipart("/HelpDesk/upfile.asp", [], [("file1", GIF)])
        if REFUSED in body or b"ContentPicture" not in body:
            return None
        add("pictures")
        return body.split(b'ContentPicture.value += "*')[1].split(b'"')[0].decode()


def register(browser, account):
    fields = [("addoreditinfo", "add"), ("UserName", account), ("TureName", "王五"), ("UserPassWord", "Pass_01"),
              ("PassWord", "Pass_01"), ("EmailAddress", "w@lumora.cn")]
    _, location, _ = browser.multipart("/HomeNewCustomerDO.asp", fields)
    if "MessageBoxNone" not in location:
        return False
    add("registrations")
    form = urllib.parse.urlencode({"username": account, "password": "Pass_01", "action": "login"})
    browser.send("POST", "/customerhome/systemfile/login.asp", form, "application/x-www-form-urlencoded")
    return True


def registering(n, end):
    k = 0
    while time.time() < end:
        b = Browser()
        k += 1
        if not register(b, f"v{n}x{k}x{uuid.uuid4().hex[:6]}"):
            continue
        while time.time() < end and b.picture():
            pass


def requesting(end, account, request_type):
    b = Browser()
    register(b, account)
    k, last = 0, ""
    while time.time() < end:
        names = []
        while time.time() < end:
            name = b.picture()
            if not name:
                break
            names.append(name)
        k += 1
        body = "".join(f'<img src="../file/{n}">' for n in names)
        # The number carries the second: one request a second at most.
        while time.strftime("%Y%m%d%H%M%S") == last:
            time.sleep(0.05)
        last = time.strftime("%Y%m%d%H%M%S")
        number = account + "-" + last
        b.multipart("/HelpDesk/HomeQA_ManageDo.asp",
                    [("AddOrEdit", ""), ("QANumber", number), ("ReqTypeID", request_type), ("ImpDegree", "A"),
                     ("ODSubject", f"s{k}"), ("ContentPicture", "".join("*" + n for n in names)), ("ODContent", body)])


def texting(end, account, request_type):
    b = Browser()
    register(b, account)
    # Letters at random: a server engine compresses a repeated one away.
    content = "<p>" + "".join(random.choices("abcdefghijklmnopqrstuvwxyz", k=SIZE)) + "</p>"
    while time.time() < end:
        number = account + "-" + "".join(random.choice("0123456789") for _ in range(14))
        _, location, _ = b.multipart("/HelpDesk/HomeQA_ManageDo.asp",
                                     [("AddOrEdit", ""), ("QANumber", number), ("ReqTypeID", request_type),
                                      ("ImpDegree", "A"), ("ODSubject", "s"), ("ContentPicture", ""),
                                      ("ODContent", content)])
        if location and "MessageBox" not in location:
            add("pictures")


def applying(n, end):
    b = Browser()
    remark = "".join(random.choices("abcdefghijklmnopqrstuvwxyz", k=SIZE))
    k = 0
    while time.time() < end:
        k += 1
        form = urllib.parse.urlencode({"UserName": f"a{n}x{k}x{uuid.uuid4().hex[:4]}"[:16], "TureName": "李四",
                                       "UserPassWord": "Pass_01", "PassWord": "Pass_01", "DepartMentID": "1",
                                       "UserRemark": remark})
        _, location, body = b.send("POST", "/NewRegisterDo.asp", form, "application/x-www-form-urlencoded")
        if "恭喜您注册成功" in urllib.parse.unquote(location) or "恭喜您注册成功".encode() in body:
            add("pictures")


end = time.time() + SECONDS
if MODE == "register":
    threads = [threading.Thread(target=registering, args=(n, end)) for n in range(THREADS)]
elif MODE == "text":
    threads = [threading.Thread(target=texting, args=(end, f"t{uuid.uuid4().hex[:8]}", sys.argv[6]))
               for _ in range(THREADS)]
elif MODE == "apply":
    threads = [threading.Thread(target=applying, args=(n, end)) for n in range(THREADS)]
else:
    threads = [threading.Thread(target=requesting, args=(end, f"q{uuid.uuid4().hex[:8]}", sys.argv[6]))]
for t in threads:
    t.start()
for t in threads:
    t.join()
print(f"registrations {counts['registrations']} pictures {counts['pictures']}")
