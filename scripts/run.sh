#!/usr/bin/env bash
# Sets up, builds and runs the client on the bundled sample work directory:
# a login window to the demo world that the sample serves on 127.0.0.1, then
# the game screen. Without a display (DISPLAY unset) the client runs on a
# private virtual X server, which is stopped when the client ends, and plays
# by itself ("--autoplay"): it logs in, walks, talks, prints where it saved
# "game-screen.png" and stops. Ends with the client's status.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCHMARKS=OFF

if [ -z "${DISPLAY:-}" ]; then
    source scripts/display.sh
    if ! start_private_display; then
        echo "No display, and the virtual X server (Xvfb) did not start." >&2
        exit 1
    fi
    echo "No display set: running the client on a private virtual X server ($DISPLAY), stopped when it ends."
    set -- --autoplay "$@"
fi

cd sample
status=0
../build/release/src/zembra "$@" || status=$?
exit "$status"
