#!/usr/bin/env bash
# The pages behind a connection pooler: pgbouncer (Debian's) in
# pool_mode = transaction between one server and PostgreSQL, the startup
# settings on the role and `options` ignored, as the README says. SESSIONS
# (16) sa sessions view 27 pages at once for DURATION (10) seconds; a view
# is wrong when it carries the standard error report or its length is not
# the one that page has when viewed straight from the server alone. Prints
# the views and the wrong ones per page, with the load; then the same
# straight to PostgreSQL beside it.
#   bench/pooled.sh [--sessions N] [--duration S] [--keep-statements 0|1]
# SERVER_BIN=build/bin/lumora-server uses a build at hand.
set -euo pipefail
cd "$(dirname "$0")/.."
SESSIONS=16
DURATION=10
KEEP=1
while [ $# -gt 0 ]; do
  case "$1" in
    --sessions) SESSIONS=$2; shift 2 ;;
    --duration) DURATION=$2; shift 2 ;;
    --keep-statements) KEEP=$2; shift 2 ;;
    *) echo "usage: bench/pooled.sh [--sessions N] [--duration S] [--keep-statements 0|1]" >&2; exit 2 ;;
  esac
done
command -v pgbouncer >/dev/null || [ -x /usr/sbin/pgbouncer ] || { echo "needs pgbouncer (apt-get install -y pgbouncer)" >&2; exit 1; }
. bench/common.sh
. bench/flood_common.sh

start_pg
pg_port=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$PG")
pg_user=$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$PG")
zone=$(timedatectl show -p Timezone --value 2>/dev/null || cat /etc/timezone 2>/dev/null || echo UTC)
# The settings the hosts send at startup, on the role instead.
for setting in "search_path = lumora, pg_catalog, lumora_ext" "datestyle = 'ISO, YMD'" "intervalstyle = postgres" \
  "client_min_messages = warning" "plan_cache_mode = auto" "timezone = '$zone'"; do
  psql -q "$PG dbname=postgres" -c "ALTER ROLE \"$pg_user\" SET $setting" >/dev/null
done

# pgbouncer as a process of the bench's own, on a port of its own.
BOUNCER_PORT=$(free_port)
mkdir -p "$WORK/bouncer"
cat >"$WORK/bouncer/pgbouncer.ini" <<INI
[databases]
* = host=127.0.0.1 port=$pg_port
[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $BOUNCER_PORT
unix_socket_dir =
auth_type = trust
auth_file = $WORK/bouncer/users.txt
pool_mode = transaction
default_pool_size = 8
max_client_conn = 200
ignore_startup_parameters = options,extra_float_digits
logfile = $WORK/bouncer/pgbouncer.log
pidfile = $WORK/bouncer/pgbouncer.pid
INI
echo "\"$pg_user\" \"\"" >"$WORK/bouncer/users.txt"
[ "$(id -u)" -eq 0 ] && chown -R lumora-pg "$WORK/bouncer" && chmod 755 "$WORK"
as=()
[ "$(id -u)" -eq 0 ] && as=(runuser -u lumora-pg --)
"${as[@]}" "$(command -v pgbouncer || echo /usr/sbin/pgbouncer)" -d "$WORK/bouncer/pgbouncer.ini"
for _ in $(seq 100); do [ -s "$WORK/bouncer/pgbouncer.pid" ] && break; sleep 0.05; done
PIDS+=("$(cat "$WORK/bouncer/pgbouncer.pid")")
echo "pgbouncer $(pgbouncer --version 2>/dev/null | head -1 | awk '{print $NF}'), pool_mode transaction, pool of 8 server connections"

# registry NAME PORT: the registry store of the server NAME, its connection
# text naming the sample database through PORT.
# Both stores carry one StoreID: the two hosts are one installation's.
STORE_ID=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
registry() {
  mkdir -p "$WORK/$1/registry"
  printf '%s\t%s\n' 'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString' \
    "driver={postgresql};server=127.0.0.1:$2;database=LumoraOASample;uid=$pg_user;pwd=" \
    'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\StoreID' "$STORE_ID" >"$WORK/$1/registry/registry"
  chmod 600 "$WORK/$1/registry/registry"
}

# Two hosts of one installation on the sample database: one straight to
# PostgreSQL (it makes the database), one through the pooler.
psql -q "$PG dbname=postgres" -c 'CREATE DATABASE "LumoraOASample" TEMPLATE template0' >/dev/null
registry straight "$pg_port"
start_server straight LUMORA_KEEP_STATEMENTS=$KEEP LUMORA_SAMPLE_PASSWORD=$SAMPLE_PW
STRAIGHT=$PORT
registry pooled "$BOUNCER_PORT"
start_server pooled LUMORA_KEEP_STATEMENTS=$KEEP
POOLED=$PORT

python3 - "$STRAIGHT" "$POOLED" "$SA_PW" "$SESSIONS" "$DURATION" "$KEEP" <<'PY'
import http.client, os, statistics, sys, threading, time, urllib.parse
straight, pooled, pw, sessions, duration, keep = (int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], int(sys.argv[4]),
                                                  float(sys.argv[5]), sys.argv[6])
PAGES = ["/MenuMain.asp", "/messagelist.asp", "/PeopleList.asp", "/OA_Mytoday.asp", "/treemenu.asp", "/top.asp",
         "/sysmonitor.asp", "/MyInfor.asp", "/DepartMentlist.asp", "/SA_SelectPeople.asp", "/RoleList.asp",
         "/PeopleQuitList.asp", "/PeopleRegisterList.asp", "/PeopLosePasswordlist.asp", "/SA_MySysConfig.asp",
         "/SA_UsrInit.asp", "/left.asp", "/Leftmenu.asp", "/loadmenu.asp", "/myconfig.asp", "/OA_EmailOption.asp",
         "/ZQ_EmailOption.asp", "/MessageInfor.asp", "/SA_SysPersonal.asp", "/PeopleSelect.asp", "/Msg.asp",
         "/ZQ_DutyPower.asp"]

def sign_in(port):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    conn.request("POST", "/loginverify.asp", body="UserName=sa&password=" + urllib.parse.quote(pw),
                 headers={"Content-Type": "application/x-www-form-urlencoded"})
    r = conn.getresponse()
    r.read()
    assert r.getheader("Location", "").endswith("main.asp"), "sa could not sign in"
    return "; ".join(v.split(";")[0] for k, v in r.getheaders() if k.lower() == "set-cookie" and v.startswith("LumoraSession="))

def view(port, cookie, page):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        conn.request("GET", page, headers={"Cookie": cookie})
        r = conn.getresponse()
        return r.status, r.read().decode("utf-8", "replace")
    except Exception as e:
        return 0, str(e)
    finally:
        conn.close()

def is_error(body):
    return "LINE0 Routine" in body or "Routine :" in body

# Each page's lengths viewed straight and alone, a few times (a page may
# show the time).
reference = {}
cookie = sign_in(straight)
for page in PAGES:
    lengths = set()
    for _ in range(3):
        status, body = view(straight, cookie, page)
        assert status == 200 and not is_error(body), page + " fails straight: " + body[:200]
        lengths.add(len(body))
    reference[page] = lengths

def wrong(body, page):
    if is_error(body):
        return True
    return all(abs(len(body) - n) > max(16, n // 200) for n in reference[page])

def run(port, label):
    cookies = [sign_in(port) for _ in range(sessions)]
    views, bad, samples = {p: 0 for p in PAGES}, {p: 0 for p in PAGES}, {}
    lock = threading.Lock()
    until = time.monotonic() + duration
    def client(k):
        i = k
        while time.monotonic() < until:
            page = PAGES[i % len(PAGES)]
            i += 1
            status, body = view(port, cookies[k], page)
            w = status != 200 or wrong(body, page)
            with lock:
                views[page] += 1
                if w:
                    bad[page] += 1
                    samples.setdefault(page, body[:160].replace("\n", " "))
    start = os.getloadavg()[0]
    threads = [threading.Thread(target=client, args=(k,)) for k in range(sessions)]
    for t in threads: t.start()
    for t in threads: t.join()
    print("%s, kept statements %s (load %.1f at the start, %.1f at the end): %d views, %d wrong" %
          (label, "on" if keep == "1" else "off", start, os.getloadavg()[0], sum(views.values()), sum(bad.values())))
    for page in PAGES:
        if bad[page]:
            print("  %-28s %4d of %4d wrong, e.g. %s" % (page, bad[page], views[page], samples[page]))

run(pooled, "through pgbouncer in transaction mode")
run(straight, "straight to PostgreSQL")
PY
