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
