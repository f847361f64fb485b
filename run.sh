#!/usr/bin/env bash
# Builds the suite (the server and the two tools the README runs from
# build/bin) and serves it on its embedded database. A new user sees a
# working system: a first start sets up the sample organisation
# LumoraOASample (its accounts' password is printed once, or set
# LUMORA_SAMPLE_PASSWORD); --production sets up the production database
# LumoraOA instead. Later starts serve what the registry store names.
#   ./run.sh [--port N] [--data DIR] [--production | --database NAME]
set -euo pipefail
cd "$(dirname "$0")"
args=()
database=sample
for a in "$@"; do
  case "$a" in
    --production) database=given ;;
    --database|--sample) database=given; args+=("$a") ;;
    *) args+=("$a") ;;
  esac
done
[ "$database" = sample ] && args+=(--sample)
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target lumora-server DbLinkSetup QuellinBackUp
exec build/bin/lumora-server --web "$PWD/web" "${args[@]}"
