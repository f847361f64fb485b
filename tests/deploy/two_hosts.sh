#!/usr/bin/env bash
# Two hosts behind the shipped nginx configuration on one PostgreSQL server
# and one upload folder: sessions stay on their host, what one host's user
# saves the other host's user sees, the set-up tool's restart reaches both,
# and when one host dies mid-load its users sign in again while the other
# host's go on and no acknowledged write is lost. With --tls the balancer
# answers over TLS with a certificate made here: plain requests are sent
# there, with HSTS, and the cookies it passes are Secure.
# Usage: two_hosts.sh <lumora-server> <web folder> [--tls]; needs
# LUMORA_TEST_DB=postgresql with LUMORA_TEST_PG (the test server) and nginx,
# else skipped.
set -euo pipefail
server="$1" web="$2" tls="${3:-}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
needs_site_programs

tmp="$(mktemp -d)"
database="lumora_2h_$$_$RANDOM"
other="${database}_b"
pg="$LUMORA_TEST_PG"
sql() { psql -qtA "$pg dbname=$database options=-csearch_path=lumora" -c "$1"; }
cleanup() {
  bash "$root/deploy/hosts.sh" stop "$tmp/site" >/dev/null 2>&1 || true
  for d in "$database" "$other"; do
    psql -q "$pg dbname=postgres" -c "DROP DATABASE IF EXISTS \"$d\" WITH (FORCE)" >/dev/null 2>&1 || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$tmp"/site/host-*.log "$tmp/site/nginx/error.log"; do [ -f "$f" ] && tail -5 "$f"; done
  exit 1
}
# within SECONDS COMMAND...: until the command succeeds, for as long as the
# seconds last; a loaded machine takes its time, a fault takes them all.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

export LUMORA_SA_PASSWORD=Mh_test1
tls_args=()
if [ "$tls" = --tls ]; then
  command -v openssl >/dev/null || { echo "skipped: no openssl"; exit 77; }
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1" -keyout "$tmp/key.pem" -out "$tmp/cert.pem" >/dev/null 2>&1 ||
    fail "openssl made no certificate"
  plain_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  tls_args=(--tls-cert "$tmp/cert.pem" --tls-key "$tmp/key.pem" --port "$plain_port")
  # Every request trusts the certificate made here, and only it.
  curl() { command curl --cacert "$tmp/cert.pem" "$@"; }
fi
bash "$root/deploy/hosts.sh" start "$tmp/site" --hosts 2 --pg "$pg" --database "$database" \
  --server "$server" --web "$web" "${tls_args[@]}" >"$tmp/start.log" 2>&1 || { cat "$tmp/start.log"; exit 1; }
lb="$(cat "$tmp/site/address")"
host_url() { echo "http://127.0.0.1:$(cat "$tmp/site/host-$1.port")"; }
# The jar's cookies as a header: the hosts are asked directly over plain
# HTTP, where a jar would hold back a Secure cookie.
jar_cookies() { awk -F'\t' 'NF == 7 { printf "%s%s=%s", sep, $6, $7; sep = "; " }' "$1"; }
# The hosts believe what a request says of its client only with the
# balancer's secret. It lies in nginx's configuration, the owner's alone,
# and shows on no command line and in no log.
conf="$tmp/site/nginx/nginx.conf"
[ "$(stat -c %a "$conf")" = 600 ] || fail "nginx's configuration is readable by others: $(stat -c %a "$conf")"
secret=$(sed -n 's/.*X-Lumora-Proxy-Secret "\([0-9a-f]*\)";.*/\1/p' "$conf")
[ ${#secret} -eq 64 ] || fail "nginx sends the hosts no secret"
# Handed to curl in a file (-H @FILE), so that it stays off the command line here too.
( umask 077; printf 'X-Lumora-Proxy-Secret: %s\n' "$secret" >"$tmp/balancer-header" )
shown=$(SECRET="$secret" python3 - "$tmp/site" <<'PY'
import glob, os, sys
secret = os.environ["SECRET"].encode()
for f in glob.glob("/proc/[0-9]*/cmdline") + glob.glob(sys.argv[1] + "/**/*.log", recursive=True):
    try:
        with open(f, "rb") as fh:
            if secret in fh.read():
                print(f)
    except OSError:
        pass
PY
)
[ -z "$shown" ] || fail "the balancer's secret shows in $shown"
# Mailed links name the balancer.
tr '\0' '\n' <"/proc/$(cat "$tmp/site/host-1.pid")/environ" >"$tmp/environ"
grep -qx "LUMORA_SITE_URL=$lb/" "$tmp/environ" || fail "the hosts were not given the balancer's address as LUMORA_SITE_URL"

if [ "$tls" = --tls ]; then
  [[ "$lb" == https://127.0.0.1:* ]] || fail "the balancer's address is not its TLS one: $lb"
  # Plain HTTP is sent to the TLS port, address and query kept.
  curl -s -D "$tmp/h" -o /dev/null "http://127.0.0.1:$plain_port/login.asp?a=1"
  grep -q '^HTTP/1.1 301' "$tmp/h" || fail "plain HTTP was not redirected: $(head -1 "$tmp/h")"
  grep -qi "^Location: $lb/login.asp?a=1"$'\r'"\?$" "$tmp/h" || fail "the redirect goes elsewhere: $(grep -i '^Location' "$tmp/h")"
  curl -s -D "$tmp/h" -o /dev/null "$lb/login.asp?UrlFrom=default"
  grep -qi '^Strict-Transport-Security: max-age=' "$tmp/h" || fail "no HSTS over TLS"
  grep -qi '^Set-Cookie: LumoraRoute=.*; Secure' "$tmp/h" || fail "the route cookie is not Secure over TLS"
  grep -qi '^Set-Cookie: LumoraSession=.*; Secure' "$tmp/h" || fail "the session cookie is not Secure over TLS"
  # Asked directly over plain HTTP, a host sends its cookie as it is,
  # whatever the request claims without the balancer's secret.
  curl -s -D "$tmp/h" -o /dev/null -H "X-Forwarded-Proto: https" "$(host_url 1)/login.asp?UrlFrom=default"
  grep -qi '^Set-Cookie: LumoraSession=' "$tmp/h" || fail "a host sent no session cookie"
  ! grep -qi '^Set-Cookie: LumoraSession=.*; Secure' "$tmp/h" || fail "a plain request got a Secure cookie"
  # A client cannot claim TLS past the balancer.
  curl -s -D "$tmp/h" -o /dev/null -H "X-Forwarded-Proto: http" "$lb/login.asp?UrlFrom=default"
  grep -qi '^Set-Cookie: LumoraSession=.*; Secure' "$tmp/h" || fail "a client's X-Forwarded-Proto was believed"
fi

# sa manages a department, so the registrations to it are in sa's list.
dept=$(sql "INSERT INTO zq_department (departname) VALUES ('总部') RETURNING departmentid")
sql "UPDATE zq_userinfor SET departmentid = $dept WHERE username = 'sa'" >/dev/null

# A signed-in page answers with its content; a session the host does not
# know gets the script that sends the browser to the entry page.
signed_in() { ! curl -s -H "Cookie: $(jar_cookies "$1")" "$2/MenuMain.asp" | grep -q 'top.location.href ="default.htm"'; }
sign_in() {  # jar user password
  curl -s -o /dev/null -c "$1" -b "$1" "$lb/login.asp"
  local code
  code=$(curl -s -o /dev/null -w '%{http_code}' -c "$1" -b "$1" \
    --data-urlencode "UserName=$2" --data-urlencode "password=$3" "$lb/loginverify.asp")
  [ "$code" = 302 ] || fail "$2 could not sign in through the balancer ($code)"
}
# host_of JAR: the host whose memory holds the jar's session.
host_of() {
  for i in 1 2; do signed_in "$1" "$(host_url "$i")" && { echo "$i"; return; }; done
  echo 0
}

# Browsers until both hosts hold one: the balancer's routes spread them.
declare -A jar_on
for n in $(seq 1 40); do
  jar="$tmp/jar$n"
  sign_in "$jar" sa "$LUMORA_SA_PASSWORD"
  h=$(host_of "$jar")
  [ "$h" != 0 ] || fail "browser $n is signed in on no host"
  signed_in "$jar" "$lb" || fail "browser $n is not signed in through the balancer"
  [ -z "${jar_on[$h]:-}" ] && jar_on[$h]=$jar
  [ -n "${jar_on[1]:-}" ] && [ -n "${jar_on[2]:-}" ] && break
done
[ -n "${jar_on[1]:-}" ] && [ -n "${jar_on[2]:-}" ] || fail "40 browsers all went to one host"
a=${jar_on[1]} b=${jar_on[2]}
# A session stays on its host, request after request.
for _ in 1 2 3 4 5; do signed_in "$a" "$lb" && signed_in "$b" "$lb" || fail "a session left its host"; done
# A route the balancer did not give is replaced, not trusted.
curl -s -D "$tmp/h" -o /dev/null -b "LumoraRoute=../../x" "$lb/login.asp"
grep -qi '^Set-Cookie: LumoraRoute=[0-9a-f]\{32\};' "$tmp/h" || fail "a made-up route was kept"

# Own information saved on host 1 shows on host 2.
saved=$(curl -s -o /dev/null -w '%{http_code} %{redirect_url}' -b "$a" \
  --data-urlencode "UserName=sa" --data-urlencode "TureName=管理员二" --data-urlencode "UserPassWord=" \
  --data-urlencode "UserPassWordOK=" --data-urlencode "sex=男" --data-urlencode "birthday=" \
  --data-urlencode "Telphone=010-5550123" --data-urlencode "Email=" --data-urlencode "Zip=" \
  "$lb/MyInforDo.asp")
[[ "$saved" == "302 "*/MessageBoxURL.asp* ]] || fail "own information was not saved ($saved)"
# A browser's form names its origin, which over TLS on this port carries
# the port: the balancer passes the Host with it, so the hosts take the form
# as their own, also where the browser reached the site by a name that
# LUMORA_SITE_URL does not give, and refuse one from another origin before
# any page runs.
form_from() {  # origin [curl arguments] -> the answer's status
  local origin=$1
  shift
  # The cookies by hand: curl would match the jar against the Host given.
  curl -s -o /dev/null -w '%{http_code}' -H "Cookie: $(jar_cookies "$a")" -H "Origin: $origin" "$@" \
    --data-urlencode "TureName=管理员二" \
    --data-urlencode "UserPassWord=" --data-urlencode "UserPassWordOK=" --data-urlencode "Telphone=010-5550123" \
    "$lb/MyInforDo.asp"
}
[ "$(form_from "$lb")" = 302 ] || fail "a form of the site's own origin ($lb) was not taken"
by_name="${lb/127.0.0.1/localhost}"
[ "$(form_from "$by_name" -H "Host: ${by_name#*://}")" = 302 ] ||
  fail "a form of the site reached as ${by_name#*://} was not taken: the balancer did not pass the Host with its port"
for elsewhere in "${lb%:*}:1" "https://evil.test" null; do
  [ "$(form_from "$elsewhere")" = 403 ] || fail "a form of $elsewhere was not refused"
done
curl -s -b "$b" "$lb/MyInfor.asp" >"$tmp/mine"
grep -q '010-5550123' "$tmp/mine" ||
  fail "host 2 does not show what host 1 saved (b on host $(host_of "$b")): $(head -c 400 "$tmp/mine")"

# A registration through one host is in the other host's list.
reg="$tmp/reg"
curl -s -o /dev/null -c "$reg" "$lb/NewRegister.asp"
curl -s -o /dev/null -b "$reg" --data-urlencode "UserName=newbie" --data-urlencode "TureName=新人" \
  --data-urlencode "birthday=" --data-urlencode "UserPassWord=Pw_123" --data-urlencode "PassWord=Pw_123" \
  --data-urlencode "DepartMentID=$dept" --data-urlencode "sex=女" --data-urlencode "Email=" \
  --data-urlencode "Zip=" "$lb/NewRegisterDo.asp"
[ "$(sql "SELECT COUNT(*) FROM zq_userinfor WHERE username = 'newbie'")" = 1 ] || fail "the registration was not stored"
for j in "$a" "$b"; do
  curl -s -b "$j" "$lb/PeopleRegisterList.asp" >"$tmp/list"
  grep -q 'newbie' "$tmp/list" || fail "a host does not list the registration: $(tail -c 300 "$tmp/list")"
done

# A file uploaded through host 1 is served by host 2.
printf 'shared-%s' "$RANDOM" >"$tmp/r.txt"
code=$(curl -s -o /dev/null -w '%{http_code}' -b "$a" -F EmailTo=sa -F EmailSubject=up -F EmailContent=x \
  -F ImpDegree=B -F EmailStatus=1 -F "Attach1=@$tmp/r.txt;type=text/plain" "$lb/MessageInforDo.asp")
[ "$code" = 302 ] || fail "the mail with an attachment was not saved ($code)"
stored=$(sql "SELECT filename FROM zq_emailattachments ORDER BY emailid DESC LIMIT 1")
[ -n "$stored" ] || fail "no attachment row"
[ "$(curl -s -b "$b" "$lb/file/$stored")" = "$(cat "$tmp/r.txt")" ] || fail "host 2 does not serve host 1's upload"
# Through the balancer the host reads each address as it was sent: the
# upload's own forms answer its reader alone, every other form no one (a
# form nginx itself refuses answers 400).
upper=$(echo "$stored" | tr a-z A-Z)
for form in "/FILE/$upper" "/%66ile/$stored"; do
  [ "$(curl -s --path-as-is -b "$b" "$lb$form")" = "$(cat "$tmp/r.txt")" ] || fail "$form was refused to its reader"
  code=$(curl -s --path-as-is -o /dev/null -w '%{http_code}' "$lb$form")
  [ "$code" = 404 ] || fail "$form answered a visitor ($code)"
done
for form in "/file%2F$stored" "/FILE%2F$upper" "/%66ile%2F$stored" "/file%5C$stored" "/file%252F$stored" \
  "/file//$stored" "/file/./$stored" "/file/x/../$stored" "/file/$stored%00" "/file/.lumora-owner" \
  "/file/$stored/"; do
  for who in "$b" ""; do
    code=$(curl -s --path-as-is -o /dev/null -w '%{http_code}' ${who:+-b "$who"} "$lb$form")
    [ "$code" = 404 ] || [ "$code" = 400 ] || fail "$form answered ${who:+its reader}${who:-a visitor} ($code)"
  done
done

# Login failures count on every host: failures of one account from one
# address, through both hosts in turn, make one count in the shared values.
sql "UPDATE zq_userinfor SET accountstate = '1' WHERE username = 'newbie'" >/dev/null
# Straight to the hosts without the balancer's secret, a request cannot
# choose the address it counts under: its own is counted.
for h in 1 2 1; do
  curl -s -o /dev/null -H "X-Real-IP: 10.3.3.3" --data "UserName=newbie&password=wrong_1" \
    "$(host_url "$h")/loginverify.asp"
done
[ -z "$(sql "SELECT valuetext FROM oa_sharedvalue WHERE valuename = 'LoginFailures.pair 10.3.3.3 newbie'")" ] ||
  fail "a request without the balancer's secret chose the address its failures count under"
own=$(sql "SELECT valuetext FROM oa_sharedvalue WHERE valuename = 'LoginFailures.pair 127.0.0.1 newbie'")
[ "${own%% *}" = 3 ] || fail "the failures without the secret were not counted as the sender's: '$own'"
for h in 1 2 1 2 1; do
  curl -s -o /dev/null -H @"$tmp/balancer-header" -H "X-Real-IP: 10.1.1.1" \
    --data "UserName=newbie&password=wrong_1" "$(host_url "$h")/loginverify.asp"
done
pair="valuename = 'LoginFailures.pair 10.1.1.1 newbie'"
counted=$(sql "SELECT valuetext FROM oa_sharedvalue WHERE $pair")
[ "${counted%% *}" = 5 ] || fail "the hosts did not count the failures together: '$counted'"
# A pair that has failed often waits on every host; the wait is made long
# here, so that the check does not race the first second's wait.
sql "UPDATE oa_sharedvalue SET valuetext = '15 ' || substr(valuetext, strpos(valuetext, ' ') + 1) WHERE $pair" >/dev/null
signin() {  # host address -> the answer's Location
  curl -s -D - -o /dev/null -H @"$tmp/balancer-header" -H "X-Real-IP: $2" --data "UserName=newbie&password=Pw_123" \
    "$(host_url "$1")/loginverify.asp" | tr -d '\r' | grep -i '^Location:'
}
for h in 1 2; do
  where=$(signin "$h" 10.1.1.1)
  case "$where" in *main.asp*) fail "host $h let in a pair that must wait: $where" ;; esac
  case "$where" in *MessageBoxURL.asp*) ;; *) fail "host $h did not refuse a pair that must wait: $where" ;; esac
done
# The same account from an address that has not failed signs in.
where=$(signin 2 10.2.2.2)
case "$where" in *main.asp*) ;; *) fail "host 2 kept out the account from an address that has not failed: $where" ;; esac
# The client address behind the balancer is the browser's, not nginx's;
# without the secret it is the sender's own.
sa_from() {  # header-args...: signs sa in on host 1, prints the address stored
  curl -s -o /dev/null "$@" -H "X-Real-IP: 10.9.8.7" --data "UserName=sa&password=$LUMORA_SA_PASSWORD" \
    "$(host_url 1)/loginverify.asp"
  sql "SELECT ipaddress FROM zq_userinfor WHERE username = 'sa'"
}
[ "$(sa_from)" = 127.0.0.1 ] || fail "a host took the client address from a request without the balancer's secret"
[ "$(sa_from -H @"$tmp/balancer-header")" = 10.9.8.7 ] || fail "the host did not take the client address from the balancer"

# The set-up tool's restart reaches both hosts of the installation: with
# the connection text switched to another database (made beforehand, as an
# installation would), both hosts serve from it, and from the first again
# after the switch back.
# A host restarts after it has prepared the database anew, which takes a
# while on a loaded machine: each is asked until it serves what it should,
# by a sign-in made there afresh (a session belongs to the database it
# signed in on: the switch ends those of the database left).
shows_phone() { curl -s -H "Cookie: $(jar_cookies "$1")" "$(host_url "$2")/MyInfor.asp" | grep -q '010-5550123'; }
serves() {  # host
  local jar="$tmp/afresh-$1"
  rm -f "$jar"
  curl -s -o /dev/null -c "$jar" -b "$jar" "$(host_url "$1")/login.asp"
  curl -s -o /dev/null -c "$jar" -b "$jar" --data-urlencode "UserName=sa" \
    --data-urlencode "password=$LUMORA_SA_PASSWORD" "$(host_url "$1")/loginverify.asp"
  if shows_phone "$jar" "$1"; then [ "$want" = yes ]; else [ "$want" = no ]; fi
}
switch_to() {  # database expected-on-both
  sed -i "s/;database=[A-Za-z0-9_]*;/;database=$1;/" "$tmp/site/registry/registry"
  LUMORA_REGISTRY_ROOT="$tmp/site/registry" sh "$(dirname "$server")/Resetweb.sh" || fail "the restart reached no host"
  within 60 serves 1 || fail "host 1 did not serve the database $database_now after the restart"
  within 60 serves 2 || fail "host 2 did not serve the database $database_now after the restart"
}
psql -q "$pg dbname=postgres" -c "CREATE DATABASE \"$other\" TEMPLATE template0" >/dev/null
sed "s/;database=$database;/;database=$other;/" "$tmp/site/registry/registry" >"$tmp/other-registry"
mkdir -p "$tmp/prep" && cp "$tmp/other-registry" "$tmp/prep/registry"
LUMORA_REGISTRY_ROOT="$tmp/prep" "$server" --data "$tmp/prep" --web "$web" --prepare-only >/dev/null 2>&1 ||
  fail "the second database could not be prepared"
want=no database_now=$other; switch_to "$other"
signed_in "$a" "$(host_url 1)" && fail "a session of $database still works on host 1 after the switch to $other"
signed_in "$b" "$(host_url 2)" && fail "a session of $database still works on host 2 after the switch to $other"
want=yes database_now=$database; switch_to "$database"
# Their sessions ended with the switch: signed in again, each on its host.
sign_in "$a" sa "$LUMORA_SA_PASSWORD"
sign_in "$b" sa "$LUMORA_SA_PASSWORD"
[ "$(host_of "$a")" = 1 ] && [ "$(host_of "$b")" = 2 ] || fail "a browser signed in again left its host"
# Each host listed itself and took each restart once.
restarts() { grep -c '^Lumora restarted' "$tmp/site/host-$1.log" || true; }
for h in 1 2; do
  [ "$(restarts "$h")" = 2 ] || fail "host $h restarted $(restarts "$h") times for 2 restarts"
done

# Load on both, then host 1 dies. Each writer appends numbered notes and
# keeps the numbers the server acknowledged (a redirect after the save).
writer() {  # jar tag
  local n=0
  : >"$tmp/acked-$2"
  while [ ! -e "$tmp/stop" ] && [ "$n" -lt 400 ]; do
    n=$((n + 1))
    code=$(curl -s -o /dev/null -w '%{http_code}' -m 10 -b "$1" -F EmailTo=sa -F "EmailSubject=$2-$n" \
      -F EmailContent=x -F ImpDegree=B -F EmailStatus=0 "$lb/MessageInforDo.asp" || true)
    [ "$code" = 302 ] && echo "$2-$n" >>"$tmp/acked-$2"
  done
}
acked() { cat "$tmp/acked-$1" 2>/dev/null | wc -l; }
has_acked() { [ "$(acked "$1")" -ge "$2" ]; }
writer "$a" one & w1=$!
writer "$b" two & w2=$!
# Host 1 dies once it has acknowledged some saves; host 2's user goes on
# past that, by saves counted, not by time.
within 60 has_acked one 5 || { touch "$tmp/stop"; fail "host 1's user could not save before it died"; }
kill -9 "$(cat "$tmp/site/host-1.pid")"
before=$(acked two)
went_on=$((before + 10 > 20 ? before + 10 : 20))
within 60 has_acked two "$went_on" || true
touch "$tmp/stop"
wait "$w1" "$w2"

! signed_in "$a" "$lb" || fail "host 1's user is still signed in after host 1 died"
curl -s -b "$a" "$lb/MenuMain.asp" | grep -q 'top.location.href ="default.htm"' || fail "host 1's user did not get the sign-in page"
signed_in "$b" "$lb" || fail "host 2's user lost the session when host 1 died"
# Every acknowledged note is stored once: one query for all of them.
sql "SELECT emailsubject FROM zq_email WHERE emailsubject LIKE 'one-%' OR emailsubject LIKE 'two-%'" >"$tmp/stored"
lost=$(awk 'FILENAME == ARGV[1] { n[$0]++; next } n[$0] != 1 { print; exit }' \
  "$tmp/stored" "$tmp/acked-one" "$tmp/acked-two")
[ -z "$lost" ] || fail "the acknowledged write $lost is lost"
has_acked two "$went_on" || fail "host 2's user did not go on ($(acked two) saves, $before before host 1 died)"
# The user of the dead host signs in again and goes on, on host 2.
sign_in "$a" sa "$LUMORA_SA_PASSWORD"
signed_in "$a" "$lb" || fail "host 1's user could not sign in again"

# A restore of the installation's databases through the backup tool tells
# the hosts that run: host 2 once, and not the id host 1's kill left listed.
if [ -n "${LUMORA_BACKUP_RUNNER:-}" ]; then
  tool() { "$LUMORA_BACKUP_RUNNER" "$tmp/site/registry" "$database" "$other" - -- "$@"; }
  tool --backup "$tmp/site.tar.zst" >"$tmp/backup.out" 2>&1 || fail "the backup failed: $(cat "$tmp/backup.out")"
  tool --restore "$tmp/site.tar.zst" --yes >"$tmp/restore.out" 2>&1 || fail "the restore failed: $(cat "$tmp/restore.out")"
  grep -q '没有找到本安装在本机运行的Web服务器' "$tmp/restore.out" && fail "the restore reached no host: $(cat "$tmp/restore.out")"
  restarted() { [ "$(restarts "$1")" = "$2" ]; }
  within 60 restarted 2 3 || fail "host 2 restarted $(restarts 2) times after the restore, not 3"
  signed_in "$a" "$lb" || fail "host 2 lost its session in the restore"
fi
# The site's own backup tool, on the site's database of its own name,
# reaches that database alone: the server's LumoraOA and LumoraOASample
# are another installation's, and stay out of its archive and its restore.
backup_tool="$(dirname "$server")/QuellinBackUp"
pair_free=$(psql -qtA "$pg dbname=postgres" \
  -c "SELECT COUNT(*) FROM pg_database WHERE datname IN ('LumoraOA', 'LumoraOASample')")
if [ -z "$tls" ] && [ "$pair_free" = 0 ] && command -v zstd >/dev/null; then
  for d in LumoraOA LumoraOASample; do
    psql -q "$pg dbname=postgres" -c "CREATE DATABASE \"$d\" TEMPLATE template0" >/dev/null
    psql -q "$pg dbname=$d" -c "CREATE TABLE other_installation (note text); INSERT INTO other_installation VALUES ('theirs')" >/dev/null
  done
  drop_pair() {
    for d in LumoraOA LumoraOASample; do
      psql -q "$pg dbname=postgres" -c "DROP DATABASE IF EXISTS \"$d\" WITH (FORCE)" >/dev/null 2>&1 || true
    done
  }
  own() { LUMORA_REGISTRY_ROOT="$tmp/site/registry" "$backup_tool" "$@"; }
  own --backup "$tmp/own.tar.zst" >"$tmp/own.out" 2>&1 || { drop_pair; fail "the site's backup failed: $(cat "$tmp/own.out")"; }
  listed=$(zstd -dc "$tmp/own.tar.zst" | tar -xOf - --wildcards '*/QuellinBackUp.manifest' | sed -n 's/^database \([^ ]*\) .*/\1/p')
  [ "$listed" = "$database" ] || { drop_pair; fail "the site's archive holds the databases '$listed', not $database alone"; }
  psql -q "$pg dbname=LumoraOA" -c "UPDATE other_installation SET note = 'theirs, later'" >/dev/null
  own --restore "$tmp/own.tar.zst" --yes >"$tmp/own.out" 2>&1 || { drop_pair; fail "the site's restore failed: $(cat "$tmp/own.out")"; }
  [ "$(psql -qtA "$pg dbname=LumoraOA" -c "SELECT note FROM other_installation")" = "theirs, later" ] ||
    { drop_pair; fail "the site's restore wrote another installation's LumoraOA"; }
  drop_pair
  echo "the site's backup and restore reached $database alone beside LumoraOA and LumoraOASample"
fi
# A copy of the site folder is no site of its own yet: its stop ends none of
# the site's processes, whose pid files it holds.
if [ -z "$tls" ]; then
  cp -a "$tmp/site" "$tmp/site-copy" 2>/dev/null || true
  bash "$root/deploy/hosts.sh" stop "$tmp/site-copy"
  kill -0 "$(cat "$tmp/site/host-2.pid")" 2>/dev/null || fail "the stop of a copied site folder ended the site's host"
  kill -0 "$(cat "$tmp/site/nginx/nginx.pid")" 2>/dev/null || fail "the stop of a copied site folder ended the site's balancer"
  # Stopped and started again, the site is the same installation: its
  # store keeps its StoreID, and the hosts mark the database with it.
  store_id() { awk -F '\t' 'tolower($1) ~ /quellin\\\\storeid$/ { print $2 }' "$tmp/site/registry/registry"; }
  id_before=$(store_id)
  [ -n "$id_before" ] || fail "the site's store has no StoreID"
  bash "$root/deploy/hosts.sh" stop "$tmp/site"
  bash "$root/deploy/hosts.sh" start "$tmp/site" --hosts 2 --pg "$pg" --database "$database" \
    --server "$server" --web "$web" >"$tmp/start.log" 2>&1 || { cat "$tmp/start.log"; exit 1; }
  [ "$(store_id)" = "$id_before" ] || fail "the site took a new StoreID at its start: $(store_id), was $id_before"
  [ "$(sql "SELECT storeid FROM oa_storemark")" = "$id_before" ] || fail "the hosts marked the database with another id"
fi
echo "two hosts${tls:+ over TLS}: ok ($(wc -l <"$tmp/acked-one") + $(wc -l <"$tmp/acked-two") acknowledged saves)"
