# Shared by the deploy tests: a site needs the PostgreSQL test server
# (LUMORA_TEST_DB=postgresql with LUMORA_TEST_PG), nginx and psql; without
# them the test is skipped (status 77).
needs_site_programs() {
  if [ "${LUMORA_TEST_DB:-}" != postgresql ] || [ -z "${LUMORA_TEST_PG:-}" ]; then
    echo "skipped: no PostgreSQL test server"; exit 77
  fi
  command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "skipped: no nginx"; exit 77; }
  command -v psql >/dev/null || { echo "skipped: no psql"; exit 77; }
}
# site_tmp PREFIX: $tmp, a fresh folder, and $database, a database name of
# the test server ($pg) that does not exist yet; both go when the test
# ends, with the site's hosts at $tmp/site.
site_tmp() {
  tmp="$(mktemp -d)"
  database="lumora_$1_$$_$RANDOM"
  pg="$LUMORA_TEST_PG"
  trap site_cleanup EXIT
}
site_cleanup() {
  bash "$root/deploy/hosts.sh" stop "$tmp/site" >/dev/null 2>&1 || true
  psql -q "$pg dbname=postgres" -c "DROP DATABASE IF EXISTS \"$database\" WITH (FORCE)" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
