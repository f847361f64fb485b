#!/usr/bin/env bash
# Times every registered page on a sample organisation grown to real size:
# a GET without parameters as sa and as an ordinary staff account, REQUESTS
# times each after one warm-up, and prints the twenty slowest with their
# median and the SQL statements the page ran (the server counts them when
# LUMORA_COUNT_STATEMENTS is set), then the other pages over the goal (50 ms
# median, 100 ms with --postgresql), every page that ran more than 50
# statements, and every page that wrote on each of its views (the server
# counts the statements that may write beside the others).
# Pages that end the session (logout) are signed in again and left out.
#   bench/pages.sh [--rows N] [--staff N] [--departments N] [--requests N]
#                  [--postgresql] [--account NAME] [--bin DIR]
#                  [--keep DIR] [--only REGEX]
# --rows is the size of each main table (1,000 by default; 100,000 on a
# quiet machine). --bin takes the programs from a build's bin/ folder
# instead of a Release build of its own. --keep grows the data once into
# DIR and reuses it on later runs (a quick look after a fix; on PostgreSQL
# it keeps a dump and restores it);
# --only times the addresses that match REGEX.
# Each list is asked for at page 1 and page 1,000 in turns (the list pagers'
# parameters set to 1000; a shorter list shows its last page), at least nine
# times each, and the lists whose late page costs more than 1.5 times the
# first are printed; with --only, every list's two figures.
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=1000 STAFF=2000 DEPARTMENTS=60 REQUESTS=3 POSTGRESQL=0 ACCOUNT=sunhao BIN="" KEEP="" ONLY=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rows) ROWS=$2; shift 2 ;;
    --staff) STAFF=$2; shift 2 ;;
    --departments) DEPARTMENTS=$2; shift 2 ;;
    --requests) REQUESTS=$2; shift 2 ;;
    --postgresql) POSTGRESQL=1; shift ;;
    --account) ACCOUNT=$2; shift 2 ;;
    --bin) BIN=$(cd "$2" && pwd); shift 2 ;;
    --keep) KEEP=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    *) sed -n 10,12p "$0" >&2; exit 2 ;;
  esac
done

if [ -z "$BIN" ]; then
  bash scripts/deps.sh >/dev/null
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-bench -j"$(nproc)" --target lumora-server lumora-scale-sample lumora-page-list >/dev/null
  BIN=$PWD/build-bench/bin
fi
SERVER_BIN=$BIN/lumora-server
source bench/common.sh

SAMPLE_PW=sample$RANDOM$RANDOM
DATA=$WORK/pages/data
REG=$WORK/pages/registry
GROWN=0
if [ -n "$KEEP" ]; then
  mkdir -p "$KEEP"
  KEEP=$(cd "$KEEP" && pwd)
  DATA=$KEEP/data REG=$KEEP/registry
  if [ -f "$KEEP/grown" ]; then
    read -r SA_PW SAMPLE_PW kept_rows kept_engine <"$KEEP/grown"
    [ "$kept_rows" = "$ROWS" ] || { echo "$KEEP holds $kept_rows rows a table, not $ROWS" >&2; exit 2; }
    [ "${kept_engine:-0}" = "$POSTGRESQL" ] || { echo "$KEEP holds the other database engine's data" >&2; exit 2; }
    GROWN=1
  else
    rm -rf "$DATA" "$REG"
  fi
fi
mkdir -p "$DATA" "$REG"
if [ "$POSTGRESQL" = 1 ]; then
  PG_DIR=$WORK/pg
  PG_ENV=$(bash scripts/pg-test-server.sh start "$PG_DIR")
  PG=${PG_ENV#LUMORA_TEST_PG=}
  pg_host=$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$PG")
  pg_port=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$PG")
  pg_user=$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$PG")
  psql -q "host=$pg_host port=$pg_port user=$pg_user dbname=postgres" \
    -c 'CREATE DATABASE "LumoraOASample" TEMPLATE template0' >/dev/null
  # Kept data comes back from the dump the first run left (a server of
  # its own is thrown away with each run).
  [ "$GROWN" = 1 ] && pg_restore --no-owner -h "$pg_host" -p "$pg_port" -U "$pg_user" \
    -d LumoraOASample "$KEEP/pg.dump"
  CONNECT="driver={postgresql};server=$pg_host:$pg_port;database=LumoraOASample;uid=$pg_user;pwd="
  # The registry store: path, a tab, the text; backslashes doubled.
  ( umask 077
    printf '%s\t%s\n' 'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString' "$CONNECT" >"$REG/registry" )
else
  CONNECT="driver={sqlite};server=$DATA;database=LumoraOASample;uid=;pwd="
fi

# The sample organisation, then grown.
if [ "$GROWN" = 0 ]; then
LUMORA_SA_PASSWORD=$SA_PW LUMORA_SAMPLE_PASSWORD=$SAMPLE_PW LUMORA_REGISTRY_ROOT=$REG \
  "$SERVER_BIN" --data "$DATA" --web "$ROOT/web" --sample --prepare-only >/dev/null
start=$(date +%s.%N)
"$BIN/lumora-scale-sample" --connect "$CONNECT" --rows "$ROWS" --staff "$STAFF" --departments "$DEPARTMENTS" \
  | sed 's/^/  /'
echo "grown in $(python3 -c "print('%.1f' % ($(date +%s.%N) - $start))") s"
if [ -n "$KEEP" ]; then
  [ "$POSTGRESQL" = 1 ] && pg_dump -Fc -h "$pg_host" -p "$pg_port" -U "$pg_user" -f "$KEEP/pg.dump" LumoraOASample
  ( umask 077; echo "$SA_PW $SAMPLE_PW $ROWS $POSTGRESQL" >"$KEEP/grown" )
fi
fi

# The statistics a server's autovacuum would have gathered by now.
# Autovacuum also marks the pages of loaded tables all-visible, which lets
# a list be counted off an index without reading the table.
[ "$POSTGRESQL" = 1 ] && psql -q "host=$pg_host port=$pg_port user=$pg_user dbname=LumoraOASample" -c 'VACUUM ANALYZE'

PORT=$(free_port)
# The pages are asked for as another client (X-Real-IP from a trusted
# balancer): the sign-in pages among them fail without a password, and
# their failures must not pause the bench's own sign-ins.
LUMORA_TRUSTED_PROXIES=127.0.0.1 LUMORA_COUNT_STATEMENTS=1 LUMORA_SA_PASSWORD=$SA_PW LUMORA_REGISTRY_ROOT=$REG \
  "$SERVER_BIN" --port "$PORT" --data "$DATA" --web "$ROOT/web" >>"$WORK/pages.log" 2>&1 &
SERVER_PID=$!
PIDS+=("$SERVER_PID")
# Kept data of an older schema is brought up to date first, which takes a
# while on large tables.
until curl -s -o /dev/null "http://127.0.0.1:$PORT/"; do
  kill -0 "$SERVER_PID" 2>/dev/null || { cat "$WORK/pages.log" >&2; exit 1; }
  sleep 0.1
done

"$BIN/lumora-page-list" | grep -v ' media$' | { if [ -n "$ONLY" ]; then grep -E -- "$ONLY" || true; else cat; fi; } >"$WORK/addresses"
echo "$(wc -l <"$WORK/addresses") pages; machine load $(cut -d' ' -f1-3 /proc/loadavg)"

# The goal a page should meet: 50 ms on the embedded database, 100 ms on
# a database server.
GOAL_MS=$([ "$POSTGRESQL" = 1 ] && echo 100 || echo 50)
python3 - "$PORT" "$REQUESTS" "$WORK/addresses" sa "$SA_PW" "$ACCOUNT" "$SAMPLE_PW" "$GOAL_MS" "$ONLY" <<'EOF'
import http.client, statistics, sys, time, urllib.parse

port, requests, listing = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
accounts = [(sys.argv[4], sys.argv[5]), (sys.argv[6], sys.argv[7])]
SIGNED_OUT = b'top.location.href ="default.htm"'

def ask(method, path, cookie=None, body=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    headers = {"Cookie": cookie} if cookie else {}
    if body is None:
        headers["X-Real-IP"] = "127.0.0.2"
    if body is not None:
        headers["Content-Type"] = "application/x-www-form-urlencoded"
    t = time.perf_counter()
    c.request(method, path, body=body, headers=headers)
    r = c.getresponse()
    data = r.read()
    elapsed = time.perf_counter() - t
    c.close()
    return r, data, elapsed

def sign_in(name, password):
    r, _, _ = ask("POST", "/loginverify.asp",
                  body=urllib.parse.urlencode({"username": name, "password": password}))
    cookies = [v.split(";")[0] for k, v in r.getheaders() if k.lower() == "set-cookie"]
    if not cookies:
        sys.exit("could not sign in as " + name)
    return cookies[-1]

addresses = [line.split()[0] for line in open(listing) if line.strip()]
results, left_out, late, writers = [], [], [], []
# The pagers' parameters: the requested page number under each name a list
# reads it by.
LATE = "start=1000&PageNo=1000&CurrentPage=1000&WhatPage=1000&page=1000&currentPg=1000"
for name, password in accounts:
    cookie = sign_in(name, password)
    for path in addresses:
        times, statements, why, writes = [], 0, None, []
        for i in range(requests + 1):
            try:
                r, data, elapsed = ask("GET", path, cookie)
            except (OSError, http.client.HTTPException) as e:
                why = "no answer"
                break
            if SIGNED_OUT in data:
                cookie = sign_in(name, password)
                why = "signed out"
                break
            if r.status >= 400:
                why = "status %d" % r.status
                break
            statements = int(r.getheader("X-Lumora-Statements") or 0)
            writes.append(int(r.getheader("X-Lumora-Writes") or 0))
            if i:
                times.append(elapsed)
        if why is None and times:
            first = statistics.median(times) * 1000
            results.append((first, statements, name, path))
            # The first view may make what later ones find (a settings
            # row); a page that writes on every later view too is listed.
            if min(writes[1:] or writes) > 0:
                writers.append((first, min(writes[1:] or writes), name, path))
            # Page 1 and page 1,000 in turns, so that the machine's load
            # weighs on both alike; a ratio of two medians of a few
            # milliseconds needs more than three answers each.
            late_path = path + ("&" if "?" in path else "?") + LATE
            pair = {path: [], late_path: []}
            try:
                for i in range(max(requests, 9) + 1):
                    for p in (path, late_path):
                        r, data, elapsed = ask("GET", p, cookie)
                        if SIGNED_OUT in data:
                            cookie = sign_in(name, password)
                            raise OSError("signed out")
                        if r.status >= 400:
                            raise OSError("status %d" % r.status)
                        if i:
                            pair[p].append(elapsed)
                        if p == path:
                            first_page = data
                # Only lists: their first page names its pages ("第 1 / 9 页").
                if "页".encode() in first_page:
                    late.append((statistics.median(pair[late_path]) * 1000,
                                 statistics.median(pair[path]) * 1000, name, path))
            except (OSError, http.client.HTTPException):
                pass
        else:
            left_out.append((why or "no time", name, path))

results.sort(reverse=True)
print("%d page answers timed, %d left out (not opened without parameters, or signed out)"
      % (len(results), len(left_out)))
reasons = [w for w, _, _ in left_out]
for why in sorted(set(reasons)):
    first = [n + " " + p for w, n, p in left_out if w == why][:3]
    print("  left out, %s: %d (%s, ...)" % (why, reasons.count(why), ", ".join(first)))
print("slowest twenty (median ms, statements, account, address):")
for ms, n, name, path in results[:20]:
    print("  %8.2f %5d  %-8s %s" % (ms, n, name, path))
slow = [r for r in results if r[0] > float(sys.argv[8])]
print("pages over %s ms median: %d" % (sys.argv[8], len(slow)))
for ms, n, name, path in slow[20:]:
    print("  %8.2f %5d  %-8s %s" % (ms, n, name, path))
many = sorted((r for r in results if r[1] > 50), key=lambda r: -r[1])
print("pages over 50 statements: %d" % len(many))
for ms, n, name, path in many:
    print("  %8.2f %5d  %-8s %s" % (ms, n, name, path))
print("pages that wrote on every view: %d (median ms, writes, account, address)" % len(writers))
for ms, n, name, path in sorted(writers, key=lambda w: w[3]):
    print("  %8.2f %5d  %-8s %s" % (ms, n, name, path))
# A late page counts only where it costs a millisecond more than the first:
# below that the ratio is the machine's noise.
slower = sorted((l for l in late if l[0] > 1.5 * l[1] and l[0] - l[1] > 1.0),
                key=lambda l: -(l[0] / l[1]))
print("page 1,000 over 1.5 x page 1: %d (of %d asked)" % (len(slower), len(late)))
for ms, first, name, path in slower:
    print("  %8.2f %8.2f  %5.2f x  %-8s %s" % (ms, first, ms / first, name, path))
# A chosen few (--only): every list's pair, for a look after a fix.
if sys.argv[9]:
    print("page 1,000 against page 1 of each list:")
    for ms, first, name, path in sorted(late, key=lambda l: -(l[0] / l[1])):
        print("  %8.2f %8.2f  %5.2f x  %-8s %s" % (ms, first, ms / first, name, path))
EOF
