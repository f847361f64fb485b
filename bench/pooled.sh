#!/usr/bin/env bash
# The pages behind a connection pooler: pgbouncer (Debian's) in
# pool_mode = transaction between one host and PostgreSQL, with POOL (4)
# server connections for SESSIONS (16) sa sessions, the startup settings on
# the role and `options` ignored, as the README says. The sweep is every
# registered page but the media streams, the sign-in pages and those that
# sign out; the sessions view them at once for DURATION (20) seconds, each
# walking the list from its own place. Prints the views, the error pages
# (the standard error report, a status of 500 or more, no answer) per page
# and the transactions the database rolled back; then the same sweep by a
# host straight to PostgreSQL beside it.
# --only REGEX sweeps the addresses that match it (in any letter case);
# --wide-keys asks each page for records whose keys (ID, ZQID, OAID, UsrID,
# ParentID, TypeID) are past 32 bits, which the server must describe before
# it can compare them with its INT columns.
#   bench/pooled.sh [--sessions N] [--pool N] [--duration S] [--keep-statements 0|1] [--only REGEX] [--wide-keys]
# SERVER_BIN=build/bin/lumora-server uses a build at hand (its
# lumora-page-list beside it, else the checkout's build/bin one).
set -euo pipefail
cd "$(dirname "$0")/.."
SESSIONS=16
POOL=4
DURATION=20
KEEP=1
ONLY=""
WIDE=0
while [ $# -gt 0 ]; do
  case "$1" in
    --sessions) SESSIONS=$2; shift 2 ;;
    --pool) POOL=$2; shift 2 ;;
    --duration) DURATION=$2; shift 2 ;;
    --keep-statements) KEEP=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    --wide-keys) WIDE=1; shift ;;
    *) echo "usage: bench/pooled.sh [--sessions N] [--pool N] [--duration S] [--keep-statements 0|1] [--only REGEX]" \
         "[--wide-keys]" >&2
       exit 2 ;;
  esac
done
command -v pgbouncer >/dev/null || [ -x /usr/sbin/pgbouncer ] || { echo "needs pgbouncer (apt-get install -y pgbouncer)" >&2; exit 1; }
. bench/common.sh
. bench/flood_common.sh
PAGE_LIST=$(dirname "$SERVER_BIN")/lumora-page-list
if [ ! -x "$PAGE_LIST" ]; then
  PAGE_LIST=$ROOT/build/bin/lumora-page-list
  [ -x "$PAGE_LIST" ] || cmake --build build --target lumora-page-list >/dev/null
fi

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
default_pool_size = $POOL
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
echo "pgbouncer $(pgbouncer --version 2>/dev/null | head -1 | awk '{print $NF}'), pool_mode transaction, pool of $POOL server connections, $SESSIONS sessions"

# The registry store of the one installation, its connection text naming
# the sample database through PORT: first straight to PostgreSQL (the host
# makes the database), then through the pooler, the same host started again.
# Once written, only the port changes: the store keeps the id the host gave it.
registry() {
  mkdir -p "$WORK/host/registry"
  if [ -f "$WORK/host/registry/registry" ]; then
    sed -i "s/server=127\.0\.0\.1:[0-9]*;/server=127.0.0.1:$1;/" "$WORK/host/registry/registry"
  else
    printf '%s\t%s\n' 'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString' \
      "driver={postgresql};server=127.0.0.1:$1;database=LumoraOASample;uid=$pg_user;pwd=" >"$WORK/host/registry/registry"
  fi
  chmod 600 "$WORK/host/registry/registry"
}

cat >"$WORK/sweep.py" <<'PY'
import http.client, os, sys, threading, time, urllib.parse
mode, port, pw, listing = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
WIDE = "?" + "&".join(k + "=4294967297" for k in ("ID", "ZQID", "OAID", "UsrID", "ParentID", "TypeID"))
if os.environ.get("WIDE") != "1":
    WIDE = ""
SIGNED_OUT = 'top.location.href ="default.htm"'

def sign_in():
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    conn.request("POST", "/loginverify.asp", body="UserName=sa&password=" + urllib.parse.quote(pw),
                 headers={"Content-Type": "application/x-www-form-urlencoded"})
    r = conn.getresponse()
    r.read()
    assert r.getheader("Location", "").endswith("main.asp"), "sa could not sign in"
    return "; ".join(v.split(";")[0] for k, v in r.getheaders() if k.lower() == "set-cookie" and v.startswith("LumoraSession="))

def view(cookie, page):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        conn.request("GET", page + WIDE, headers={"Cookie": cookie, "X-Real-IP": "127.0.0.2"})
        r = conn.getresponse()
        return r.status, r.read().decode("utf-8", "replace")
    except Exception as e:
        return 0, str(e)
    finally:
        conn.close()

def is_error(status, body):
    return status == 0 or status >= 500 or "LINE0 Routine" in body or "Routine :" in body

if mode == "list":
    # One view of each page, alone: those that sign out are left out, and
    # those that fail even so are marked.
    cookie = sign_in()
    out = []
    for page in (line.split()[0] for line in open(listing) if line.strip()):
        status, body = view(cookie, page)
        if SIGNED_OUT in body:
            cookie = sign_in()
            continue
        out.append(page + (" alone" if is_error(status, body) else ""))
    open(listing + ".sweep", "w").write("\n".join(out) + "\n")
    alone = [p.split()[0] for p in out if p.endswith(" alone")]
    print("%d pages in the sweep; %d fail even viewed alone (left out of the lists below): %s" %
          (len(out), len(alone), " ".join(alone)))
    sys.exit(0)

label, sessions, duration, keep = sys.argv[5], int(sys.argv[6]), float(sys.argv[7]), sys.argv[8]
lines = [line.split() for line in open(listing + ".sweep") if line.strip()]
pages = [l[0] for l in lines]
alone = {l[0] for l in lines if len(l) > 1}
cookies = [sign_in() for _ in range(sessions)]
views, bad, samples = {p: 0 for p in pages}, {p: 0 for p in pages}, {}
lock = threading.Lock()
until = time.monotonic() + duration
def client(k):
    i = k * len(pages) // sessions
    while time.monotonic() < until:
        page = pages[i % len(pages)]
        i += 1
        status, body = view(cookies[k], page)
        if SIGNED_OUT in body:
            cookies[k] = sign_in()
        failed = is_error(status, body)
        with lock:
            views[page] += 1
            if failed:
                bad[page] += 1
                samples.setdefault(page, body[:160].replace("\n", " "))
start = os.getloadavg()[0]
threads = [threading.Thread(target=client, args=(k,)) for k in range(sessions)]
for t in threads: t.start()
for t in threads: t.join()
print("%s, kept statements %s (load %.1f at the start, %.1f at the end): %d views, %d error pages "
      "(%d of pages that fail alone too)" %
      (label, "on" if keep == "1" else "off", start, os.getloadavg()[0], sum(views.values()),
       sum(bad.values()), sum(bad[p] for p in alone)))
open(listing + ".views", "a").write("%d\n" % sum(views.values()))
for page in pages:
    if bad[page] and page not in alone:
        print("  %-36s %4d of %4d, e.g. %s" % (page, bad[page], views[page], samples[page]))
PY

# The transactions the database rolled back, as far as its sessions
# reported them: a session reports its counts at the latest ten seconds
# after it goes idle, and the pooler's sessions stay open.
rollbacks() {
  sleep 11
  psql -qtA "$PG dbname=postgres" -c "SELECT xact_rollback FROM pg_stat_database WHERE datname = 'LumoraOASample'"
}

export WIDE
"$PAGE_LIST" | awk '$2 != "media" && $2 != "signin" {print $1}' | grep -Ei -- "${ONLY:-.}" >"$WORK/addresses"
psql -q "$PG dbname=postgres" -c 'CREATE DATABASE "LumoraOASample" TEMPLATE template0' >/dev/null
registry "$pg_port"
start_server host LUMORA_KEEP_STATEMENTS=$KEEP LUMORA_SAMPLE_PASSWORD=$SAMPLE_PW
python3 "$WORK/sweep.py" list "$PORT" "$SA_PW" "$WORK/addresses"
before=$(rollbacks)
python3 "$WORK/sweep.py" run "$PORT" "$SA_PW" "$WORK/addresses" "straight to PostgreSQL" "$SESSIONS" "$DURATION" "$KEEP"
straight_done=$(rollbacks)

kill "$SERVER_PID"
wait "$SERVER_PID" 2>/dev/null || true
registry "$BOUNCER_PORT"
start_server host LUMORA_KEEP_STATEMENTS=$KEEP
python3 "$WORK/sweep.py" run "$PORT" "$SA_PW" "$WORK/addresses" "through pgbouncer in transaction mode" \
  "$SESSIONS" "$DURATION" "$KEEP"
pooled_done=$(rollbacks)
awk -v s=$((straight_done - before)) -v p=$((pooled_done - straight_done)) 'NR == 1 {sv = $1} NR == 2 {pv = $1}
  END {printf "transactions rolled back: %d straight (%.1f a thousand views), %d through pgbouncer (%.1f a thousand views)\n",
       s, s * 1000 / sv, p, p * 1000 / pv}' "$WORK/addresses.views"
