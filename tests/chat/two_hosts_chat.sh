#!/usr/bin/env bash
# One meeting room and one discussion room on two hosts behind nginx and
# one PostgreSQL server: a member signed in on one host sees the member of
# the other host, and each reads the other's lines.
# Usage: two_hosts_chat.sh <lumora-server> <web folder>; needs LUMORA_TEST_DB=
# postgresql with LUMORA_TEST_PG and nginx, else skipped.
set -euo pipefail
server="$1" web="$2"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if [ "${LUMORA_TEST_DB:-}" != postgresql ] || [ -z "${LUMORA_TEST_PG:-}" ]; then
  echo "skipped: no PostgreSQL test server"; exit 77
fi
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "skipped: no nginx"; exit 77; }
command -v psql >/dev/null || { echo "skipped: no psql"; exit 77; }

tmp="$(mktemp -d)"
database="lumora_chat_$$_$RANDOM"
pg="$LUMORA_TEST_PG"
sql() { psql -qtA "$pg dbname=$database options=-csearch_path=lumora" -c "$1"; }
cleanup() {
  bash "$root/deploy/hosts.sh" stop "$tmp/site" >/dev/null 2>&1 || true
  psql -q "$pg dbname=postgres" -c "DROP DATABASE IF EXISTS \"$database\" WITH (FORCE)" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$tmp"/site/host-*.log; do [ -f "$f" ] && tail -5 "$f"; done
  exit 1
}

export LUMORA_SA_PASSWORD=Chat_2h_1
bash "$root/deploy/hosts.sh" start "$tmp/site" --hosts 2 --pg "$pg" --database "$database" \
  --server "$server" --web "$web" >"$tmp/start.log" 2>&1 || { cat "$tmp/start.log"; exit 1; }
lb="$(cat "$tmp/site/address")"
host_url() { echo "http://127.0.0.1:$(cat "$tmp/site/host-$1.port")"; }

# A second account, signed in as sa is (its password set through sa's own
# information form would need more pages: the hash comes from the first).
sql "INSERT INTO zq_userinfor (username, userpassword, accountstate, turename, duty)
     SELECT 'chat2', userpassword, '1', '第二人', '' FROM zq_userinfor WHERE username = 'sa'" >/dev/null

signed_in() { ! curl -s -b "$1" "$2/MenuMain.asp" | grep -q 'top.location.href ="default.htm"'; }
sign_in() {  # jar user
  curl -s -o /dev/null -c "$1" -b "$1" "$lb/login.asp"
  local code
  code=$(curl -s -o /dev/null -w '%{http_code}' -c "$1" -b "$1" \
    --data-urlencode "UserName=$2" --data-urlencode "password=$LUMORA_SA_PASSWORD" "$lb/loginverify.asp")
  [ "$code" = 302 ] || fail "$2 could not sign in through the balancer ($code)"
}
host_of() {
  for i in 1 2; do signed_in "$1" "$(host_url "$i")" && { echo "$i"; return; }; done
  echo 0
}
a="" b=""
for n in $(seq 1 40); do
  jar="$tmp/jar$n"
  if [ -z "$a" ]; then sign_in "$jar" sa; [ "$(host_of "$jar")" = 1 ] && a=$jar; continue; fi
  sign_in "$jar" chat2
  [ "$(host_of "$jar")" = 2 ] && { b=$jar; break; }
done
[ -n "$a" ] && [ -n "$b" ] || fail "no pair of browsers on the two hosts"

room=$(sql "INSERT INTO oa_chatroom (name, subject, username, persons, password) VALUES ('两台', '共用', 'sa', 0, '') RETURNING oaid")
for j in "$a" "$b"; do
  code=$(curl -s -o /dev/null -w '%{http_code}' -b "$j" "$lb/ChatMeeting/ISPassword.asp?OAID=$room")
  [ "$code" = 302 ] || fail "the public room did not admit ($code)"
done
chat() {  # jar [query]
  curl -s -b "$1" -H "Referer: $lb/ChatMeeting/chat.asp" "$lb/ChatMeeting/chatout.asp${2:-}"
}
chat "$a" >/dev/null
answer=$(chat "$b")
grep -q '线上：2 人' <<<"$answer" || fail "host 2 does not see the member of host 1: ${answer:0:300}"
chat "$a" "?body=%E4%BD%A0%E5%A5%BD%E4%B8%80" >/dev/null
chat "$b" | grep -q '你好一' || fail "host 2 does not read the line posted through host 1"
curl -s -b "$b" "$lb/ChatMeeting/OA_RoomList.asp" | grep -q '>2&nbsp;</td>' || fail "the room list does not count both"

# The discussion room: a line through each host, read through the other.
for j in "$a" "$b"; do curl -s -o /dev/null -b "$j" "$lb/ChatMain.asp"; done
curl -s -o /dev/null -b "$a" --data-urlencode "username=所有人" --data-urlencode "oldsays=从一号来" "$lb/ChatOut.asp"
curl -s -b "$b" "$lb/ChatShow.asp" | grep -q '从一号来' || fail "host 2 does not deliver host 1's line"
curl -s -o /dev/null -b "$b" --data-urlencode "username=所有人" --data-urlencode "oldsays=从二号来" "$lb/ChatOut.asp"
curl -s -b "$a" "$lb/ChatShow.asp" | grep -q '从二号来' || fail "host 1 does not deliver host 2's line"
echo "ok: both rooms are one room on two hosts"
