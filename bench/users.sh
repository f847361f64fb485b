#!/usr/bin/env bash
# The user administration with 10,000 accounts, in one run on this machine:
#  - the active-user list PeopleList.asp as sa, page 1 against the last
#    page (same result, same rows per page): prints the median time of each
#    and "last/first <ratio>" (the last page should cost at most 1.5 times
#    page 1, since both count in the database and read one page);
#  - sign-in (loginverify.asp) with 10,000 accounts against a database
#    holding only sa: prints both medians and their ratio, and the SQLite
#    plan of the account look-up (a search by the unique index, not a scan).
#   bench/users.sh [--requests N] [--rounds N]
# The two sides of each ratio are measured in turns, ROUNDS times, so that
# a machine busy with other work weighs on both alike.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
REQUESTS=40
ROUNDS=5
ACCOUNTS=10000
while [ $# -gt 0 ]; do
  case "$1" in
    --requests) REQUESTS=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    *) echo "usage: bench/users.sh [--requests N] [--rounds N]" >&2; exit 2 ;;
  esac
done
for p in curl; do
  command -v "$p" >/dev/null || { apt-get install -y -qq "$p" >/dev/null; }
done
bash scripts/deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target lumora-server >/dev/null 2>&1

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
median() { python3 -c 'import sys, statistics; print("%.2f" % statistics.median(float(x) * 1000 for x in sys.argv[1:]))' "$@"; }

SA_PW=bench$RANDOM$RANDOM
# start_server NAME: sets PORT_<NAME> and DB_<NAME> (the SQLite file).
start_server() {
  local port
  port=$(free_port)
  LUMORA_SA_PASSWORD=$SA_PW LUMORA_REGISTRY_ROOT=$WORK/$1/registry \
    build-bench/bin/lumora-server --port "$port" --data "$WORK/$1/data" --web "$ROOT/web" \
    >"$WORK/$1.log" 2>&1 &
  PIDS+=("$!")
  for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
  printf -v "PORT_$1" %s "$port"
  printf -v "DB_$1" %s "$(find "$WORK/$1/data" -name '*.db' | head -1)"
}
start_server many
start_server one

# 10,000 active accounts in 50 departments (the password column is no hash:
# no one signs in as them). The tables compare text by the server's "OA"
# collation, which bench_db gives the connection.
oa_sql() {  # oa_sql DB SQL: runs the statements, prints the rows
  python3 - "$1" "$2" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
for stmt in sys.argv[2].split(";\n"):
    if stmt.strip():
        for row in c.execute(stmt):
            print(" | ".join(str(x) for x in row))
c.commit()
PY
}
oa_sql "$DB_many" "INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber)
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
  SELECT 'dept' || i, 0, i FROM n;
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Sex, Email)
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $ACCOUNTS)
  SELECT printf('user%05d', i), 'x', CASE WHEN i % 3 = 0 THEN '2' ELSE '1' END,
         (SELECT MIN(DepartMentID) FROM ZQ_Department) + i % 50, 'name' || i,
         CASE WHEN i % 2 = 0 THEN '男' ELSE '女' END, 'u' || i || '@x.cn'
  FROM n"
echo "accounts: $(oa_sql "$DB_many" 'SELECT COUNT(*) FROM ZQ_UserInfor')"

signin() {  # signin PORT: prints time_total
  curl -s -o /dev/null -w '%{time_total}\n' --data-urlencode "username=sa" \
    --data-urlencode "password=$SA_PW" "http://127.0.0.1:$1/loginverify.asp"
}
COOKIE=$(curl -s -D - -o /dev/null --data-urlencode "username=sa" --data-urlencode "password=$SA_PW" \
  "http://127.0.0.1:$PORT_many/loginverify.asp" | tr -d '\r' | sed -n 's/^[Ss]et-[Cc]ookie: \([^;]*\).*/\1/p' | tail -1)
list() {  # list START: prints time_total of one list request
  curl -s -o "$WORK/list.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    --data "start=$1&ReSearch=new&kind=&keyword=" "http://127.0.0.1:$PORT_many/PeopleList.asp?action=search"
}
list 1 >/dev/null
LAST=$(sed -n 's/.*name="lastPg" value="\([0-9]*\)".*/\1/p' "$WORK/list.html")
list "$LAST" >/dev/null
grep -q "第 $LAST / $LAST 页" "$WORK/list.html" || { echo "the last page did not show" >&2; exit 1; }

FIRST_T=(); LAST_T=(); MANY_T=(); ONE_T=()
for _ in $(seq "$ROUNDS"); do
  for _ in $(seq "$REQUESTS"); do FIRST_T+=("$(list 1)"); done
  for _ in $(seq "$REQUESTS"); do LAST_T+=("$(list "$LAST")"); done
  for _ in $(seq 5); do MANY_T+=("$(signin "$PORT_many")"); done
  for _ in $(seq 5); do ONE_T+=("$(signin "$PORT_one")"); done
done
F=$(median "${FIRST_T[@]}"); L=$(median "${LAST_T[@]}")
echo "PeopleList.asp page 1: ${F} ms; last page ($LAST): ${L} ms"
python3 -c "print('last/first %.2f' % ($L / $F))"
M=$(median "${MANY_T[@]}"); O=$(median "${ONE_T[@]}")
echo "sign-in with $ACCOUNTS accounts: ${M} ms; with sa alone: ${O} ms"
python3 -c "print('signin many/one %.2f' % ($M / $O))"
echo "account look-up plan:"
oa_sql "$DB_many" "EXPLAIN QUERY PLAN SELECT UserName, UserPassWord, DepartMentID, TureName, Duty FROM ZQ_UserInfor WHERE UserName = 'sa'"
