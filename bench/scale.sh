#!/usr/bin/env bash
# The application at scale, in one command: builds the release benchmark and runs it.
#   bench/scale.sh                         32 windows, 20000 frames/s each, 60 s
#   WINDOWS=200 RATE=200 SECONDS=20 bench/scale.sh
#   SECONDS_=600 RSS_EVERY=30 bench/scale.sh   a soak run with a memory sample every 30 s
#   bench/scale.sh --by-id --filter "100-1FF"   every window on its per-identifier table, list filtered
#   bench/scale.sh --dbc db.dbc --signals-view   every window decodes with a signal database (make one
#                                          with bench/scale_dbc.py), the active one shows its signals
#   CAPTURE=candump bench/scale.sh         every window also captures (candump, asc, pcap, csv,
#                                          python-can-csv) and the files are read back
#   bench/scale.sh --bridge               the socketcand bridge serves every window to a raw-socket
#                                          reader of its own, which checks every frame arrives in order
#   bench/scale.sh --linktest 1000         window 1 runs an echo link test at 1000 frames/s while the
#                                          other windows receive, then the same test runs headless
# Environment: WINDOWS, RATE, SECONDS_ (generation time; SECONDS is bash's own clock), RSS_EVERY,
# WORK (keep the project, its log files and captures there), CAPTURE (a capture format),
# BUILD (build folder, default build-scale-rel),
# PEER_NICE (run the simulators at this nice value, so the program is not starved by its own load).
# Arguments after the script name are passed to bench_gui_scale as they are and win over these.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build-scale-rel}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target bench_gui_scale brelvo-sim >/dev/null

args=(--windows "${WINDOWS:-32}" --rate "${RATE:-20000}" --seconds "${SECONDS_:-60}"
      --rss-every "${RSS_EVERY:-0}" --peer-nice "${PEER_NICE:-0}")
if [ -n "${CAPTURE:-}" ]; then
  args+=(--capture "$CAPTURE")
fi
if [ -n "${WORK:-}" ]; then
  args+=(--work "$WORK")
fi

echo "commit $(git -C "$root" rev-parse --short HEAD), nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen "$build/bin/bench_gui_scale" "${args[@]}" "$@"
echo "load after $(cut -d' ' -f1-3 /proc/loadavg)"
