#!/usr/bin/env bash
# fuzz.sh TARGET [SECONDS]: builds the fuzz target in the tree CI builds
# (see tree.sh: clang, AddressSanitizer and UndefinedBehaviorSanitizer) and
# fuzzes TARGET (e.g. "zbml" for fuzz/fuzz_zbml.cpp) for SECONDS (default
# 60), keeping new inputs out of the repository.
# fuzz.sh --ci [RUNS]: every target, RUNS inputs each (default 20000) over its
# seed corpus and never longer than 15 seconds a target, as many targets at
# once as there are cores, from a fixed seed; a finding in any fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
# A quarantine of 32 MB, not 256: a run frees far less than that, and
# recycling the larger one took half the time of the table target's runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=32}"
source scripts/tree.sh
configure_tree address,undefined

ci=false
targets=()
if [ "${1:-}" = "--ci" ]; then
    ci=true
    for source in fuzz/fuzz_*.cpp; do
        name=$(basename "$source" .cpp)
        targets+=("${name#fuzz_}")
    done
else
    targets=("${1:?usage: fuzz.sh TARGET [SECONDS] | --ci [RUNS]}")
fi
cmake --build "$tree" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# fuzz_one TARGET: one target's run, its last lines in $logs/TARGET.log.
fuzz_one() {
    local target="$1" found
    found=$(mktemp -d)
    local seeds="fuzz/corpus/$target"
    mkdir -p "$seeds"
    local limit=(-max_total_time="${seconds}")
    # CI's runs start from one fixed seed, so that a run that passed here
    # passes there too (a slower machine runs a prefix of the same inputs).
    $ci && limit=(-runs="${runs}" -max_total_time=15 -seed=1)
    local status=0
    "$tree/fuzz/fuzz_$target" "$found" "$seeds" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        >"$logs/$target.out" 2>&1 || status=$?
    rm -rf "$found"
    { echo "fuzzing $target"; tail -n 12 "$logs/$target.out"; } >"$logs/$target.log"
    echo "$status" >"$logs/$target.status"
}
seconds="${2:-60}"
runs="${2:-20000}"

if $ci; then
    for target in "${targets[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
            wait -n || true
        done
        fuzz_one "$target" &
    done
    wait
else
    fuzz_one "${targets[0]}"
fi
failed=()
for target in "${targets[@]}"; do
    cat "$logs/$target.log"
    [ "$(cat "$logs/$target.status")" = 0 ] || failed+=("$target")
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing found something in: ${failed[*]}"
    exit 1
fi
