#!/usr/bin/env bash
# A mail save with a file of 1 MiB and of 20 MiB, and the open of a stored
# attachment of that size, by this build beside another one (BEFORE_BIN),
# the upload folder on the local disk and on an answering bindfs mirror of
# it (where the pages' file work waits aside), on the embedded engine. In
# turns: ROUNDS pairs of SAVES saves and as many opens on each build, the
# builds' order changing every round, each pair of rows on fresh servers.
# Each line prints the medians of the wall time of a save and of an open,
# the host's CPU time a request, its peak resident memory, and the ratios
# this build / BEFORE_BIN.
#   BEFORE_BIN=DIR/lumora-server bench/upload_steps.sh [--rounds N] [--saves N] [--rows "local:1 mirror:20 ..."]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=5
SAVES=10
ROWS="local:1 local:20 mirror:1 mirror:20"
usage() { sed -n 11,11p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) ROUNDS=$2; shift 2 ;;
    --saves) SAVES=$2; shift 2 ;;
    --rows) ROWS=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] || usage
command -v curl >/dev/null || apt-get install -y -qq curl >/dev/null
command -v bindfs >/dev/null || apt-get install -y -qq bindfs >/dev/null
. bench/common.sh
MOUNTS=()
bench_unmount() {
  for m in "${MOUNTS[@]}"; do fusermount -u -z "$m" 2>/dev/null || true; done
  bench_cleanup
}
trap bench_unmount EXIT

# peak_mb PID: the highest resident memory the process had, in MB.
peak_mb() { awk '/VmHWM/ {printf "%.1f", $2/1024}' "/proc/$1/status"; }

# uploads KIND NAME: the upload folder of the server NAME, made (a bindfs
# mirror of a local folder for KIND mirror).
uploads() {
  local local_folder=$WORK/$2-uploads
  mkdir -p "$local_folder"
  if [ "$1" = local ]; then
    echo "$local_folder"
    return
  fi
  local mount=$WORK/$2-mirror
  mkdir -p "$mount"
  bindfs "$local_folder" "$mount"
  MOUNTS+=("$mount")
  echo "$mount"
}

# save NAME FILE: one mail save with the file; prints its seconds.
save() {
  local url=http://127.0.0.1:${PORTS[$1]}
  curl -s -o /dev/null -D "$WORK/save.head" -w '%{time_total}\n' -H "Cookie: ${COOKIES[$1]}" \
    -F EmailTo=sa -F EmailSubject=附件 --form-string "EmailContent=<p>见附件</p>" -F ImpDegree=C -F EmailStatus=1 \
    -F "Attach1=@$2;type=application/octet-stream" "$url/MessageInforDo.asp"
  python3 -c 'import sys, urllib.parse; sys.exit("邮件发送成功" not in urllib.parse.unquote(open(sys.argv[1]).read()))' \
    "$WORK/save.head" || { echo "FAIL: $1 did not save the mail" >&2; exit 1; }
}

# open NAME BYTES: one open of the first mail's attachment; prints its seconds.
open_attachment() {
  local url=http://127.0.0.1:${PORTS[$1]} out
  out=$(curl -s -o "$WORK/open.body" -w '%{http_code} %{time_total}' -H "Cookie: ${COOKIES[$1]}" \
    "$url/MessageAttach.asp?ZQID=1&SerialNumber=1")
  [ "${out%% *}" = 200 ] && [ "$(stat -c %s "$WORK/open.body")" = "$2" ] ||
    { echo "FAIL: $1 opened the attachment: $out" >&2; exit 1; }
  echo "${out#* }"
}

row() {
  local kind=$1 mib=$2 file=$WORK/file-$2.bin
  head -c $((mib * 1024 * 1024)) /dev/urandom >"$file"
  declare -gA PORTS PIDOF COOKIES
  declare -A FOLDER SAVE_T OPEN_T TICKS
  for name in after before; do
    rm -rf "${WORK:?}/$name"
    FOLDER[$name]=$(uploads "$kind" "$name-$kind-$mib")
  done
  serve_build after "$SERVER_BIN" LUMORA_UPLOAD_DIR="${FOLDER[after]}"
  serve_build before "$BEFORE_BIN" LUMORA_UPLOAD_DIR="${FOLDER[before]}"
  for name in after before; do
    COOKIES[$name]=$(sign_in_sa "http://127.0.0.1:${PORTS[$name]}")
    save "$name" "$file" >/dev/null  # mail 1, whose attachment is opened
    SAVE_T[$name]=""
    OPEN_T[$name]=""
    TICKS[$name]=0
  done
  for r in $(seq "$ROUNDS"); do
    local order="after before"
    [ $((r % 2)) = 0 ] && order="before after"
    for name in $order; do
      local t0
      t0=$(ticks "${PIDOF[$name]}")
      for _ in $(seq "$SAVES"); do SAVE_T[$name]+=" $(save "$name" "$file")"; done
      for _ in $(seq "$SAVES"); do OPEN_T[$name]+=" $(open_attachment "$name" $((mib * 1024 * 1024)))"; done
      TICKS[$name]=$((TICKS[$name] + $(ticks "${PIDOF[$name]}") - t0))
      # The saves' files but mail 1's go, so that the disk holds a round's.
      find "${FOLDER[$name]}" -maxdepth 1 -name 'E-*' ! -name 'E-1-1-*' -delete
    done
  done
  local hz
  hz=$(getconf CLK_TCK)
  declare -A SAVE_MS OPEN_MS CPU_MS PEAK
  for name in after before; do
    # shellcheck disable=SC2086
    SAVE_MS[$name]=$(median ${SAVE_T[$name]})
    # shellcheck disable=SC2086
    OPEN_MS[$name]=$(median ${OPEN_T[$name]})
    CPU_MS[$name]=$(python3 -c "print('%.2f' % (${TICKS[$name]} * 1000 / $hz / (2 * $ROUNDS * $SAVES)))")
    PEAK[$name]=$(peak_mb "${PIDOF[$name]}")
  done
  echo "$kind, $mib MiB: save ${SAVE_MS[after]} ms (before ${SAVE_MS[before]}), open ${OPEN_MS[after]} ms" \
    "(before ${OPEN_MS[before]}), host CPU ${CPU_MS[after]} ms a request (before ${CPU_MS[before]})," \
    "peak ${PEAK[after]} MB (before ${PEAK[before]})"
  python3 -c "print('  after/before: save %.3f, open %.3f, CPU %.3f, memory %.3f' % (
    ${SAVE_MS[after]} / ${SAVE_MS[before]}, ${OPEN_MS[after]} / ${OPEN_MS[before]},
    ${CPU_MS[after]} / max(${CPU_MS[before]}, 0.001), ${PEAK[after]} / ${PEAK[before]}))"
  for name in after before; do kill "${PIDOF[$name]}" 2>/dev/null || true; wait "${PIDOF[$name]}" 2>/dev/null || true; done
  # The servers have gone: the mirrors are unused.
  for m in "${MOUNTS[@]}"; do fusermount -u "$m" 2>/dev/null || fusermount -u -z "$m" 2>/dev/null || true; done
  MOUNTS=()
  rm -rf "$WORK"/*-uploads "$file"
  rmdir "$WORK"/*-mirror 2>/dev/null || true
}

for r in $ROWS; do row "${r%%:*}" "${r#*:}"; done
