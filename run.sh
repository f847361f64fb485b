#!/usr/bin/env bash
# Builds the suite and serves it on its embedded database: the production
# database LumoraOA, or with --sample the sample organisation LumoraOASample
# (its own connection text; its accounts' password is printed once, or set
# LUMORA_SAMPLE_PASSWORD).
#   ./run.sh [--port N] [--data DIR] [--database LumoraOA|LumoraOASample] [--sample]
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target lumora-server
exec build/bin/lumora-server --web "$PWD/web" "$@"
