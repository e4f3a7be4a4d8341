#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test. ZB_SANITIZE=thread builds a ThreadSanitizer tree instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
sanitize="${ZB_SANITIZE:-address,undefined}"
dir="build/test-${sanitize//,/-}"
./scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZB_SANITIZE="$sanitize" -DZB_BUILD_BENCHMARKS=OFF
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" "$@"
