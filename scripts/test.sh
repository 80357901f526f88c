#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test. BRELVO_TEST_BUILD_DIR and BRELVO_SANITIZE=0 give a quicker plain build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# ccache keys on paths relative to the clone, so a fresh clone anywhere reuses what an earlier
# build of the same sources compiled (the working directory is left out of the key for the same
# reason; it only names the folder in the debug information).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
build_dir="${BRELVO_TEST_BUILD_DIR:-build-test}"
sanitize="${BRELVO_SANITIZE:-ON}"
flags=()
if [ "$sanitize" = ON ] || [ "$sanitize" = 1 ]; then
  # The sanitizers' own advice is -O1, and a stack trace needs only line tables (-g1): together
  # they halve the compile time of -O2 -g, with the same checks.
  flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" \
  -DBRELVO_SANITIZE="$sanitize" -DBRELVO_BUILD_TESTS=ON -DBRELVO_BUILD_BENCH=ON >/dev/null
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
