# Sourced by test.sh, fuzz.sh and bench.sh: configures, once, the build tree
# of a sanitizer set and names it in $tree.
#
# The default tree is the one CI builds: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, every library instrumented for coverage as
# well (-fsanitize=fuzzer-no-link), so that the tests, the fuzz targets and
# the benchmarks are all compiled once, in one tree. It builds as a unity
# build (16 files a translation unit on average, see cmake/Unity.cmake) and
# links with lld; its debug information is line tables alone, enough for
# symbolized stack traces. The program's code is optimized (-O1); the tests'
# and benchmarks' own code is not (-O0), which compiles in a third of the
# time under the sanitizers and checks as much. Any warning fails the build.
# Every tree compiles through ccache when it is installed (see
# cmake/CompilerCache.cmake).
#
# "thread" is a g++ tree with ThreadSanitizer, tests only, which also keeps
# the code clean under the second compiler. It compiles file by file: g++
# reads a file's anonymous namespace inside a unity source as a header's
# (-Wsubobject-linkage on every test fixture).
configure_tree() {
    local sanitize="$1"
    tree="build/test-${sanitize//,/-}"
    [ -f "$tree/build.ninja" ] && return
    local common=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DZB_SANITIZE="$sanitize" -DZB_WARNINGS_AS_ERRORS=ON)
    if [ "$sanitize" = "thread" ]; then
        cmake -S . -B "$tree" "${common[@]}" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DZB_BUILD_BENCHMARKS=OFF
    else
        CC=clang-14 CXX=clang++-14 cmake -S . -B "$tree" "${common[@]}" -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" \
            -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DZB_TEST_COMPILE_OPTIONS=-O0 \
            -DZB_FUZZ=ON -DZB_BUILD_BENCHMARKS=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
    fi
}

# A private virtual X server when none is set, for the tests and benchmarks
# that draw.
ensure_display() {
    source scripts/display.sh
    start_private_display || { echo "No display, and the virtual X server (Xvfb) did not start." >&2; exit 1; }
}

# The sanitizers' settings for every run of the tree's programs. The leak
# checker of this toolchain misreads the bounds of some blocks of
# thread-local storage that the graphics drivers, loaded at run time, make,
# and at exit it crashes scanning the made-up range: those blocks are not
# followed.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp}"
# Rendering is done in software, the same on every machine.
export LIBGL_ALWAYS_SOFTWARE=1
