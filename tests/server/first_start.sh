#!/usr/bin/env bash
# A first start refuses LUMORA_SA_PASSWORD and LUMORA_SAMPLE_PASSWORD values
# that the login form would refuse, says why, and makes no account; the
# next start with good values makes them, and they sign in.
# Usage: first_start.sh <lumora-server> <web folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
server="$1"
web="$2"
tmp="$(mktemp -d)"
trap 'stop_server; rm -rf "$tmp"' EXIT

prepare() {  # prepare <data> <sa password> <sample password>
  LUMORA_SA_PASSWORD="$2" LUMORA_SAMPLE_PASSWORD="$3" LUMORA_REGISTRY_ROOT="$1/registry" \
    "$server" --data "$1" --sample --prepare-only >"$1.out" 2>&1
}

signs_in() {  # signs_in <user> <password>: the login page's answer
  curl -s -o /dev/null -w '%{http_code} %{redirect_url}' --data "UserName=$1&password=$2" \
    "$base/loginverify.asp"
}

for bad in 'pass-word' 'pass word' '密码123' "o'reilly"; do
  for which in sa sample; do
    data="$tmp/$which-$(echo -n "$bad" | md5sum | cut -c1-8)"
    if [ "$which" = sa ]; then sa="$bad"; sample=Good_1; else sa=Good_1; sample="$bad"; fi
    if prepare "$data" "$sa" "$sample"; then fail "the $which password '$bad' was taken"; fi
    name=$([ "$which" = sa ] && echo LUMORA_SA_PASSWORD || echo LUMORA_SAMPLE_PASSWORD)
    grep -q "$name may hold only letters, digits and \"_\"" "$data.out" || fail "no clear message: $(cat "$data.out")"
    grep -qi "password:" "$data.out" && fail "a password was printed"
    [ "$bad" = 'pass-word' ] || continue
    # Nothing was made: a start with good values sets everything up.
    prepare "$data" Good_sa1 Good_sample1 || fail "the start after the refusal failed: $(cat "$data.out")"
    LUMORA_REGISTRY_ROOT="$data/registry" start_server "$server" "$web" "$data"
    case "$(signs_in sa Good_sa1)" in *main.asp) ;; *) fail "sa cannot sign in after the refusal" ;; esac
    case "$(signs_in zhangwei Good_sample1)" in *main.asp) ;; *) fail "the sample accounts were not made" ;; esac
    stop_server
  done
done
echo "first start: ok"
