#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELVO_BUILD_TESTS=OFF -DBRELVO_BUILD_BENCH=OFF >/dev/null
cmake --build build --target brelvo brelvo-sim
exec build/bin/brelvo "$@"
