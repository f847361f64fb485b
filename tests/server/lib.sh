# Shared by the server tests: starts lumora-server on a fresh data folder
# and waits until it serves. Sets $base and $pid; stop_server ends it.
# Usage: start_server <lumora-server> <web folder> <data folder> [args...]
start_server() {
  local server="$1" web="$2" data="$3"
  shift 3
  # The log exists before the server does: the shell opens it in the child,
  # and a read before that would end the test.
  : >"$data.log"
  LUMORA_REGISTRY_ROOT="$data/registry" "$server" --port 0 --data "$data" --web "$web" "$@" \
    >>"$data.log" 2>&1 &
  pid=$!
  base=""
  # The first start makes the database and hashes the first password, which
  # takes long on a loaded machine: wait for the line as long as the server
  # lives (the test's own time-out bounds it).
  for (( ; ; )); do
    base="$(sed -n 's#^Lumora serving \(http://[^/]*\)/.*#\1#p' "$data.log" 2>/dev/null)"
    [ -n "$base" ] && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the server did not start"; cat "$data.log"; return 1; }
    sleep 0.05
  done
}

stop_server() {
  if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=""
}

fail() { echo "FAIL: $*"; exit 1; }

# refused CASE PATTERN... -- COMMAND...: status 1 and one line on standard
# error (in $tmp/err) holding every pattern.
refused() {
  local case=$1
  shift
  local patterns=()
  while [ "$1" != -- ]; do patterns+=("$1"); shift; done
  shift
  local status=0
  "$@" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
  [ "$status" -eq 1 ] || fail "$case: status $status, not 1: $(cat "$tmp/out" "$tmp/err")"
  [ "$(grep -c . "$tmp/err")" -eq 1 ] || fail "$case: not one line: $(cat "$tmp/err")"
  for p in "${patterns[@]}"; do
    grep -qF -- "$p" "$tmp/err" || fail "$case: the line does not name $p: $(cat "$tmp/err")"
  done
}

# sa signs in to the server at $base (cookies in $jar), as $case says.
sa_sign_in() {
  jar="$tmp/jar"
  rm -f "$jar"
  curl -s -o /dev/null -c "$jar" "$base/login.asp"
  local code
  code=$(curl -s -o /dev/null -w '%{http_code}' -b "$jar" -c "$jar" \
    --data "UserName=sa&password=$LUMORA_SA_PASSWORD" "$base/loginverify.asp")
  [ "$code" = 302 ] || fail "$case: sa could not sign in ($code)"
}
# A change: $tmp/pic.gif through the editor's receiver, stored as $picture.
store_picture() {
  picture=$(curl -s -b "$jar" -F "file1=@$tmp/pic.gif;type=image/gif" "$base/upfile.asp" |
    grep -o 'ContentPicture.value += "\*[^"]*"' | sed 's/.*\*//; s/"$//')
  [ -n "$picture" ] || fail "$case: the change was not stored"
}

# A path made absolute from where the test was started.
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
# value STORE NAME: a value of the component's key in a registry store.
key='HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\'
export key
value() {
  awk -F '\t' -v k="$2" 'tolower($1) == tolower(ENVIRON["key"] k) { print $2 }' "$1/registry" | sed 's/\\\\/\\/g'
}
# tool FOLDER TOOL ARGS...: the tool as the README runs it, from the folder.
tool() {
  local dir="$1" bin="$2"
  shift 2
  (cd "$dir" && "$bin" "$@")
}
