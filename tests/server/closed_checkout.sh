#!/usr/bin/env bash
# The tests that act as the hosts' account pass where that account cannot
# reach the checkout, as in a fresh clone under root's home: in a mount
# namespace of its own, a tmpfs of mode 0700 over the checkout's parent and
# the checkout bound back at its own path inside it, so that nothing of the
# checkout (the build's programs, their libraries, the web folder, the
# schema) is reached by another account at its own path. There the hosts
# account fixture (tests/support/hosts_account.py) makes the run's account
# and places what it runs, and each test given, one of each kind, must
# pass. Skipped in one line when not run as root, or where unshare or mount
# is refused.
# Usage: closed_checkout.sh SOURCE BUILD COMMAND... [:: COMMAND...]...
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  [ "$(id -u)" -eq 0 ] || { echo "skipped: the tests act as another account only when run as root"; exit 77; }
  unshare --mount --propagation private true 2>/dev/null ||
    { echo "skipped: unshare --mount is refused here"; exit 77; }
  exec unshare --mount --propagation private bash "$0" --inside "$@"
fi
shift
source="$(realpath "$1")" build="$(realpath "$2")"
shift 2
parent="$(dirname "$source")"
case "$build/" in "$source"/*) ;; *) echo "skipped: the build $build is not inside the checkout"; exit 77 ;; esac
case "$parent" in
  / | "$(realpath "${TMPDIR:-/tmp}")") echo "skipped: the checkout's parent $parent is where the tests' own folders go"; exit 77 ;;
esac

# The checkout held open across the mount over its parent, and bound back
# from there (the magic link, not its path, which the mount hides).
exec 3<"$source"
mount -t tmpfs -o mode=0700 tmpfs "$parent" 2>/dev/null || { echo "skipped: mount is refused here"; exit 77; }
mkdir "$source"
mount --no-canonicalize --bind /proc/self/fd/3 "$source"
exec 3<&-

. "$source/tests/server/lib.sh"
. "$source/tests/support/hosts_account.sh"
setting_folder="$(mktemp -d)"
export LUMORA_TEST_HOSTS_ACCOUNT="$setting_folder/setting"
cleanup() {
  python3 -B "$source/tests/support/hosts_account.py" cleanup "$LUMORA_TEST_HOSTS_ACCOUNT" || true
  rm -rf "$setting_folder"
}
trap cleanup EXIT
python3 -B "$source/tests/support/hosts_account.py" setup "$LUMORA_TEST_HOSTS_ACCOUNT" "$source" "$build" ||
  fail "the fixture's setup failed"
hosts_account
setpriv --reuid="$account_uid" --regid="$account_gid" --clear-groups test -r "$source/run.sh" &&
  fail "the account still reaches $source: the row would test nothing"
[ "$(reached "$build/bin/lumora-server")" != "$build/bin/lumora-server" ] ||
  fail "the fixture did not place the programs elsewhere: $(cat "$LUMORA_TEST_HOSTS_ACCOUNT")"

# Each test in turn; a test program that ran or passed nothing is no pass.
failed=0 ran=0
while [ $# -gt 0 ]; do
  command=()
  while [ $# -gt 0 ] && [ "$1" != :: ]; do command+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  ran=$((ran + 1))
  out="$setting_folder/out"
  status=0
  "${command[@]}" >"$out" 2>&1 </dev/null || status=$?
  cat "$out"
  if [ "$status" -ne 0 ]; then
    echo "FAIL: ${command[*]}: status $status"
    failed=$((failed + 1))
  elif grep -qE '^\[==========\] 0 tests|^\[  SKIPPED \]' "$out"; then
    echo "FAIL: ${command[*]}: it ran or passed nothing"
    failed=$((failed + 1))
  else
    echo "ok: ${command[*]}"
  fi
done
[ "$failed" -eq 0 ] || fail "$failed of $ran tests failed where the account cannot reach the checkout"
echo "closed checkout: ok ($ran tests)"
