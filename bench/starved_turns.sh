#!/usr/bin/env bash
# The floods that once kept colleagues from the hash helpers, on the sample
# organisation, each for the duration:
#   passes     chenjing signs in twice without a cookie (two passes), then
#              loops right-password sign-ins ten at once, alternating them;
#   addresses  300 loopback addresses each keep one unknown-name sign-in
#              outstanding, sent again as each is answered;
#   proven     chenjing signs in once from each of 60 loopback addresses
#              (so each is proven for him), then keeps five right-password
#              sign-ins without a cookie outstanding from each;
#   networks   250 IPv6 /48s behind a trusted balancer each keep one
#              unknown-name sign-in outstanding, from a fresh /64 each try;
#   customer   the portal customer kehu01 signs in four times from one
#              address (four passes), then keeps ten sign-ins outstanding
#              with each pass from there;
#   thousand   1,000 loopback addresses each keep one unknown-name sign-in
#              outstanding, sent again as each is answered;
#   history    as addresses, beside an office address where three
#              colleagues signed in right before and five others mistyped
#              their passwords once there: the office's probe is then made
#              by the others there, the first round still unproven;
#   insider    chenjing's one pass signs in right from each of 300 loopback
#              addresses before each unknown name it keeps outstanding
#              there, beside the office of the history case, no one having
#              mistyped there.
# With --newcomers N, in the history and insider cases N colleagues never
# seen anywhere (made for the run) sign in at the office's address once,
# all at once two seconds into the flood, three tries each a second apart.
# Once a second beside each: sunhao from a new address each time, zhouxin
# at the flooded address where he signed in before (no pass), sa with a
# known-browser pass, an unknown name from a new address each time, the
# customer kehu02 at his address and with a pass, and the office: every
# colleague of the sample at once from an address none has signed in from
# (a new one each round), three tries each a second apart. Prints
# for each how often he got in (or was told his name is wrong), was told
# to wait or got no answer within 60 s, his median and longest time, and
# the flood's answers. With BEFORE_BIN (and BEFORE_LIBS) a second build
# runs the same in turns, and the ratios of the medians close each case.
#   bench/starved_turns.sh [--engine sqlite|postgresql] [--duration S] [--newcomers N] [--cases passes,addresses,proven,networks,customer,thousand,history,insider]
# SERVER_BIN=build/bin/lumora-server uses a build at hand.
set -euo pipefail
cd "$(dirname "$0")/.."
ENGINE=sqlite
DURATION=30
CASES=passes,addresses
NEWCOMERS=0
while [ $# -gt 0 ]; do
  case "$1" in
    --engine) ENGINE=$2; shift 2 ;;
    --duration) DURATION=$2; shift 2 ;;
    --cases) CASES=$2; shift 2 ;;
    --newcomers) NEWCOMERS=$2; shift 2 ;;
    *) echo "usage: bench/starved_turns.sh [--engine sqlite|postgresql] [--duration S] [--newcomers N] [--cases passes,addresses,proven,networks,customer,thousand,history,insider]" >&2; exit 2 ;;
  esac
done
. bench/common.sh
. bench/flood_common.sh

AFTER_BIN=$SERVER_BIN
# run_case LABEL BIN CASE [env...]: one server of the build, one flood.
run_case() {
  local label=$1 bin=$2 flood=$3
  shift 3
  # The networks' flood comes through a balancer on 127.0.0.1.
  [ "$flood" = networks ] && set -- "$@" LUMORA_TRUSTED_PROXIES=127.0.0.1
  SERVER_BIN=$bin flood_server "$label-$flood" "$ENGINE" 100 "$@"
  if [ "$NEWCOMERS" -gt 0 ]; then
    # Copies of a sample colleague, his password theirs.
    local sql="WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $NEWCOMERS)
      INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty)
      SELECT 'newcomer' || i, UserPassWord, AccountState, DepartMentID, TureName, Duty FROM n, ZQ_UserInfor
      WHERE UserName = 'zhangwei'"
    if [ "$ENGINE" = postgresql ]; then server_sql LumoraOASample "$sql"; else server_sql "$label-$flood" "$sql"; fi
  fi
  python3 - "$PORT" "$SA_PW" "$SAMPLE_PW" "$DURATION" "$flood" "$label" "$NEWCOMERS" <<'PY'
import os, statistics, sys, threading, time
port, sa_pw, sample_pw, duration, flood, label, newcomers = (int(sys.argv[1]), sys.argv[2], sys.argv[3],
                                                             float(sys.argv[4]), sys.argv[5], sys.argv[6],
                                                             int(sys.argv[7]))
OFFICE = "127.1.0.2"  # the flooded address where zhouxin signed in before

sys.path.insert(0, "bench")
import sign_ins

def sign_in(name, password, address, cookie=None, timeout=60, real_ip=None, customer=False):
    # A name that is no account is answered as the check finds.
    return sign_ins.sign_in(port, name, password, address, cookie, timeout, no_account="in", real_ip=real_ip,
                            customer=customer)

def pass_of(cookies):
    return [c for c in cookies if c.startswith("LumoraBrowser=")][-1]

_, what, cookies = sign_in("sa", sa_pw, "127.2.0.1")
assert what == "in", "sa could not sign in"
sa_pass = pass_of(cookies)
assert sign_in("zhouxin", sample_pw, OFFICE)[1] == "in", "zhouxin could not sign in"
CUSTOMER = "127.6.1.2"  # where kehu02 signed in before
assert sign_in("kehu02", sample_pw, CUSTOMER, customer=True)[1] == "in", "kehu02 could not sign in"
kehu_pass = pass_of(sign_in("kehu02", sample_pw, "127.6.2.2", customer=True)[2])
# The sample's staff who may sign in but chenjing, whose own floods fill
# his share.
COLLEAGUES = ["zhangwei", "lina", "wangfang", "liuyang", "zhaolei", "sunhao", "zhouxin", "wuqiang", "xuli"]
HISTORY_OFFICE = "127.7.0.2"  # the history case's office
answers = {}
lock = threading.Lock()

def count(what):
    with lock:
        answers[what] = answers.get(what, 0) + 1

def loop(send):
    while time.monotonic() < until:
        count(send())

flooders = []
if flood == "passes":
    passes = [pass_of(sign_in("chenjing", sample_pw, OFFICE)[2]) for _ in range(2)]
    flooders = [threading.Thread(target=loop, args=(lambda k=k: sign_in("chenjing", sample_pw, OFFICE, passes[k % 2])[1],))
                for k in range(10)]
elif flood == "proven":
    proven = ["127.5.%d.%d" % (a // 200, 2 + a % 200) for a in range(60)]
    for a in proven:
        assert sign_in("chenjing", sample_pw, a)[1] == "in", "chenjing could not sign in"
    flooders = [threading.Thread(target=loop, args=(lambda a=a: sign_in("chenjing", sample_pw, a)[1],))
                for a in proven for _ in range(5)]
elif flood == "networks":
    serial = iter(range(10 ** 9))
    flooders = [threading.Thread(target=loop, args=(lambda n=n: sign_in(
        "nobody%d" % next(serial), "x", "127.0.0.1",
        real_ip="2001:db8:%x:%x::1" % (n + 1, next(serial) % 65536))[1],)) for n in range(250)]
elif flood == "customer":
    passes = [pass_of(sign_in("kehu01", sample_pw, "127.6.0.2", customer=True)[2]) for _ in range(4)]
    flooders = [threading.Thread(target=loop, args=(lambda k=k: sign_in("kehu01", sample_pw, "127.6.0.2", passes[k % 4],
                                                                        customer=True)[1],))
                for k in range(40)]
elif flood == "insider":
    for name in COLLEAGUES[:3]:
        assert sign_in(name, sample_pw, HISTORY_OFFICE)[1] == "in", "%s could not sign in" % name
    serial = iter(range(10 ** 9))
    insider = pass_of(sign_in("chenjing", sample_pw, "127.2.0.9")[2])
    def inside(address):
        sign_in("chenjing", sample_pw, address, insider)
        return sign_in("nobody%d" % next(serial), "x", address)[1]
    flooders = [threading.Thread(target=loop, args=(lambda a=a: inside("127.1.%d.%d" % (a // 200, 2 + a % 200)),))
                for a in range(300)]
else:
    if flood == "history":
        for name in COLLEAGUES[:3]:
            assert sign_in(name, sample_pw, HISTORY_OFFICE)[1] == "in", "%s could not sign in" % name
        for name in COLLEAGUES[3:8]:
            sign_in(name, "typo", HISTORY_OFFICE)
    serial = iter(range(10 ** 9))
    many = 1000 if flood == "thousand" else 300
    flooders = [threading.Thread(target=loop, args=(lambda a=a: sign_in("nobody%d" % next(serial), "x",
                                                                        "127.1.%d.%d" % (a // 200, 2 + a % 200))[1],))
                for a in range(many)]
until = time.monotonic() + duration
start_load = os.getloadavg()[0]
for t in flooders: t.start()
time.sleep(2)
# Each try of the first and the last from an address never seen before.
fresh = iter(range(10 ** 6))
def new_address(first):
    n = next(fresh)
    return "127.%d.%d.%d" % (first, n // 250, 2 + n % 250)
probes = {"sunhao from a new address": ("sunhao", sample_pw, lambda: new_address(3), None),
          "zhouxin at his address": ("zhouxin", sample_pw, lambda: OFFICE, None),
          "sa with a pass": ("sa", sa_pw, lambda: "127.2.0.1", sa_pass),
          "an unknown name, new address": ("nobody_probe", "x", lambda: new_address(4), None),
          "kehu02 at his address": ("kehu02", sample_pw, lambda: CUSTOMER, None, True),
          "kehu02 with a pass": ("kehu02", sample_pw, lambda: "127.6.2.2", kehu_pass, True)}
got = {k: [] for k in probes}
AT_THE_OFFICE = flood in ("history", "insider")
OFFICE_PROBE = "the office, its address" if AT_THE_OFFICE else "the office, new address"
got[OFFICE_PROBE] = []
if AT_THE_OFFICE:
    got["the office, first round"] = []
# A colleague's time to get in over three tries a second apart, and what
# he was told last.
def three_tries(name, address):
    began = time.monotonic()
    for _ in range(3):
        what = sign_in(name, sample_pw, address)[1]
        if what != "wait":
            break
        time.sleep(1)
    return time.monotonic() - began, what
def probe(label):
    name, password, address, cookie, *customer = probes[label]
    while time.monotonic() < until:
        t = time.monotonic()
        got[label].append(sign_in(name, password, address(), cookie, customer=bool(customer))[:2])
        time.sleep(max(0, 1 - (time.monotonic() - t)))
# Each round the whole office from an address none has signed in from
# (in the history and insider cases those not proven at its address, from
# there): each
# colleague's time to get in over three tries a second apart.
def office():
    first = True
    while time.monotonic() < until:
        t = time.monotonic()
        address = HISTORY_OFFICE if AT_THE_OFFICE else new_address(5)
        names = COLLEAGUES[3:] if AT_THE_OFFICE else COLLEAGUES
        def colleague(name, first=first):
            tried = three_tries(name, address)
            with lock:
                got[OFFICE_PROBE].append(tried)
                if first and AT_THE_OFFICE:
                    got["the office, first round"].append(tried)
        them = [threading.Thread(target=colleague, args=(n,)) for n in names]
        for c in them: c.start()
        for c in them: c.join()
        first = False
        time.sleep(max(0, 1 - (time.monotonic() - t)))
threads = [threading.Thread(target=probe, args=(k,)) for k in probes] + [threading.Thread(target=office)]
# The newcomers, each once.
NEWCOMERS = "%d newcomers at the office" % newcomers
def newcomer(name):
    tried = three_tries(name, HISTORY_OFFICE)
    with lock:
        got[NEWCOMERS].append(tried)
if AT_THE_OFFICE and newcomers:
    got[NEWCOMERS] = []
    threads += [threading.Thread(target=newcomer, args=("newcomer%d" % (i + 1),)) for i in range(newcomers)]
for t in threads: t.start()
for t in threads: t.join()
end_load = os.getloadavg()[0]
for t in flooders: t.join()
print("%s, %s flood, %.0f s (load %.1f at the start, %.1f at the end):" % (label, flood, duration, start_load, end_load))
for k, tries in got.items():
    times = [t * 1000 for t, w in tries if w == "in"]
    c = {w: sum(1 for _, x in tries if x == w) for w in ("in", "wait", "wrong", "error", "no answer")}
    print("  %-30s %d tries: answered %d, told to wait %d, told wrong %d, error %d, no answer %d; median %s ms, longest %s ms"
          % (k, len(tries), c["in"], c["wait"], c["wrong"], c["error"], c["no answer"],
             "%.0f" % statistics.median(times) if times else "-", "%.0f" % max(times) if times else "-"))
    print("MEDIAN %s %s" % (k.replace(" ", "_"), "%.1f" % statistics.median(times) if times else "inf"))
print("  the flood's answers: %s" % ", ".join("%s %d" % kv for kv in sorted(answers.items())))
PY
  kill "$SERVER_PID" 2>/dev/null || true
  wait "$SERVER_PID" 2>/dev/null || true
  # The next run starts from a database of its own: no counts, passes or
  # proven addresses of this one.
  if [ "$ENGINE" = postgresql ]; then
    for database in LumoraOASample LumoraOA; do
      psql -q "$PG dbname=postgres" -c "DROP DATABASE IF EXISTS \"$database\" WITH (FORCE)" >/dev/null
    done
  fi
}

echo "$(nproc) cores; engine $ENGINE"
for flood in ${CASES//,/ }; do
  out_after=$(run_case after "$AFTER_BIN" "$flood")
  echo "$out_after" | grep -v '^MEDIAN'
  if [ -n "${BEFORE_BIN:-}" ]; then
    out_before=$(run_case before "$BEFORE_BIN" "$flood" ${BEFORE_LIBS:+LD_LIBRARY_PATH=$BEFORE_LIBS})
    echo "$out_before" | grep -v '^MEDIAN'
    python3 - "$out_before" "$out_after" <<'PY'
import sys
def medians(text):
    return {l.split()[1]: float(l.split()[2]) for l in text.splitlines() if l.startswith("MEDIAN")}
before, after = medians(sys.argv[1]), medians(sys.argv[2])
for k in after:
    b, a = before.get(k, float("inf")), after[k]
    print("  %-30s median before/after %s" % (k.replace("_", " "), "%.1f" % (b / a) if a and b != float("inf") else "no answer before" if b == float("inf") else "-"))
PY
  fi
done
