#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh"
# A compiler warning fails the build.
CARRENTAL_WERROR=ON bash "$root/scripts/build.sh"

cleanup() { :; }
trap 'cleanup' EXIT
# A throw-away PostgreSQL server for the tests that run on both engines.
if [ -f "$root/scripts/test-postgres.sh" ]; then
  # shellcheck source=/dev/null
  source "$root/scripts/test-postgres.sh"
fi

# A private CUPS server with a virtual PDF printer, for the test that prints through it.
if [ -f "$root/scripts/test-cups.sh" ]; then
  # shellcheck source=/dev/null
  source "$root/scripts/test-cups.sh"
fi

cd "$build"
set +e
ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 900 | tee "$build/ctest-summary.log"
status=${PIPESTATUS[0]}
set -e

# Stop the servers (PostgreSQL also prints the reliability figures), then close on one plain line.
trap - EXIT
cleanup
total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$build/ctest-summary.log" | tail -n 1)
failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$build/ctest-summary.log" | tail -n 1)
if [ -n "$total" ]; then
  echo "$((total - failed)) passed, $failed failed"
fi
exit "$status"
