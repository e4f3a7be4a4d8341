#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer (any
# warning fails the build), and runs every test; the tests that need a
# display get a virtual one when none is set. ZB_SANITIZE=thread builds a
# ThreadSanitizer tree instead. Arguments go to ctest (e.g. -R Logger).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
sanitize="${ZB_SANITIZE:-address,undefined}"
dir="build/test-${sanitize//,/-}"
./scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZB_SANITIZE="$sanitize" \
    -DZB_BUILD_BENCHMARKS=OFF -DZB_WARNINGS_AS_ERRORS=ON
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp}"
# Rendering is done in software, the same on every machine.
export LIBGL_ALWAYS_SOFTWARE=1
if [ -z "${DISPLAY:-}" ]; then
    display=":$((100 + RANDOM % 800))"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true' EXIT
    export DISPLAY="$display"
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && break
        sleep 0.1
    done
fi
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" "$@"
