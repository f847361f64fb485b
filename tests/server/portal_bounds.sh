#!/usr/bin/env bash
# What one client network of the portal stores over real HTTP, behind a
# trusted balancer: its registrations within the period (an IPv6 client by
# its /48), whatever address a sender that is no balancer claims; and its
# customers' pictures in a day, spread over accounts and both receivers and
# sent at once. Another network registers and uploads as before.
# Usage: portal_bounds.sh <lumora-server> <web folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
tmp="$(mktemp -d)"
trap 'stop_server; rm -rf "$tmp"' EXIT

LUMORA_TRUSTED_PROXIES=127.0.0.1 LUMORA_PORTAL_REGISTRATIONS=3 LUMORA_PORTAL_DAY_UPLOADS=4 \
  LUMORA_SA_PASSWORD=Pb_test1 start_server "$1" "$2" "$tmp/data"
printf 'GIF89a\001\000\001\000\200\000\000pic' >"$tmp/pic.gif"

# Registers the account with the curl options that follow; prints where
# the page sends the browser.
register() {
  local account="$1"
  shift
  curl -s -o /dev/null -w '%{redirect_url}' "$@" -F addoreditinfo=add -F "UserName=$account" -F TureName=王五 \
    -F UserPassWord=Pass_01 -F PassWord=Pass_01 -F EmailAddress=w@lumora.cn "$base/HomeNewCustomerDO.asp"
}
registered() { [[ "$(register "$@")" == */MessageBoxNone.asp?msg=* ]]; }
refused() { [[ "$(register "$@")" == */MessageBoxReturn.asp?msg=* ]]; }

for a in a1 a2 a3; do registered "$a" -H "X-Real-IP: 203.0.113.7" || fail "$a was not registered"; done
refused a4 -H "X-Real-IP: 203.0.113.7" || fail "a fourth registration of one address was taken"
registered b1 -H "X-Real-IP: 203.0.113.8" || fail "another address could not register"
for n in 1 2 3; do registered "c$n" -H "X-Real-IP: 2001:db8:1:$n::1" || fail "c$n was not registered"; done
refused c4 -H "X-Real-IP: 2001:db8:1:ffff::1" || fail "another /64 of one /48 registered past the bound"
# A sender that is no balancer counts as itself, whatever it claims.
for n in 1 2 3; do registered "d$n" --interface 127.0.0.2 -H "X-Real-IP: 10.0.0.$n" || fail "d$n was not registered"; done
refused d4 --interface 127.0.0.2 -H "X-Real-IP: 10.0.0.4" || fail "a claimed address escaped the bound"

# Signs the customer in from a third address into his own cookie jar.
sign_in() {
  curl -s -o /dev/null -c "$tmp/jar.$1" "$base/customerhome/systemfile/login.asp"
  curl -s -o /dev/null -b "$tmp/jar.$1" -c "$tmp/jar.$1" -H "X-Real-IP: 192.0.2.1" \
    --data "username=$1&password=Pass_01&action=login" "$base/customerhome/systemfile/login.asp"
}
for a in a1 a2 a3 b1; do sign_in "$a"; done
# The hosts' owner record at the folder's top is no upload.
stored() { find "$tmp/data/file" -maxdepth 1 -type f ! -name .lumora-owner | wc -l; }

# Twenty pictures at once from the first network, three accounts, both
# receivers: its day holds four. (A bare wait would wait for the server.)
senders=()
for i in $(seq 1 20); do
  a="a$((i % 3 + 1))"
  if ((i % 2)); then receiver="/HelpDesk/upfile.asp"; else receiver="/TWup.asp?zd=zd1"; fi
  curl -s -o "$tmp/answer.$i" -b "$tmp/jar.$a" -H "X-Real-IP: 203.0.113.7" \
    -F "file1=@$tmp/pic.gif;type=image/gif" "$base$receiver" &
  senders+=($!)
done
wait "${senders[@]}"
[ "$(stored)" = 4 ] || fail "one network stored $(stored) pictures in its day, not 4"
[ "$(grep -l '文件格式不正确' "$tmp"/answer.* | wc -l)" = 16 ] || fail "the refused uploads were not told so"
curl -s -b "$tmp/jar.b1" -H "X-Real-IP: 203.0.113.8" -F "file1=@$tmp/pic.gif;type=image/gif" \
  "$base/HelpDesk/upfile.asp" | grep -q 'ContentPicture.value' || fail "another network could not upload"
[ "$(stored)" = 5 ] || fail "another network's picture was not stored"
echo "portal_bounds: ok"
