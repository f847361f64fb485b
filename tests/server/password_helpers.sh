#!/usr/bin/env bash
# The server's password hash helpers: each is the server's own file started
# afresh, with no environment and no descriptor but its socket; sign-ins
# with a password of 1 MiB + 1 byte or one just past the bound are wrong
# passwords, counted, and leave every helper alive; a helper killed is
# reaped and replaced, and sign-ins go on.
# Usage: password_helpers.sh <lumora-server> <web folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
tmp="$(mktemp -d)"
trap 'stop_server; rm -rf "$tmp"' EXIT

LUMORA_PASSWORD_HASHES=2 LUMORA_LOGIN_FAILURES=2 LUMORA_SA_PASSWORD=Helper_sa1 \
  LUMORA_SAMPLE_PASSWORD=Helper_zw1 start_server "$1" "$2" "$tmp/data" --sample

# helpers: the server's children alive, "pid" a line; zombies: those dead
# and not reaped.
helpers() { ps --no-headers -o pid=,stat= --ppid "$pid" | awk '$2 !~ /^Z/ {print $1}' | sort; }
zombies() { ps --no-headers -o pid=,stat= --ppid "$pid" | awk '$2 ~ /^Z/ {print $1}'; }
# answer <user> <password file>: where the sign-in sends the browser.
answer() {
  { printf 'UserName=%s&password=' "$1"; cat "$2"; } >"$tmp/body"
  curl -s -o /dev/null -w '%{redirect_url}' -H 'Content-Type: application/x-www-form-urlencoded' \
    --data-binary @"$tmp/body" "$base/loginverify.asp"
}
wrong='%E5%AF%86%E7%A0%81%E4%B8%8D%E6%AD%A3%E7%A1%AE'  # "密码不正确", URL-encoded
waits='%E7%99%BB%E5%BD%95%E5%B0%9D%E8%AF%95%E8%BF%87%E4%BA%8E%E9%A2%91%E7%B9%81'  # "登录尝试过于频繁"
word() { printf '%s' "$1" >"$tmp/pw"; echo "$tmp/pw"; }

first="$(helpers)"
[ "$(echo "$first" | wc -l)" = 2 ] || fail "not two helpers: $first"
for h in $first; do
  [ "$(tr '\0' ' ' <"/proc/$h/cmdline")" = "lumora-hasher --password-hasher " ] ||
    fail "helper $h is not the server started afresh: $(tr '\0' ' ' <"/proc/$h/cmdline")"
  [ ! -s "/proc/$h/environ" ] || fail "helper $h holds the server's environment"
  fds="$(ls "/proc/$h/fd" | sort -n | tr '\n' ' ')"
  [ "$fds" = "0 1 2 3 " ] || fail "helper $h holds descriptors of the server: $fds"
done

# The right password after the bound's worth of it: only the length refuses.
python3 -c "import sys; sys.stdout.write('Helper_sa1' + 'x' * (1048577 - 10))" >"$tmp/mib"
python3 -c "import sys; sys.stdout.write('Helper_sa1' + 'x' * (4097 - 10))" >"$tmp/past"
word Helper_sa1 >/dev/null
# Both are counted: after two failures sa is told to wait a second, even
# with the right password. On a loaded machine a round can outlast the
# wait, which then proves nothing, and the next one is tried (where its
# long passwords may find the wait of the round before).
millis() { echo $(($(date +%s%N) / 1000000)); }
counted=""
for round in 1 2 3 4 5; do
  for f in mib past; do
    case "$(answer sa "$tmp/$f")" in *"$wrong"* | *"$waits"*) ;; *) fail "the $f password was not a wrong password" ;; esac
  done
  failed_at="$(millis)"
  case "$(answer sa "$tmp/pw")" in *"$waits"*) counted=yes; break ;; esac
  [ $(($(millis) - failed_at)) -ge 1000 ] || fail "the long passwords were not counted"
done
[ -n "$counted" ] || fail "five rounds each took more than a second"
[ "$(helpers)" = "$first" ] || fail "a long password ended a helper: $(helpers) after $first"
[ -z "$(zombies)" ] || fail "zombies: $(zombies)"

# And many at once, from many addresses, to sa and to names of no account.
{ printf 'UserName=sa&password='; cat "$tmp/mib"; } >"$tmp/sa-mib"
{ printf 'UserName=nobody&password='; cat "$tmp/mib"; } >"$tmp/nobody-mib"
burst=()
for i in $(seq 2 21); do
  for who in sa nobody; do
    curl -s -o /dev/null -w '%{redirect_url}' --interface "127.0.0.$i" \
      -H 'Content-Type: application/x-www-form-urlencoded' --data-binary @"$tmp/$who-mib" \
      "$base/loginverify.asp" >"$tmp/burst-$who-$i.url" &
    burst+=($!)
  done
done
wait "${burst[@]}"
for i in $(seq 2 21); do
  # Past the account's count over all addresses, told to wait instead.
  grep -q "$wrong\|$waits" "$tmp/burst-sa-$i.url" ||
    fail "a long password at once was not a wrong password: $(cat "$tmp/burst-sa-$i.url")"
  [ -s "$tmp/burst-nobody-$i.url" ] || fail "no answer to a long password of no account"
done
[ "$(helpers)" = "$first" ] || fail "a burst of long passwords ended a helper: $(helpers) after $first"
[ -z "$(zombies)" ] || fail "zombies: $(zombies)"

victim="$(echo "$first" | head -1)"
kill -9 "$victim"
for _ in $(seq 600); do
  now="$(helpers)"
  [ "$(echo "$now" | wc -l)" = 2 ] && ! echo "$now" | grep -qx "$victim" && break
  sleep 0.05
done
now="$(helpers)"
[ "$(echo "$now" | wc -l)" = 2 ] && ! echo "$now" | grep -qx "$victim" || fail "the killed helper was not replaced: $now"
[ -z "$(zombies)" ] || fail "zombies after the kill: $(zombies)"
new="$(comm -13 <(echo "$first") <(echo "$now"))"
[ "$(tr '\0' ' ' <"/proc/$new/cmdline")" = "lumora-hasher --password-hasher " ] || fail "the new helper is no fresh start"

for i in 1 2 3 4; do
  case "$(answer zhangwei "$(word Helper_zw1)")" in *main.asp) ;; *) fail "sign-in $i after the kill failed" ;; esac
done
[ "$(helpers)" = "$now" ] || fail "the helpers changed again: $(helpers)"
echo "password helpers: ok"
