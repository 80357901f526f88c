#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS seconds (default 60),
# one after the other, printing each target's executions, coverage and findings.
#   fuzz/run.sh                      every fuzz/fuzz_*.cpp
#   fuzz/run.sh fuzz_window_file     only the targets named
# Corpora grow in fuzz/corpus-<target> (git-ignored), seeded from fuzz/seeds/<target> when that
# folder exists; crashing inputs land in fuzz/out/<target>/ (git-ignored), logs in build-fuzz/logs/.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"

BRELVO_WITH_FUZZ=1 "$root/scripts/install-deps.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRELVO_FUZZ=ON -DBRELVO_BUILD_TESTS=OFF -DBRELVO_BUILD_BENCH=OFF >/dev/null

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

cmake --build "$build" -j2 --target "${targets[@]}"

mkdir -p "$build/logs"
failed=0
for target in "${targets[@]}"; do
  corpus="$root/fuzz/corpus-$target"
  artifacts="$root/fuzz/out/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  if [ -d "$root/fuzz/seeds/$target" ]; then
    seeds=("$root/fuzz/seeds/$target")
  fi
  found_before=$(find "$artifacts" -type f | wc -l)

  status=0
  "$build/bin/$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?

  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # libFuzzer's last status line: "cov:" counts the code edges reached, "ft:" the features.
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  findings=$(( $(find "$artifacts" -type f | wc -l) - found_before ))
  corpus_size=$(find "$corpus" -type f | wc -l)
  echo "$target: ${executions:-?} executions in ${seconds} s, coverage ${coverage:-?} edges / ${features:-?} features, $findings findings, corpus $corpus_size files, exit $status (log $log)"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    grep -m 5 -E 'ERROR|SUMMARY|runtime error|deadly signal' "$log" || true
  fi
done
exit "$failed"
