#!/usr/bin/env bash
# The upload folder lives in the data folder (or the one LUMORA_UPLOAD_DIR
# names), is served at /file/ with nosniff and as an attachment unless a
# picture, in part when a range is asked, and only to a session the records
# let in (a file no record lists: only an editor's
# picture, to the account that stored it); to anyone else it is not there.
# Usage: uploads.sh <lumora-server> <web folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
tmp="$(mktemp -d)"
trap 'stop_server; rm -rf "$tmp"' EXIT

LUMORA_SA_PASSWORD=Up_test1 start_server "$1" "$2" "$tmp/data"
[ -d "$tmp/data/file" ] || fail "no upload folder under --data"
# sa's own folder, a picture of the editor's name nobody is recorded to
# have stored, and a file no record lists.
mkdir -p "$tmp/data/file/sa"
echo doc >"$tmp/data/file/sa/note.doc"
echo pic >"$tmp/data/file/20260101120000sa.gif"
echo orphan >"$tmp/data/file/M-1795-1.txt"
printf 'GIF89a\001\000\001\000\200\000\000pic' >"$tmp/pic.gif"

# Stores the picture through the editor's receiver and prints its name.
upload_picture() {
  curl -s -b "$jar" -F "file1=@$tmp/pic.gif;type=image/gif" "$base/upfile.asp" |
    grep -o 'ContentPicture.value += "\*[^"]*"' | sed 's/.*\*//; s/"$//'
}

for f in sa/note.doc 20260101120000sa.gif M-1795-1.txt; do
  code=$(curl -s -o /dev/null -w '%{http_code}' "$base/file/$f")
  [ "$code" = 404 ] || fail "an upload went to a request without a session ($f: $code)"
done

jar="$tmp/jar"
curl -s -o /dev/null -c "$jar" "$base/login.asp"
code=$(curl -s -o /dev/null -w '%{http_code}' -b "$jar" -c "$jar" \
  --data 'UserName=sa&password=Up_test1' "$base/loginverify.asp")
[ "$code" = 302 ] || fail "sa could not sign in ($code)"
curl -s -D "$tmp/head" -o "$tmp/body" -b "$jar" "$base/file/sa/note.doc"
grep -q '^HTTP/1.1 200' "$tmp/head" || fail "a signed-in session was refused: $(head -1 "$tmp/head")"
grep -qi '^X-Content-Type-Options: nosniff' "$tmp/head" || fail "no nosniff"
grep -qi '^Content-Disposition: attachment' "$tmp/head" || fail "not an attachment"
[ "$(cat "$tmp/body")" = doc ] || fail "wrong body"
picture=$(upload_picture)
[ -n "$picture" ] || fail "the editor's receiver stored no picture"
curl -s -D "$tmp/head" -o "$tmp/body" -b "$jar" "$base/file/$picture"
grep -q '^HTTP/1.1 200' "$tmp/head" || fail "an editor's picture was refused to its uploader: $(head -1 "$tmp/head")"
grep -qi '^Content-Disposition' "$tmp/head" && fail "a picture went as an attachment"
cmp -s "$tmp/body" "$tmp/pic.gif" || fail "wrong picture"
code=$(curl -s -o /dev/null -w '%{http_code}' "$base/file/$picture")
[ "$code" = 404 ] || fail "an editor's picture went to a request without a session ($code)"
code=$(curl -s -o /dev/null -w '%{http_code}' -b "$jar" "$base/file/20260101120000sa.gif")
[ "$code" = 404 ] || fail "a picture nobody is recorded to have stored was served ($code)"
code=$(curl -s -o /dev/null -w '%{http_code}' -b "$jar" "$base/file/M-1795-1.txt")
[ "$code" = 404 ] || fail "a file no record lists was served to staff ($code)"
# A range over the file's end is cut to its last byte.
curl -s -D "$tmp/head" -o "$tmp/body" -b "$jar" -r 1-99 "$base/file/sa/note.doc"
grep -q '^HTTP/1.1 206' "$tmp/head" || fail "a range was not answered in part: $(head -1 "$tmp/head")"
grep -qi '^Content-Range: bytes 1-3/4' "$tmp/head" || fail "wrong Content-Range"
[ "$(cat "$tmp/body")" = oc ] || fail "wrong part"
stop_server

# A folder named by the setting, shared by two hosts.
mkdir -p "$tmp/shared"
LUMORA_UPLOAD_DIR="$tmp/shared" LUMORA_SA_PASSWORD=Up_test1 start_server "$1" "$2" "$tmp/data2"
[ ! -e "$tmp/data2/file" ] || fail "the upload folder was made in the data folder despite the setting"
curl -s -o /dev/null -c "$jar" "$base/login.asp"
curl -s -o /dev/null -b "$jar" -c "$jar" --data 'UserName=sa&password=Up_test1' "$base/loginverify.asp"
picture=$(upload_picture)
[ -n "$picture" ] && [ -f "$tmp/shared/$picture" ] || fail "the picture was not stored in the shared folder"
curl -s -o "$tmp/body" -b "$jar" "$base/file/$picture"
cmp -s "$tmp/body" "$tmp/pic.gif" || fail "the shared upload folder is not served"
echo "uploads: ok"
