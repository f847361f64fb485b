#!/usr/bin/env bash
# An archive is private as its files behind the shipped nginx
# configuration: the site's own archive written beside the hosts' data
# folders closes nothing at the hosts' next start (every public file of the
# web folder and the static set answers with its bytes through the
# balancer), while it and its partial file, reached through a link in the
# web folder, the same archive copied by hand into the web folder under
# other names, and another installation's archive there answer 404, to a
# visitor and to sa.
# Usage: archive_places.sh <lumora-server> <web folder> <static set>; needs
# LUMORA_TEST_DB=postgresql with LUMORA_TEST_PG (the test server) and nginx,
# else skipped.
set -euo pipefail
server="$(realpath "$1")" web="$(realpath "$2")" static="$(realpath "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
needs_site_programs

site_tmp ap
fail() {
  echo "FAIL: $*"
  exit 1
}
export LUMORA_SA_PASSWORD=Ap_test1
name="Quellin系统备份.tar.zst"
backup_tool="$(dirname "$server")/QuellinBackUp"
cp -r "$web" "$tmp/web"
start() {
  bash "$root/deploy/hosts.sh" start "$tmp/site" --hosts 2 --pg "$pg" --database "$database" \
    --server "$server" --web "$tmp/web" >"$tmp/start.log" 2>&1 || { cat "$tmp/start.log"; exit 1; }
}
start
own() { LUMORA_REGISTRY_ROOT="$tmp/site/registry" "$backup_tool" "$@"; }
own --backup "$tmp/site/$name" >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
  fail "the site's backup beside its data folders: $(cat "$tmp/out")"
printf 'a cut run' >"$tmp/site/$name.tmp"
# Another installation's archive, an embedded one beside.
LUMORA_REGISTRY_ROOT="$tmp/y/data/registry" "$server" --data "$tmp/y/data" --prepare-only >"$tmp/y.log" 2>&1 ||
  fail "the other installation was not made: $(cat "$tmp/y.log")"
(cd "$tmp/y" && "$backup_tool" --backup "$tmp/y.tar.zst") >"$tmp/out" 2>&1 ||
  fail "the other installation's backup: $(cat "$tmp/out")"
mkdir -p "$tmp/web/backups" "$tmp/web/o5arch"
cp "$tmp/site/$name" "$tmp/web/backups/site-copy.dat"
cp "$tmp/site/$name" "$tmp/web/backups/photo.gif"
cp "$tmp/y.tar.zst" "$tmp/web/o5arch/a.tar.zst"
ln -s "$tmp/site" "$tmp/web/beside"
bash "$root/deploy/hosts.sh" stop "$tmp/site"
start
lb="$(cat "$tmp/site/address")"
curl -s -o /dev/null -c "$tmp/jar" "$lb/login.asp"
code=$(curl -s -o /dev/null -w '%{http_code}' -b "$tmp/jar" -c "$tmp/jar" \
  --data-urlencode "UserName=sa" --data-urlencode "password=$LUMORA_SA_PASSWORD" "$lb/loginverify.asp")
[ "$code" = 302 ] || fail "sa could not sign in through the balancer ($code)"
cookie=$(awk -F'\t' 'NF == 7 { printf "%s%s=%s", sep, $6, $7; sep = "; " }' "$tmp/jar")
ROOT="$root" LB="$lb" COOKIE="$cookie" python3 - "$tmp/web" "$static" "$name" \
  "$tmp/web/backups/site-copy.dat" "$tmp/web/backups/photo.gif" "$tmp/web/o5arch/a.tar.zst" <<'PY'
import http.client, os, sys, urllib.parse
sys.path.insert(0, os.path.join(os.environ["ROOT"], "tests", "server"))
from public_files import public_files, sweep

web, static, name, private = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
u = urllib.parse.urlsplit(os.environ["LB"])
files = public_files([web, static], set(private))
failed = False
for reader, cookie in (("a visitor", ""), ("sa", os.environ["COOKIE"])):
    c = http.client.HTTPConnection(u.hostname, u.port, timeout=60)
    wrong = sweep(c, files, cookie)
    if wrong:
        failed = True
        print("FAIL: %d of %d public files did not answer as before to %s, e.g. %s" %
              (len(wrong), len(files), reader, ", ".join(wrong[:5])))
    addresses = ["/" + urllib.parse.quote(os.path.relpath(p, web)) for p in private] + \
        ["/beside/" + urllib.parse.quote(name), "/beside/" + urllib.parse.quote(name + ".tmp")]
    for a in addresses:
        c.request("GET", a, headers={"Cookie": cookie} if cookie else {})
        r = c.getresponse()
        r.read()
        if r.status != 404:
            failed = True
            print("FAIL: %s answered %d to %s through the balancer" % (a, r.status, reader))
print("%d public files swept twice through the balancer" % len(files))
sys.exit(1 if failed else 0)
PY
echo "archive places through nginx: ok"
