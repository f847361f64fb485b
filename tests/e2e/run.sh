#!/usr/bin/env bash
# Starts lumora-server on a fresh data folder and runs one browser test
# against it. Usage: run.sh <lumora-server> <web folder> <test.mjs>
# The test is called with the server's address and the sa password.
# LUMORA_E2E_SERVER_ARGS adds server options (--sample for the sample data).
# The test finds the server's data folder (its upload folder is file/) in
# LUMORA_E2E_DATA_DIR.
# LUMORA_E2E_SMTP=1 gives the server a mail sink on loopback, whose
# messages the test finds in the folder LUMORA_E2E_MAIL_DIR.
# On any failure it prints the server's log and Chromium's own output
# after the test's, with the times of each step.
set -euo pipefail
# What happened when, since the start: a failure within the first second
# tells apart a server that never served from a browser that never ran.
now_us() { local t=$EPOCHREALTIME; echo $((10#${t/[.,]/})); }
started=$(now_us)
steps="$(date -u +%Y-%m-%dT%H:%M:%S.%3NZ)  the runner started"$'\n'
step() {
  local us=$(($(now_us) - started))
  steps+="$(printf '%4d.%02d s  %s' $((us / 1000000)) $((us % 1000000 / 10000)) "$1")"$'\n'
}
# A step of this script that fails says which it was.
trap 'step "failed ($?): $BASH_COMMAND"' ERR
server="$1"
web="$2"
test="$3"
here="$(cd "$(dirname "$0")" && pwd)"
case "$test" in /*) ;; *) test="$here/$test" ;; esac
[ -f "$test" ] || { echo "no browser test $test"; exit 1; }

command -v node >/dev/null || { echo "node is missing (scripts/deps.sh --test)"; exit 1; }
command -v chromium >/dev/null || [ -x /usr/bin/chromium ] || { echo "chromium is missing (scripts/deps.sh --test)"; exit 1; }
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm install --no-audit --no-fund playwright-core@1 >/dev/null)
fi

tmp="$(mktemp -d)"
pid=""
smtp_pid=""
base=""
show() {
  [ -s "$2" ] || return 0
  echo "----- $1 -----"
  cat "$2"
}
# Chromium's complaints that a container has no D-Bus say nothing here.
show_browser() {
  [ -s "$tmp/browser.log" ] || return 0
  echo "----- Chromium's output (playwright's browser log, without the missing D-Bus) -----"
  grep -v 'ERROR:dbus/' "$tmp/browser.log" || true
}
# How a process that has ended ended: "status N" or "signal N".
how_ended() {
  local st=0
  wait "$1" || st=$?
  if [ "$st" -gt 128 ]; then echo "signal $((st - 128))"; else echo "status $st"; fi
}
cleanup() {
  local status=$?
  if [ "$status" -ne 0 ]; then
    if [ -n "$base" ]; then
      if kill -0 "$pid" 2>/dev/null; then
        step "the server was still running"
      else
        step "the server had ended ($(how_ended "$pid"))"
      fi
    fi
    {
      echo "===== $(basename "$test") failed with status $status;$(uptime | sed 's/.*load/ load/')"
      echo "memory available: $(awk '/^MemAvailable/ { print int($2 / 1024) " MB" }' /proc/meminfo);" \
        "free in $(dirname "$tmp"): $(df -Pm "$tmp" | awk 'NR == 2 { print $4 " MB" }')"
      printf '%s' "$steps"
      show "the server's log" "$tmp/server.log"
      show_browser
      show "the mail sink's output" "$tmp/smtp.log"
    } >&2
  fi
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -n "$smtp_pid" ]; then kill "$smtp_pid" 2>/dev/null || true; wait "$smtp_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# The log exists before the server starts: the background job opens it
# only when it is scheduled, and the loop below may read first.
: >"$tmp/server.log"
if [ -n "${LUMORA_E2E_SMTP:-}" ]; then
  : >"$tmp/smtp.port"
  node "$here/smtp_sink.mjs" "$tmp/mail" >"$tmp/smtp.port" 2>"$tmp/smtp.log" &
  smtp_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$tmp/smtp.port" ] && break
    sleep 0.1
  done
  [ -s "$tmp/smtp.port" ] || { step "the mail sink did not start"; exit 1; }
  export LUMORA_SMTP_HOST=127.0.0.1 LUMORA_SMTP_PORT="$(head -n1 "$tmp/smtp.port")" LUMORA_E2E_MAIL_DIR="$tmp/mail"
fi
# The password the installation gives sa; the login form allows letters,
# digits and "_" only.
password="E2e_$(node -e "process.stdout.write(require('crypto').randomBytes(9).toString('hex'))")"
LUMORA_SA_PASSWORD="$password" LUMORA_REGISTRY_ROOT="$tmp/registry" \
  "$server" --port 0 --data "$tmp/data" --web "$web" ${LUMORA_E2E_SERVER_ARGS:-} >>"$tmp/server.log" 2>&1 &
pid=$!
step "the server started (pid $pid)"

# A loaded machine may take long to prepare the sample: wait while the
# server lives, up to two minutes.
for _ in $(seq 1 1200); do
  base="$(sed -n 's#^Lumora serving \(http://[^/]*\)/.*#\1#p' "$tmp/server.log")"
  [ -n "$base" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    step "the server ended before serving ($(how_ended "$pid"))"
    exit 1
  fi
  sleep 0.1
done
[ -n "$base" ] || { step "the server did not serve within two minutes"; exit 1; }
step "the server serves $base"

# Playwright's log of the browser holds Chromium's own output and how it
# ended; it goes to a file, shown only when the test fails.
if [ -z "${DEBUG_FILE:-}" ]; then
  export DEBUG="${DEBUG:+$DEBUG,}pw:browser" DEBUG_FILE="$tmp/browser.log"
fi
status=0
LUMORA_E2E_DATA_DIR="$tmp/data" node "$test" "$base" "$password" || status=$?
if [ "$status" -ne 0 ]; then
  if [ "$status" -gt 128 ]; then step "the test was ended by signal $((status - 128))"; else step "the test failed (status $status)"; fi
  exit "$status"
fi
