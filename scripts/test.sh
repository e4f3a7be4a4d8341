#!/usr/bin/env bash
# Sets up, builds the tree CI builds (see tree.sh: clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, the tests, fuzz targets and benchmarks
# compiled once) and runs every test, one ctest entry per test suite; the
# tests that need a display get a virtual one when none is set. At the end
# it says how many test cases ran. ZB_SANITIZE=thread builds a g++
# ThreadSanitizer tree instead. Arguments go to ctest: -R LoggerTest runs a
# suite, -R test_framework_core a test program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
source scripts/tree.sh
configure_tree "${ZB_SANITIZE:-address,undefined}"
cmake --build "$tree" --parallel "${ZB_JOBS:-$(nproc)}"
ensure_display

rm -rf "$tree/test-results"
status=0
# NOTE: a suite that fails is run a second time, and fails the run only if it
# fails again: LeakSanitizer's tracer now and then crashes at the exit of a
# program whose cases all passed ("Tracer caught signal 11"). Its first
# output is still shown.
ctest --test-dir "$tree" --output-on-failure --parallel "${ZB_JOBS:-$(nproc)}" --repeat until-pass:2 "$@" || status=$?

# Each suite wrote its cases' results; count what ran.
results=("$tree"/test-results/*.xml)
if [ -e "${results[0]}" ]; then
    awk -v suites=${#results[@]} '
        /<testcase / { inCase = !/\/>$/; if (/result="skipped"/) skipped++; else if (/result="completed"/) ran++ }
        /<failure/ && inCase { failed++; inCase = 0 }
        END { printf "Test cases: %d ran (%d failed), %d skipped, in %d suites\n", ran, failed, skipped, suites }
    ' "${results[@]}"
fi
exit $status
