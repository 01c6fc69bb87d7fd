#!/usr/bin/env bash
# Runs the whole test suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer,
# in its own build folder (build-asan/, ASAN_BUILD_DIR to change it). Any report fails its test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${ASAN_BUILD_DIR:-$root/build-asan}
export CARRENTAL_CMAKE_ARGS="-DCARRENTAL_SANITIZE=ON"
# strict_string_checks stays off: libxkbcommon-x11 hands strndup a buffer without a NUL, which is
# allowed. Leak reports are off: Qt, fontconfig and the X libraries keep caches until the process ends,
# which LeakSanitizer reports by the hundred; memory errors and undefined behaviour stop the run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec bash "$root/scripts/test.sh"
