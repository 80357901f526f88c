#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test. BRELVO_TEST_BUILD_DIR and BRELVO_SANITIZE=0 give a quicker plain build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir="${BRELVO_TEST_BUILD_DIR:-build-test}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRELVO_SANITIZE="${BRELVO_SANITIZE:-ON}" -DBRELVO_BUILD_TESTS=ON -DBRELVO_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir"
cd "$build_dir"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure -j2 --timeout 600

# The Debian package: built from a plain Release build, installed, started and removed again.
# BRELVO_TEST_PACKAGE=0 leaves it out (it installs system-wide, so it needs root or sudo).
cd "$OLDPWD"
if [ "${BRELVO_TEST_PACKAGE:-1}" = 1 ] && [ -x scripts/test-package.sh ]; then
  scripts/test-package.sh
fi
