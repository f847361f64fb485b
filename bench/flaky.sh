#!/usr/bin/env bash
# Runs a set of tests round after round while stress-ng loads every core,
# and prints how many rounds of each failed. The set is given as CTest
# names (-R REGEX) and labels (-L LABEL), any number of each; without
# either it is every browser test and the two-host tests. Browser tests
# run on the embedded database, as the suite runs them; every other test
# runs on a throw-away PostgreSQL server (the two-host tests need one), or
# with --engines on each engine named (sqlite, postgresql), each a run of
# its own in every round.
# --servers N adds N other servers of the sample data, each kept busy by
# 24 clients (pages on fresh connections, now and then a sign-in with its
# memory-hard hash), as on a machine shared with other work. --restores
# restores another installation (the sample data, with a host of its own)
# from its archive over and over beside the rounds, as an administrator's
# tool would on a machine shared by several installations; its runs and
# failures are counted. --churn N adds N stress-ng workers that start and
# end processes all the time, as a busy machine's builds and test runs do
# (tests that read /proc meet processes that end under them). --locks N
# adds N workers that take and let go POSIX locks all the time,
# as SQLite tests beside do (tests that read /proc/locks meet entries that
# move under them; with --load 0, as a CPU load slows them down). --load 0
# runs no CPU load.
# A failing round's output is kept as build/flaky-<test>[-<engine>]-<round>.log;
# any failure ends the script with status 1.
#   bench/flaky.sh [--rounds N] [--load PERCENT] [--churn N] [--locks N] [--jobs J] [--servers N] [--restores]
#                  [--engines sqlite,postgresql] [-R REGEX]... [-L LABEL]...
# A forward that quotes a picture and the last delete of the mail that owns
# it, at the same moment, on PostgreSQL, round after round:
#   bench/flaky.sh --rounds 200 -R 'MailPictures.AForwardAndTheLastDeleteAtOnce'
# The sign-in floods and every test that holds the hash helpers, on both
# engines, ten rounds with every core loaded:
#   bench/flaky.sh --engines sqlite,postgresql -R '^Flood' -R '^Password\.'
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=10
LOAD=90
JOBS=1
SERVERS=0
RESTORES=""
CHURN=0
LOCKS=0
ENGINES=postgresql
names=()
labels=()
usage() { echo "usage: bench/flaky.sh [--rounds N] [--load PERCENT] [--churn N] [--locks N] [--jobs J] [--servers N] [--restores] [--engines sqlite,postgresql] [-R REGEX]... [-L LABEL]..." >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) ROUNDS=$2; shift 2 ;;
    --load) LOAD=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    --servers) SERVERS=$2; shift 2 ;;
    --restores) RESTORES=yes; shift ;;
    --churn) CHURN=$2; shift 2 ;;
    --locks) LOCKS=$2; shift 2 ;;
    --engines) ENGINES=$2; shift 2 ;;
    -R) names+=("$2"); shift 2 ;;
    -L) labels+=("$2"); shift 2 ;;
    *) usage ;;
  esac
done
engines=()
IFS=, read -r -a engines <<<"$ENGINES"
for e in "${engines[@]}"; do
  case "$e" in sqlite|postgresql) ;; *) usage ;; esac
done
[ "${#engines[@]}" -gt 0 ] || usage
if [ "${#names[@]}" -eq 0 ] && [ "${#labels[@]}" -eq 0 ]; then
  labels=(e2e deploy)
fi
[ "$LOAD" = 0 ] && [ "$CHURN" = 0 ] || command -v stress-ng >/dev/null || { echo "flaky: stress-ng is needed (apt-get install stress-ng)" >&2; exit 2; }
# The tests run the build the suite uses; make it when missing.
if [ ! -x build/bin/lumora-server ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" >/dev/null
fi

# The chosen tests, whether each is a browser test, and its number, from
# CTest itself.
selection=$(cd build && ctest --show-only=json-v1 | python3 -c '
import json, re, sys
names, labels = sys.argv[1].split("\n"), sys.argv[2].split("\n")
names = [n for n in names if n]
labels = [l for l in labels if l]
for number, t in enumerate(json.load(sys.stdin)["tests"], 1):
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    own = props.get("LABELS", [])
    if any(re.search(n, t["name"]) for n in names) or any(re.search(l, x) for l in labels for x in own):
        print(("browser" if "e2e" in own else "other") + " " + t["name"] + " " + str(number))
' "$(printf '%s\n' "${names[@]}")" "$(printf '%s\n' "${labels[@]}")")
[ -n "$selection" ] || { echo "flaky: no test matches" >&2; exit 2; }
browser=$(awk '$1 == "browser" { print $2 }' <<<"$selection")
other=$(awk '$1 == "other" { print $2 }' <<<"$selection")
browserNumbers=$(awk '$1 == "browser" { print $3 }' <<<"$selection" | paste -sd,)
otherNumbers=$(awk '$1 == "other" { print $3 }' <<<"$selection" | paste -sd,)

WORK=$(mktemp -d)
STRESS=""
CHURNING=""
LOCKING=""
BESIDE=()
BUSY=()
RESTORING=""
cleanup() {
  [ -n "$STRESS" ] && kill "$STRESS" 2>/dev/null && wait "$STRESS" 2>/dev/null || true
  [ -n "$CHURNING" ] && kill "$CHURNING" 2>/dev/null && wait "$CHURNING" 2>/dev/null || true
  [ -n "$LOCKING" ] && pkill -P "$LOCKING" 2>/dev/null; [ -n "$LOCKING" ] && kill "$LOCKING" 2>/dev/null && wait "$LOCKING" 2>/dev/null || true
  [ -n "$RESTORING" ] && kill "$RESTORING" 2>/dev/null && wait "$RESTORING" 2>/dev/null || true
  for p in "${BUSY[@]}" "${BESIDE[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${BUSY[@]}" "${BESIDE[@]}"; do wait "$p" 2>/dev/null || true; done
  bash scripts/pg-test-server.sh stop "$WORK/pg" >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

PG_ENV=""
if [ -n "$other" ] && [[ " ${engines[*]} " == *" postgresql "* ]]; then
  PG_ENV=$(bash scripts/pg-test-server.sh start "$WORK/pg")
fi
if [ "$LOAD" != 0 ]; then
  stress-ng --cpu 0 --cpu-load "$LOAD" --io 2 --vm 1 --vm-bytes 256M --timeout 0 --quiet &
  STRESS=$!
fi
if [ "$CHURN" != 0 ]; then
  stress-ng --fork "$CHURN" --timeout 0 --quiet &
  CHURNING=$!
fi
if [ "$LOCKS" != 0 ]; then
  # Each worker locks its 100 files one by one, then lets them go.
  python3 - "$WORK/locks" "$LOCKS" <<'PY' &
import fcntl, os, sys
folder, workers = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
for w in range(workers - 1):
    if os.fork() == 0:
        break
else:
    w = workers - 1
files = [open(os.path.join(folder, "%d-%d" % (w, i)), "w") for i in range(100)]
while True:
    for f in files:
        fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
    for f in files:
        fcntl.lockf(f, fcntl.LOCK_UN)
PY
  LOCKING=$!
fi

# busy PORT: 24 clients of the server at PORT until killed; a line a
# minute of how many requests were answered and how many failed. Run in
# the background only: the clients take the place of the shell.
busy() {
  exec python3 - "$1" <<'PY'
import signal, sys, threading, time, urllib.parse, urllib.request
base = "http://127.0.0.1:%s" % sys.argv[1]
done = [0, 0]
def client(i):
    while True:
        try:
            if i % 6 == 0:
                form = urllib.parse.urlencode({"username": "zhangwei", "password": "Beside_1"}).encode()
                urllib.request.urlopen(base + "/loginverify.asp", form, timeout=30).read()
            else:
                urllib.request.urlopen(base + "/login.asp", timeout=30).read()
            done[0] += 1
        except Exception:
            done[1] += 1
def report(*_):
    print("%d answered, %d failed" % tuple(done), flush=True)
signal.signal(signal.SIGTERM, lambda *_: (report(), sys.exit(0)))
for i in range(24):
    threading.Thread(target=client, args=(i,), daemon=True).start()
while True:
    time.sleep(60)
    report()
PY
}
for n in $(seq 1 "$SERVERS"); do
  LUMORA_SA_PASSWORD=Beside_1 LUMORA_SAMPLE_PASSWORD=Beside_1 LUMORA_REGISTRY_ROOT="$WORK/beside$n/registry" \
    build/bin/lumora-server --port 0 --data "$WORK/beside$n/data" --web web --sample >"$WORK/beside$n.log" 2>&1 &
  BESIDE+=($!)
done
for n in $(seq 1 "$SERVERS"); do
  port=""
  for _ in $(seq 1 1200); do
    port=$(sed -n 's#^Lumora serving http://[^/]*:\([0-9]*\)/.*#\1#p' "$WORK/beside$n.log")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "flaky: the server beside did not start" >&2; cat "$WORK/beside$n.log" >&2; exit 2; }
  busy "$port" >"$WORK/busy$n.log" 2>&1 &
  BUSY+=($!)
done

# The other installation: the sample data with a host of its own, backed
# up once, then restored from that archive until the rounds end. Each
# restore tells that installation's host, and no other server.
if [ -n "$RESTORES" ]; then
  installation="$WORK/other"
  LUMORA_SA_PASSWORD=Beside_1 LUMORA_SAMPLE_PASSWORD=Beside_1 LUMORA_REGISTRY_ROOT="$installation/data/registry" \
    build/bin/lumora-server --port 0 --data "$installation/data" --web web --sample >"$installation.log" 2>&1 &
  BESIDE+=($!)
  for _ in $(seq 1 1200); do grep -q '^Lumora serving ' "$installation.log" && break; sleep 0.1; done
  grep -q '^Lumora serving ' "$installation.log" || { echo "flaky: the other installation did not start" >&2; cat "$installation.log" >&2; exit 2; }
  LUMORA_REGISTRY_ROOT="$installation/data/registry" build/bin/QuellinBackUp --backup "$installation.tar.zst" >/dev/null
  (
    n=0 failed=0
    trap 'echo "$n restores, $failed failed" >"$installation.count"; exit 0' TERM
    while :; do
      n=$((n + 1))
      LUMORA_REGISTRY_ROOT="$installation/data/registry" build/bin/QuellinBackUp --restore "$installation.tar.zst" --yes \
        >"$installation.restore" 2>&1 || { failed=$((failed + 1)); cp "$installation.restore" "build/flaky-restore-$n.log"; }
      echo "$n restores, $failed failed" >"$installation.count"
    done
  ) &
  RESTORING=$!
fi

# One CTest run a round for each part of the set: the browser tests, and
# the others on each engine; a test's result is read from CTest's own list
# of failures, and counted under its name and, for the others, its engine.
parts=()
[ -n "$browser" ] && parts+=(browser)
if [ -n "$other" ]; then for e in "${engines[@]}"; do parts+=("$e"); done; fi
named() { [ "$1" = browser ] && echo "$2" || echo "$2 ($1)"; }
declare -A bad=()
for part in "${parts[@]}"; do
  if [ "$part" = browser ]; then tests=$browser; else tests=$other; fi
  for t in $tests; do bad[$(named "$part" "$t")]=0; done
done
for i in $(seq 1 "$ROUNDS"); do
  for part in "${parts[@]}"; do
    # By number: a regular expression of many names is more than CTest takes.
    if [ "$part" = browser ]; then numbers=$browserNumbers; else numbers=$otherNumbers; fi
    log="$WORK/$part.$i.log"
    case "$part" in
      browser|sqlite) (cd build && env -u LUMORA_TEST_DB ctest -I "0,0,0,$numbers" -j"$JOBS" --output-on-failure >"$log" 2>&1) || true ;;
      postgresql) (cd build && env LUMORA_TEST_DB=postgresql "$PG_ENV" \
        ctest -I "0,0,0,$numbers" -j"$JOBS" --output-on-failure >"$log" 2>&1) || true ;;
    esac
    for t in $(awk '/^The following tests FAILED:/ { on = 1; next } on && / - / { print $3 }' "$log"); do
      key=$(named "$part" "$t")
      [ -n "${bad[$key]+x}" ] || continue
      bad[$key]=$((bad[$key] + 1))
      # A parameterised test's name holds slashes.
      if [ "$part" = browser ]; then cp "$log" "build/flaky-${t//\//_}-$i.log"; else cp "$log" "build/flaky-${t//\//_}-$part-$i.log"; fi
    done
    grep -q "tests passed" "$log" || { echo "flaky: round $i of the $part tests gave no summary" >&2; cat "$log" >&2; exit 2; }
  done
  echo "round $i of $ROUNDS done ($(cut -d' ' -f1-3 /proc/loadavg))"
done

for p in "${BUSY[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
for n in $(seq 1 "$SERVERS"); do
  echo "the server beside $n: $(tail -n1 "$WORK/busy$n.log") requests"
done
if [ -n "$RESTORES" ]; then
  kill "$RESTORING" 2>/dev/null; wait "$RESTORING" 2>/dev/null || true
  RESTORING=""
  echo "the other installation beside: $(cat "$WORK/other.count"), its host restarted" \
       "$(grep -c '^Lumora restarted' "$WORK/other.log") times"
fi
failed=0
for part in "${parts[@]}"; do
  if [ "$part" = browser ]; then tests=$browser; else tests=$other; fi
  for t in $tests; do
    key=$(named "$part" "$t")
    echo "$key: ${bad[$key]} of $ROUNDS rounds failed under load"
    [ "${bad[$key]}" -eq 0 ] || failed=1
  done
done
exit "$failed"
