# One sign-in over HTTP from a loopback address, for the flood benches:
# its time, what it was told ("in", "wait", "wrong", "error" or "no answer";
# `no_account` names the answer for a name that is no account) and the
# cookies it was given.
import http.client
import time
import urllib.parse


def sign_in(port, name, password, address, cookie=None, timeout=60, no_account="wrong", real_ip=None,
            customer=False):
    # With `real_ip`, sent from `address` as a trusted balancer naming its
    # client; with `customer`, at the portal.
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout, source_address=(address, 0))
    headers = {"Content-Type": "application/x-www-form-urlencoded"}
    if cookie:
        headers["Cookie"] = cookie
    if real_ip:
        headers["X-Real-IP"] = real_ip
    t = time.monotonic()
    try:
        if customer:
            conn.request("POST", "/customerhome/systemfile/login.asp?action=login",
                         body="username=%s&password=%s" % (name, urllib.parse.quote(password)), headers=headers)
        else:
            conn.request("POST", "/loginverify.asp",
                         body="UserName=%s&password=%s" % (name, urllib.parse.quote(password)), headers=headers)
        r = conn.getresponse()
        r.read()
        location = urllib.parse.unquote(r.getheader("Location", ""))
        cookies = [v.split(";")[0] for k, v in r.getheaders() if k.lower() == "set-cookie"]
        what = ("in" if location.endswith("main.asp") or "登录成功" in location else "wait" if "过于频繁" in location
                else no_account if "账号不正确" in location else "wrong" if "不正确" in location else "error")
        return time.monotonic() - t, what, cookies
    except Exception:
        return time.monotonic() - t, "no answer", []
    finally:
        conn.close()
