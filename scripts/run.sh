#!/usr/bin/env bash
# Sets up, builds and runs the client on the bundled sample work directory.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCHMARKS=OFF
cd sample
exec ../build/release/src/zembra "$@"
