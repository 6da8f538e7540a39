#!/usr/bin/env bash
# Installs what is missing, builds the program with its libraries and starts
# it on the embedded database. It builds in a folder of its own, build-run,
# configured without the tests and the benchmarks, so it needs none of the
# test-only packages and leaves the tests' folder (build) as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
VIDROL_BUILD_DIR=build-run VIDROL_TESTS=OFF VIDROL_BENCH=OFF scripts/build.sh vidrol
exec build-run/bin/vidrol "$@"
