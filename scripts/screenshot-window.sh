#!/usr/bin/env bash
# Saves a picture of one connection window exchanging frames with the converter simulator:
# sent rows, their echoes and generated frames in the list. Needs a CJK font (fonts-wqy-microhei).
#   scripts/screenshot-window.sh [out.png] [options]   (default docs/connection-window.png)
#   scripts/screenshot-window.sh docs/window-filter.png --filter 18FF0000/FFFF0000
#                                  (the list filtered by identifier, the newest row's details shown)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/connection-window.png}"
shift || true
build="${BRELVO_BUILD_DIR:-build-screenshot}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target bench_gui_window_receive brelvo-sim
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bin/bench_gui_window_receive" --screenshot "$out" "$@"
