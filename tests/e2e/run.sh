#!/usr/bin/env bash
# Starts lumora-server on a fresh data folder and runs one browser test
# against it. Usage: run.sh <lumora-server> <web folder> <test.mjs>
# The test is called with the server's address and the sa password.
# LUMORA_E2E_SERVER_ARGS adds server options (--sample for the sample data).
# The test finds the server's data folder (its upload folder is file/) in
# LUMORA_E2E_DATA_DIR.
# LUMORA_E2E_SMTP=1 gives the server a mail sink on loopback, whose
# messages the test finds in the folder LUMORA_E2E_MAIL_DIR.
set -euo pipefail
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
cleanup() {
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
  node "$here/smtp_sink.mjs" "$tmp/mail" >"$tmp/smtp.port" &
  smtp_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$tmp/smtp.port" ] && break
    sleep 0.1
  done
  [ -s "$tmp/smtp.port" ] || { echo "the mail sink did not start"; exit 1; }
  export LUMORA_SMTP_HOST=127.0.0.1 LUMORA_SMTP_PORT="$(head -n1 "$tmp/smtp.port")" LUMORA_E2E_MAIL_DIR="$tmp/mail"
fi
# The password the installation gives sa; the login form allows letters,
# digits and "_" only.
password="E2e_$(node -e "process.stdout.write(require('crypto').randomBytes(9).toString('hex'))")"
LUMORA_SA_PASSWORD="$password" LUMORA_REGISTRY_ROOT="$tmp/registry" \
  "$server" --port 0 --data "$tmp/data" --web "$web" ${LUMORA_E2E_SERVER_ARGS:-} >>"$tmp/server.log" 2>&1 &
pid=$!

base=""
# A loaded machine may take long to prepare the sample: wait while the
# server lives, up to two minutes.
for _ in $(seq 1 1200); do
  base="$(sed -n 's#^Lumora serving \(http://[^/]*\)/.*#\1#p' "$tmp/server.log")"
  [ -n "$base" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$tmp/server.log"; exit 1; }
  sleep 0.1
done
[ -n "$base" ] || { echo "the server did not start"; cat "$tmp/server.log"; exit 1; }

LUMORA_E2E_DATA_DIR="$tmp/data" node "$test" "$base" "$password"
