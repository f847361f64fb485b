#!/usr/bin/env bash
# Installs the Debian packages the suite builds and runs with; only the
# missing ones, so a second run costs nothing.
set -euo pipefail

BUILD_PACKAGES=(build-essential cmake pkg-config libboost-dev libboost-system-dev
  libsqlite3-dev libsodium-dev libcurl4-openssl-dev libncurses-dev libpq-dev libgumbo-dev
  libgmime-3.0-dev python3 librsvg2-bin imagemagick fonts-wqy-zenhei
  libarchive-dev libxml2-dev postgresql-client zlib1g-dev liblzma-dev libbz2-dev)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev python3-aiosmtpd openssl tmux
  postgresql postgresql-contrib pgbouncer chromium nginx-light stress-ng bindfs)
# Node.js may come from another source than Debian's (its npm is then part
# of nodejs); Debian's packages are wanted only when the commands are missing.
# The tool's archive packed again by hand in the static answers' table.
TEST_PACKAGES+=(zip lz4 zstd xz-utils)
command -v node >/dev/null 2>&1 || TEST_PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || TEST_PACKAGES+=(npm)

want=("${BUILD_PACKAGES[@]}")
if [ "${1:-}" = "--test" ]; then want+=("${TEST_PACKAGES[@]}"); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
