#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

cleanup() { :; }
trap 'cleanup' EXIT
# A throw-away PostgreSQL server for the tests that run on both engines.
if [ -f "$root/scripts/test-postgres.sh" ]; then
  # shellcheck source=/dev/null
  source "$root/scripts/test-postgres.sh"
fi

cd "$build"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 900
