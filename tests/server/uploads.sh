#!/usr/bin/env bash
# The upload folder lives in the data folder (or the one LUMORA_UPLOAD_DIR
# names), is served at /file/ with nosniff and as an attachment, in part when
# a range is asked, and only to a session the records let in (a file no
# record lists: signed-in staff); to anyone else it is not there. Usage: uploads.sh <lumora-server> <web folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
tmp="$(mktemp -d)"
trap 'stop_server; rm -rf "$tmp"' EXIT

LUMORA_SA_PASSWORD=Up_test1 start_server "$1" "$2" "$tmp/data"
[ -d "$tmp/data/file" ] || fail "no upload folder under --data"
echo doc >"$tmp/data/file/note.doc"

code=$(curl -s -o /dev/null -w '%{http_code}' "$base/file/note.doc")
[ "$code" = 404 ] || fail "an upload went to a request without a session ($code)"

jar="$tmp/jar"
curl -s -o /dev/null -c "$jar" "$base/login.asp"
code=$(curl -s -o /dev/null -w '%{http_code}' -b "$jar" -c "$jar" \
  --data 'UserName=sa&password=Up_test1' "$base/loginverify.asp")
[ "$code" = 302 ] || fail "sa could not sign in ($code)"
curl -s -D "$tmp/head" -o "$tmp/body" -b "$jar" "$base/file/note.doc"
grep -q '^HTTP/1.1 200' "$tmp/head" || fail "a signed-in session was refused: $(head -1 "$tmp/head")"
grep -qi '^X-Content-Type-Options: nosniff' "$tmp/head" || fail "no nosniff"
grep -qi '^Content-Disposition: attachment' "$tmp/head" || fail "not an attachment"
[ "$(cat "$tmp/body")" = doc ] || fail "wrong body"
# A range over the file's end is cut to its last byte.
curl -s -D "$tmp/head" -o "$tmp/body" -b "$jar" -r 1-99 "$base/file/note.doc"
grep -q '^HTTP/1.1 206' "$tmp/head" || fail "a range was not answered in part: $(head -1 "$tmp/head")"
grep -qi '^Content-Range: bytes 1-3/4' "$tmp/head" || fail "wrong Content-Range"
[ "$(cat "$tmp/body")" = oc ] || fail "wrong part"
stop_server

# A folder named by the setting, shared by two hosts.
mkdir -p "$tmp/shared"
echo pic >"$tmp/shared/a.gif"
LUMORA_UPLOAD_DIR="$tmp/shared" LUMORA_SA_PASSWORD=Up_test1 start_server "$1" "$2" "$tmp/data2"
[ ! -e "$tmp/data2/file" ] || fail "the upload folder was made in the data folder despite the setting"
curl -s -o /dev/null -c "$jar" "$base/login.asp"
curl -s -o /dev/null -b "$jar" -c "$jar" --data 'UserName=sa&password=Up_test1' "$base/loginverify.asp"
[ "$(curl -s -b "$jar" "$base/file/a.gif")" = pic ] || fail "the shared upload folder is not served"
echo "uploads: ok"
