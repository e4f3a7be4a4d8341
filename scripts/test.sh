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
cmake --build "$tree" --parallel "$(nproc)"
ensure_display

rm -rf "$tree/test-results"
status=0
ctest --test-dir "$tree" --output-on-failure --parallel "$(nproc)" "$@" || status=$?

# Each suite wrote its cases' results; count what ran.
results=("$tree"/test-results/*.xml)
if [ -e "${results[0]}" ]; then
    ran=$(cat "${results[@]}" | grep -o '<testcase [^>]*result="completed"' | wc -l)
    skipped=$(cat "${results[@]}" | grep -o '<testcase [^>]*result="skipped"' | wc -l)
    failed=$(cat "${results[@]}" | grep -o '<testcase [^>]*>\s*<failure' | wc -l)
    echo "Test cases: $ran ran ($failed failed), $skipped skipped, in ${#results[@]} suites"
fi
exit $status
