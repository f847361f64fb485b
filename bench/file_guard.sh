#!/usr/bin/env bash
# One /file/ fetch of a small picture through the record guard against the
# same bytes served from the web folder (the same host path without the
# guard), with 100,000 rows in each attachment table of the landed
# modules. Two guarded files: a mail attachment of the signed-in user (the
# first rule opens it) and a picture no record lists that sa stored (every
# rule looks it up), each fetched over and over as a page shows a picture many times
# (the guard keeps its answers between writes); and 20,000 attachments of
# the user's mails in turn, more than the guard keeps, so that each fetch
# is decided afresh from the database. Prints requests per second of each,
# in turns, and the time ratios.
#   bench/file_guard.sh [--duration S] [--rounds N] [--connections N]
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=5
ROUNDS=3
CONNECTIONS=8
ROWS=100000
TURNS=20000
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --connections) CONNECTIONS=$2; shift 2 ;;
    *) echo "usage: bench/file_guard.sh [--duration S] [--rounds N] [--connections N]" >&2; exit 2 ;;
  esac
done
command -v wrk >/dev/null || apt-get install -y -qq wrk >/dev/null
source bench/common.sh

# A web folder of our own, so the twin of the picture does not land in the checkout.
cp -r "$ROOT/web" "$WORK/web"
WEB=$WORK/web start_server guard
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
DB=$(find "$WORK/guard/data" -name '*.db' | head -1)
python3 - "$DB" "$ROWS" "$TURNS" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
n, TURNS = int(sys.argv[2]), int(sys.argv[3])
c.executemany("INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailFrom, EmailTo, EmailStatus) VALUES (?, 's', 'u1', '*u2-0-0-0*', '1')",
              ((k,) for k in range(1, n + 1)))
c.executemany("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName) VALUES (?, 1, ?)",
              ((k, "%d-1.gif" % k) for k in range(1, n + 1)))
c.executemany("INSERT INTO OA_DocAttachments (DOCID, SerialNumber, FileName) VALUES (?, 1, ?)",
              ((k, "D%d-1.gif" % k) for k in range(1, n + 1)))
c.executemany("INSERT INTO OA_ProAttachments (ProID, type, SerialNumber, FileName) VALUES (?, '1', 1, ?)",
              ((k, "P%d-1.gif" % k) for k in range(1, n + 1)))
c.executemany("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, Module) VALUES (?, 'S', 1, ?, 'OD')",
              ((k, "%d-S-1.gif" % k) for k in range(1, n + 1)))
# The picture sa may open: an attachment of a mail to sa.
c.execute("INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailFrom, EmailTo, EmailStatus) VALUES (?, 's', 'u1', '*sa-0-0-0*', '1')", (n + 1,))
c.execute("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName) VALUES (?, 1, 'pic.gif')", (n + 1,))
c.executemany("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName) VALUES (?, ?, ?)",
              ((n + 1, k + 1, "m%d.gif" % k) for k in range(1, TURNS + 1)))
# The picture no row lists: sa stored it through the editor.
c.execute("INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader) VALUES ('20260101120000sa.gif', 'S', 'sa')")
c.commit()
PY
# A small picture three times: in the upload folder (listed and unlisted) and in the web folder.
tiny_gif "$WORK/pic.gif"
cp "$WORK/pic.gif" "$WORK/guard/data/file/pic.gif"
cp "$WORK/pic.gif" "$WORK/guard/data/file/20260101120000sa.gif"
cp "$WORK/pic.gif" "$WORK/web/pic.gif"
for k in $(seq "$TURNS"); do cp "$WORK/pic.gif" "$WORK/guard/data/file/m$k.gif"; done
# Each of wrk's two threads fetches its own half of the turns.
turns_script "$WORK/turns.lua" "$TURNS"
for f in /file/pic.gif /file/20260101120000sa.gif /pic.gif /file/m1.gif "/file/m$TURNS.gif"; do
  code=$(curl -s -o /dev/null -w '%{http_code}' -H "Cookie: $COOKIE" "$URL$f")
  [ "$code" = 200 ] || { echo "$f answered $code" >&2; exit 1; }
done

rps() { sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p'; }
fetch() { wrk -t2 -c"$CONNECTIONS" -d"${1}s" -H "Cookie: $COOKIE" "${@:3}" "$URL$2" | rps; }
fetch 1 /pic.gif >/dev/null
fetch 1 /file/pic.gif >/dev/null
plain=() listed=() free=() turns=()
for _ in $(seq "$ROUNDS"); do
  plain+=("$(fetch "$DURATION" /pic.gif)")
  listed+=("$(fetch "$DURATION" /file/pic.gif)")
  free+=("$(fetch "$DURATION" /file/20260101120000sa.gif)")
  turns+=("$(fetch "$DURATION" / -s "$WORK/turns.lua")")
done
python3 - "${plain[*]}" "${listed[*]}" "${free[*]}" "${turns[*]}" <<'PY'
import statistics, sys
p, l, f, t = (statistics.median(float(x) for x in a.split()) for a in sys.argv[1:5])
print("web folder, no guard:            %8.0f requests/s" % p)
print("/file/ mail attachment:          %8.0f requests/s  time ratio %.2f" % (l, p / l))
print("/file/ picture no row lists:     %8.0f requests/s  time ratio %.2f" % (f, p / f))
print("/file/ 20,000 attachments, each decided afresh:"
      " %8.0f requests/s  time ratio %.2f" % (t, p / t))
PY
