#!/usr/bin/env bash
# The static answers' table through the shipped nginx configuration: every
# way an address reaches a file x the site's own private places (no
# database file on its PostgreSQL server) and its archive in every packing
# x a visitor and sa, asked through the balancer.
# (The hosts' static set is the build's own: no link is made in it.)
# Usage: static_answers.sh <lumora-server> <web folder> <static set>; needs
# LUMORA_TEST_DB=postgresql with LUMORA_TEST_PG (the test server) and nginx,
# else skipped.
set -euo pipefail
server="$(realpath "$1")" web="$(realpath "$2")" static="$(realpath "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
needs_site_programs

site_tmp sa
export LUMORA_SA_PASSWORD=Sa_test1
cp -r "$web" "$tmp/web"
bash "$root/deploy/hosts.sh" start "$tmp/site" --hosts 2 --pg "$pg" --database "$database" \
  --server "$server" --web "$tmp/web" >"$tmp/start.log" 2>&1 || { cat "$tmp/start.log"; exit 1; }
upload="$(ls -d "$tmp"/site/file 2>/dev/null || true)"
[ -n "$upload" ] && mkdir -p "$upload/lina" && printf 'an upload no record lists' >"$upload/lina/secret.doc"
LUMORA_REGISTRY_ROOT="$tmp/site/registry" "$(dirname "$server")/QuellinBackUp" --backup "$tmp/site/Quellin系统备份.tar.zst" \
  >"$tmp/out" 2>&1 || { cat "$tmp/out"; exit 1; }
python3 -B "$root/tests/server/static_answers.py" --site "$tmp/site/registry" "$tmp/web" - \
  "$(cat "$tmp/site/address")"
