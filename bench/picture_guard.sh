#!/usr/bin/env bash
# The /file/ guard's time per request, this build beside another one
# (BEFORE_BIN, a server built from an earlier commit), on the embedded
# engine or on PostgreSQL. Each server gets 100,000 rows in each
# attachment table and in the picture rows of mails, and sa is asked for:
# a small picture in the web folder (no guard), a mail picture listed for
# sa, a picture the editor stored for sa that no record lists, and 20,000
# listed pictures in turn (more than the embedded guard keeps, so each is
# decided afresh; on PostgreSQL every request is). wrk measures the
# servers in turns, ROUNDS times, so a busy machine weighs on both alike;
# each line prints the rate, the mean time a request took and the load,
# and the last lines the guard's time (the mean time less the web
# folder's) of each build.
#   BEFORE_BIN=DIR/lumora-server bench/picture_guard.sh [--engine sqlite|postgresql]
#       [--duration S] [--rounds N] [--connections N]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
ENGINE=sqlite
DURATION=5
ROUNDS=3
CONNECTIONS=8
ROWS=100000
TURNS=20000
usage() { sed -n 14,15p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --engine) ENGINE=$2; shift 2 ;;
    --duration) DURATION=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --connections) CONNECTIONS=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] && { [ "$ENGINE" = sqlite ] || [ "$ENGINE" = postgresql ]; } || usage
for p in wrk curl psql; do
  command -v "$p" >/dev/null || apt-get install -y -qq "$p" >/dev/null
done
. bench/common.sh
fail() { echo "FAIL: $*" >&2; exit 1; }

UNLISTED=20260101120000sa.gif
if [ "$ENGINE" = postgresql ]; then
  start_pg
  pg_database after
  # Both servers on one database: the earlier build finds the later
  # schema's version and changes nothing but its own tables.
  mkdir -p "$WORK/before/registry"
  cp "$WORK/after/registry/registry" "$WORK/before/registry/registry"
fi

declare -A PORTS
# A web folder of our own, so the twin of the picture does not land in the checkout.
cp -r "$ROOT/web" "$WORK/web"
WEB=$WORK/web
serve_build after "$SERVER_BIN"
serve_build before "$BEFORE_BIN"

# The rows, the same for both: mails of u1 to u2 with an attachment and a
# picture each, the other modules' attachments, and a mail to sa that
# lists the pictures he is asked for.
fill_sql() {
  cat <<SQL
INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailFrom, EmailTo, EmailStatus) SELECT k, 's', 'u1', '*u2-0-0-0*', '1' FROM keys;
INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName) SELECT k, 1, k || '-1.gif' FROM keys;
INSERT INTO OA_PictureFile (SourceID, Source, PictureName) SELECT k, '1', k || '-p.gif' FROM keys;
INSERT INTO OA_DocAttachments (DOCID, SerialNumber, FileName) SELECT k, 1, 'D' || k || '-1.gif' FROM keys;
INSERT INTO OA_ProAttachments (ProID, type, SerialNumber, FileName) SELECT k, '1', 1, 'P' || k || '-1.gif' FROM keys;
INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, Module) SELECT k, 'S', 1, k || '-S-1.gif', 'OD' FROM keys;
INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailFrom, EmailTo, EmailStatus) VALUES ($((ROWS + 1)), 's', 'u1', '*sa-0-0-0*', '1');
INSERT INTO OA_PictureFile (SourceID, Source, PictureName) VALUES ($((ROWS + 1)), '1', 'listed.gif');
INSERT INTO OA_PictureFile (SourceID, Source, PictureName) SELECT $((ROWS + 1)), '1', 'm' || t || '.gif' FROM turns;
SQL
}
if [ "$ENGINE" = postgresql ]; then
  db="$PG dbname=LumoraOA options=-csearch_path=lumora"
  { echo "CREATE TEMP TABLE keys AS SELECT generate_series(1, $ROWS) AS k;"
    echo "CREATE TEMP TABLE turns AS SELECT generate_series(1, $TURNS) AS t;"
    fill_sql
    # The later build records who stored the editor's picture.
    echo "INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader) VALUES ('$UNLISTED', 'S', 'sa');"
    echo "ANALYZE;"; } | psql -q -v ON_ERROR_STOP=1 "$db" >/dev/null
else
  for name in after before; do
    python3 - "$(find "$WORK/$name/data" -name '*.db' | head -1)" "$ROWS" "$TURNS" "$UNLISTED" "$(fill_sql)" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
rows, turns, unlisted, sql = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
c.execute("CREATE TEMP TABLE keys (k INTEGER)")
c.executemany("INSERT INTO keys VALUES (?)", ((k,) for k in range(1, rows + 1)))
c.execute("CREATE TEMP TABLE turns (t INTEGER)")
c.executemany("INSERT INTO turns VALUES (?)", ((t,) for t in range(1, turns + 1)))
c.executescript(sql)
if c.execute("SELECT name FROM sqlite_master WHERE name = 'OA_PictureUpload'").fetchone():
    c.execute("INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader) VALUES (?, 'S', 'sa')", (unlisted,))
c.commit()
c.execute("ANALYZE")
PY
  done
fi

# A small picture in every place it is asked for.
tiny_gif "$WORK/pic.gif"
cp "$WORK/pic.gif" "$WORK/web/pic.gif"
for name in after before; do
  up="$WORK/$name/data/file"
  cp "$WORK/pic.gif" "$up/listed.gif"
  cp "$WORK/pic.gif" "$up/$UNLISTED"
  for k in $(seq "$TURNS"); do cp "$WORK/pic.gif" "$up/m$k.gif"; done
done
# Each of wrk's two threads fetches its own half of the turns.
turns_script "$WORK/turns.lua" "$TURNS"

declare -A COOKIES
for name in after before; do
  url=http://127.0.0.1:${PORTS[$name]}
  COOKIES[$name]=$(sign_in_sa "$url")
  for f in /pic.gif /file/listed.gif "/file/$UNLISTED" /file/m1.gif "/file/m$TURNS.gif"; do
    code=$(curl -s -o /dev/null -w '%{http_code}' -H "Cookie: ${COOKIES[$name]}" "$url$f")
    [ "$code" = 200 ] || fail "$name answered $f with $code"
  done
done

fetch() {
  local out
  out=$(wrk -t2 -c"$CONNECTIONS" -d"${3}s" -H "Cookie: ${COOKIES[$1]}" "${@:4}" "http://127.0.0.1:${PORTS[$1]}$2")
  grep -q 'Non-2xx\|Socket errors' <<<"$out" && { echo "$out" >&2; fail "$1 answered $2 otherwise than 200"; }
  sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out"
}
CASES=("web:/pic.gif" "listed:/file/listed.gif" "unlisted:/file/$UNLISTED" "turns:/")
for name in after before; do fetch "$name" /file/listed.gif 1 >/dev/null; done
declare -A RATES
for r in $(seq "$ROUNDS"); do
  for c in "${CASES[@]}"; do
    for name in before after; do
      extra=()
      [ "${c%%:*}" = turns ] && extra=(-s "$WORK/turns.lua")
      rate=$(fetch "$name" "${c#*:}" "$DURATION" "${extra[@]}")
      RATES[$name.${c%%:*}]="${RATES[$name.${c%%:*}]:-} $rate"
      echo "round $r, $name, ${c%%:*}: $rate requests/s, $(python3 -c "print('%.0f' % (1e6 * $CONNECTIONS / $rate))") µs a request (load $(cut -d' ' -f1 /proc/loadavg))"
    done
  done
done
python3 - "$ENGINE" "$CONNECTIONS" "${RATES[before.web]}" "${RATES[before.listed]}" "${RATES[before.unlisted]}" \
  "${RATES[before.turns]}" "${RATES[after.web]}" "${RATES[after.listed]}" "${RATES[after.unlisted]}" \
  "${RATES[after.turns]}" <<'PY'
import statistics, sys
engine, connections = sys.argv[1], int(sys.argv[2])
us = [1e6 * connections / statistics.median(float(x) for x in a.split()) for a in sys.argv[3:]]
for build, (web, listed, unlisted, turns) in (("before", us[0:4]), ("after", us[4:8])):
    print("%s, %s: web folder %.0f µs; the guard adds %.0f µs to a listed picture, %.0f µs to an unlisted one,"
          " %.0f µs to each of 20,000 in turn" % (engine, build, web, listed - web, unlisted - web, turns - web))
PY
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); the servers, the database and wrk share them"
