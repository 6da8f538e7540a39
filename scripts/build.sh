#!/usr/bin/env bash
# Configures and builds into ./build with every core, through the compiler
# cache when it is installed. Arguments name the targets (default: all).
# VIDROL_BUILD_DIR names another build folder; VIDROL_TESTS and VIDROL_BENCH
# (ON or OFF), when set, win over what the folder was configured with
# before; unset, the folder keeps its own settings (a new one: both ON).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
  # Paths under the checkout are hashed relative to it, so another clone of
  # the same sources (CI's) is served from the cache.
  export CCACHE_BASEDIR=$PWD
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
dir=${VIDROL_BUILD_DIR:-build}
options=()
for o in VIDROL_TESTS VIDROL_BENCH; do
  if [ -n "${!o:-}" ]; then options+=("-D$o=${!o}"); fi
done
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${options[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
