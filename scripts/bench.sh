#!/usr/bin/env bash
# bench.sh --ci: runs every benchmark of the tree CI builds once, the
# shortest time each allows, so that a benchmark that no longer runs or
# crashes fails the run; its figures mean nothing under the sanitizers.
# For figures, build a Release tree (README) and run build/release/bench/zb_bench.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${1:-}" = "--ci" ] || { echo "usage: bench.sh --ci" >&2; exit 2; }
source scripts/tree.sh
configure_tree address,undefined
cmake --build "$tree" --parallel "$(nproc)" --target zb_bench
ensure_display

log=$(mktemp)
status=0
"$tree/bench/zb_bench" --benchmark_min_time=0 --benchmark_repetitions=1 >"$log" 2>&1 || status=$?
count=$(grep -c '^BM_' "$log" || true)
if [ $status -ne 0 ] || grep -q 'ERROR OCCURRED' "$log"; then
    cat "$log"
    rm -f "$log"
    echo "benchmarks failed (status $status)"
    exit 1
fi
rm -f "$log"
echo "benchmarks: $count ran once each"
