#!/usr/bin/env bash
# Sets up, builds and runs the client on the bundled sample work directory.
# Without a display (DISPLAY unset) the client runs on a private virtual X
# server, which is stopped when the client ends; the sample prints where it
# saved a screenshot of its first second. Ends with the client's status.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCHMARKS=OFF

if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display number itself and writes it to the file.
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$number_file"' EXIT
    for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        sleep 0.1
    done
    if [ ! -s "$number_file" ]; then
        echo "No display, and the virtual X server (Xvfb) did not start." >&2
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$number_file")"
    # Rendered in software: a virtual server has no GPU.
    export LIBGL_ALWAYS_SOFTWARE=1
    echo "No display set: running the client on a private virtual X server ($DISPLAY), stopped when it ends."
fi

cd sample
status=0
../build/release/src/zembra "$@" || status=$?
exit "$status"
