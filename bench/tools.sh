#!/usr/bin/env bash
# The user-group window (QQGroup.asp, every active user in its data script)
# and the video-call page (WebMeeting.asp, every staff user under his
# department) on the sample organisation grown to 2,000 and to 20,000 users
# in 500 departments, one server each, in one run on this machine: each
# pair is measured in turns, so a busy machine weighs on both alike. Prints
# each page's median, the users it lists, the time per listed user, the page
# size and the statements it ran (X-Lumora-Statements); the time per user at
# 20,000 should be at most 1.5 times that at 2,000.
#   bench/tools.sh [--requests N] [--rounds N] [--small N] [--large N] [--departments N]
set -euo pipefail
cd "$(dirname "$0")/.."
SMALL=2000 LARGE=20000 DEPARTMENTS=500
ARGS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --small) SMALL=$2; shift 2 ;;
    --large) LARGE=$2; shift 2 ;;
    --departments) DEPARTMENTS=$2; shift 2 ;;
    *) ARGS+=("$1" "$2"); shift 2 ;;
  esac
done
source bench/common.sh
USAGE=bench/tools.sh page_args "${ARGS[@]}"
SCALE_BIN=${SCALE_BIN:-$(dirname "$SERVER_BIN")/lumora-scale-sample}

# grown NAME STAFF: the sample organisation in $WORK/NAME grown to STAFF
# users, served with statement counts; sets URL_<NAME> and COOKIE_<NAME>.
grown() {
  local name=$1 staff=$2 data=$WORK/$1/data
  mkdir -p "$data"
  LUMORA_SA_PASSWORD=$SA_PW LUMORA_REGISTRY_ROOT=$WORK/$name/registry \
    "$SERVER_BIN" --data "$data" --web "$ROOT/web" --sample --prepare-only >/dev/null
  "$SCALE_BIN" --connect "driver={sqlite};server=$data;database=LumoraOASample;uid=;pwd=" \
    --rows 1 --staff "$staff" --departments "$DEPARTMENTS" | grep -E 'ZQ_(Department|UserInfor):' | sed "s/^/  $name: /"
  start_server "$name" LUMORA_COUNT_STATEMENTS=1
  printf -v "URL_$name" %s "http://127.0.0.1:$PORT"
  printf -v "COOKIE_$name" %s "$(sign_in_sa "http://127.0.0.1:$PORT")"
}
grown small "$SMALL"
grown large "$LARGE"

get() {  # get NAME ADDRESS: prints time_total; the page in $WORK/page.html, headers in $WORK/page.head
  local url=URL_$1 cookie=COOKIE_$1
  curl -s -o "$WORK/page.html" -D "$WORK/page.head" -w '%{time_total}\n' -H "Cookie: ${!cookie}" "${!url}$2"
}
# shape NAME ADDRESS PATTERN: "users bytes statements" of one answer, users
# being the lines matching PATTERN.
shape() {
  get "$1" "$2" >/dev/null
  echo "$(grep -oE "$3" "$WORK/page.html" | wc -l) $(wc -c <"$WORK/page.html")" \
    "$(tr -d '\r' <"$WORK/page.head" | sed -n 's/^X-Lumora-Statements: //Ip')"
}
# per_user LABEL ADDRESS PATTERN
per_user() {
  local a b
  read -r -a a <<<"$(shape small "$2" "$3")"
  read -r -a b <<<"$(shape large "$2" "$3")"
  [ "${a[0]}" -gt 0 ] && [ "${b[0]}" -gt "${a[0]}" ] || { echo "$1: lists ${a[0]} and ${b[0]} users" >&2; exit 1; }
  in_turns "get small $2" "get large $2"
  echo "$1 (load $(cut -d' ' -f1 /proc/loadavg)):"
  python3 - "$FIRST_MS" "$LATER_MS" "${a[@]}" "${b[@]}" <<'PY'
import sys
s, l = float(sys.argv[1]), float(sys.argv[2])
(su, sb, ss), (lu, lb, ls) = sys.argv[3:6], sys.argv[6:9]
for label, ms, users, size, stmts in (("small", s, su, sb, ss), ("large", l, lu, lb, ls)):
    print("  %s: %s users listed, %.2f ms, %.2f us a user, %s bytes, %s statements"
          % (label, users, ms, ms * 1000 / int(users), size, stmts))
print("  per user large/small %.2f" % ((l / int(lu)) / (s / int(su))))
PY
}

per_user "user groups QQGroup.asp" "/QQGroup.asp" 'addUser\([0-9]+,'
per_user "video call WebMeeting.asp" "/WebMeeting.asp" "<OPTION VALUE='[^']*'>[^<]*\\*"
