# The run's hosts account in a shell test (made by the CTest fixture
# hosts_account, tests/support/hosts_account.py). `hosts_account` sets
# account_uid, account_gid and account_name from the setting the file
# LUMORA_TEST_HOSTS_ACCOUNT names, and exports the schema where the account
# reaches it; `reached PATH` prints where the account reaches a path of the
# checkout. Not run as root, the account is this one and the paths are the
# checkout's; run as root outside the fixture, `hosts_account` fails,
# saying so.

hosts_account() {
  account_source="" account_build="" checkout_source="" checkout_build=""
  if [ -z "${LUMORA_TEST_HOSTS_ACCOUNT:-}" ]; then
    if [ "$(id -u)" -eq 0 ]; then
      echo "run as root, this test acts as the hosts' account the run makes: run it through ctest" \
        "(the fixture hosts_account), or name its setting in LUMORA_TEST_HOSTS_ACCOUNT" >&2
      return 1
    fi
    account_uid=$(id -u) account_gid=$(id -g) account_name=$(id -un)
    return 0
  fi
  local key value
  while read -r key value; do
    case $key in
      uid) account_uid=$value ;;
      gid) account_gid=$value ;;
      source) account_source=$value ;;
      build) account_build=$value ;;
      checkout-source) checkout_source=$value ;;
      checkout-build) checkout_build=$value ;;
    esac
  done <"$LUMORA_TEST_HOSTS_ACCOUNT" || return 1
  # By its number: the name is whatever the account is called now.
  account_name=$(getent passwd "$account_uid" | cut -d: -f1)
  if [ -z "$account_name" ]; then
    echo "the run's account $account_uid is gone" >&2
    return 1
  fi
  if [ "$account_source" != "$checkout_source" ]; then export LUMORA_SCHEMA_DIR="$account_source/schema"; fi
}

reached() {
  local path
  path=$(realpath -m "$1")  # as the fixture wrote the checkout's
  # The build first: it may lie inside the source tree.
  if [ -n "$checkout_build" ] && { [ "$path" = "$checkout_build" ] || [ "${path#"$checkout_build"/}" != "$path" ]; }; then
    printf '%s\n' "$account_build${path#"$checkout_build"}"
  elif [ -n "$checkout_source" ] && { [ "$path" = "$checkout_source" ] || [ "${path#"$checkout_source"/}" != "$path" ]; }; then
    printf '%s\n' "$account_source${path#"$checkout_source"}"
  else
    printf '%s\n' "$path"
  fi
}
