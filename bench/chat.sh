#!/usr/bin/env bash
# The chat rooms under their windows' load, in one run on this machine:
#   - on PostgreSQL with two hosts behind nginx (deploy/hosts.sh): a meeting
#     room of 50 members polling every 6 s while ten of them post once a
#     period, then the discussion room with 50 sessions polling every 5 s
#     while ten post; each poll's p99 should stay under 5 ms; the
#     shared-value updates that had to read again are counted;
#   - the same on the embedded database with one host;
#   - the room list of 200 rooms, its counts read at once (one statement);
#     on PostgreSQL every room's presence holds the bench room's members.
# Every account has its own session and connection (bench/chat_load.py).
#   bench/chat.sh [--duration SECONDS] [--members N] [--posters N]
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=60 MEMBERS=50 POSTERS=10 ROOMS=200
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --members) MEMBERS=$2; shift 2 ;;
    --posters) POSTERS=$2; shift 2 ;;
    *) sed -n 12p "$0" >&2; exit 2 ;;
  esac
done
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "nginx is missing" >&2; exit 1; }
source bench/common.sh

# Members signed in as sa is (the hash is copied, its salt travels in it),
# each under a display name of its own, and the rooms, all public.
ACCOUNTS=()
SETUP_SQL=""
for i in $(seq -w 1 "$MEMBERS"); do
  ACCOUNTS+=("bench$i")
  SETUP_SQL+="INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty)
    SELECT 'bench$i', UserPassWord, '1', '压测$i', '' FROM ZQ_UserInfor WHERE UserName = 'sa';"
done
for i in $(seq 1 "$ROOMS"); do
  SETUP_SQL+="INSERT INTO OA_ChatRoom (Name, Subject, UserName, persons, PassWord) VALUES ('压测室$i', '主题$i', 'sa', 0, '');"
done
load() { echo "  load average $(cut -d' ' -f1-3 /proc/loadavg)"; }

# run_rooms URL ROOM SPREAD: the meeting room, the room list (after SPREAD,
# a command that may fill the other rooms' presence) and the discussion room.
run_rooms() {
  local url=$1 room=$2 spread=$3
  python3 bench/chat_load.py meeting "$url" "$SA_PW" "$room" "${ACCOUNTS[@]}" \
    --period 6 --posters "$POSTERS" --duration "$DURATION"
  load
  $spread
  python3 bench/chat_load.py roomlist "$url" "$SA_PW" sa --requests 50 --expect ">$MEMBERS&nbsp;</td>"
  load
  python3 bench/chat_load.py discussion "$url" "$SA_PW" "${ACCOUNTS[@]}" \
    --period 5 --posters "$POSTERS" --duration "$DURATION"
  load
}

echo "== PostgreSQL, two hosts behind nginx"
start_pg
start_site bench_chat 2 LUMORA_COUNT_STATEMENTS=1
site_sql bench_chat "$SETUP_SQL" >/dev/null
PG_ROOM=$(site_sql bench_chat "SELECT MIN(OAID) FROM OA_ChatRoom")
copy_presence() {
  site_sql bench_chat "INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime)
    SELECT 'Room_' || r.OAID || '_OnLineUser', v.ValueText, 1, v.ChangeTime
    FROM OA_ChatRoom r CROSS JOIN OA_SharedValue v
    WHERE v.ValueName = 'Room_${PG_ROOM}_OnLineUser' AND r.OAID <> $PG_ROOM" >/dev/null
}
run_rooms "$LB" "$PG_ROOM" copy_presence
for s in "${SITES[@]}"; do bash deploy/hosts.sh stop "$s" >/dev/null 2>&1 || true; done

echo "== embedded database, one host"
start_server sqlite LUMORA_COUNT_STATEMENTS=1
URL=http://127.0.0.1:$PORT
sign_in_sa "$URL" >/dev/null
DB=$(find "$WORK/sqlite/data" -name '*.db' | head -1)
SQLITE_ROOM=$(python3 - "$DB" "$SETUP_SQL" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
c.executescript(sys.argv[2])
print(c.execute("SELECT MIN(OAID) FROM OA_ChatRoom").fetchone()[0])
PY
)
# The embedded form keeps presence in the host's memory: the other rooms
# stay empty there.
run_rooms "$URL" "$SQLITE_ROOM" true
echo "machine: $(nproc) cores, shared with other work; the hosts, nginx, PostgreSQL and the clients share them"
