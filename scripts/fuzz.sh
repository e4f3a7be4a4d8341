#!/usr/bin/env bash
# fuzz.sh TARGET [SECONDS]: builds the fuzz tree (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes TARGET (e.g. "zbml" for
# fuzz/fuzz_zbml.cpp) for SECONDS (default 60), keeping new inputs out of the
# repository. fuzz.sh --ci [RUNS]: every target, RUNS inputs each (default
# 20000) over its seed corpus, and never longer than 15 seconds a target, so
# that all of them together stay within about three minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/fuzz
if [ ! -f "$dir/build.ninja" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZB_SANITIZE=address,undefined -DZB_FUZZ=ON \
        -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCHMARKS=OFF
fi

targets=()
if [ "${1:-}" = "--ci" ]; then
    for source in fuzz/fuzz_*.cpp; do
        name=$(basename "$source" .cpp)
        targets+=("${name#fuzz_}")
    done
else
    targets=("${1:?usage: fuzz.sh TARGET [SECONDS] | --ci [RUNS]}")
fi
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

# A quarantine of 32 MB, not 256: a run frees far less than that, and
# recycling the larger one took half the time of the table target's runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=32}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for target in "${targets[@]}"; do
    found=$(mktemp -d)
    seeds="fuzz/corpus/$target"
    mkdir -p "$seeds"
    if [ "${1:-}" = "--ci" ]; then
        limit=(-runs="${2:-20000}" -max_total_time=15)
    else
        limit=(-max_total_time="${2:-60}")
    fi
    echo "fuzzing $target"
    "$dir/fuzz/fuzz_$target" "$found" "$seeds" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 2>&1 | tail -n 12
    rm -rf "$found"
done
