#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR to change it); arguments name targets (default: all).
# CARRENTAL_WERROR=ON makes every compiler warning an error (the test command sets it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${CARRENTAL_WERROR:+-DCARRENTAL_WERROR=$CARRENTAL_WERROR} ${CARRENTAL_CMAKE_ARGS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
