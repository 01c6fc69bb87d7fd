#!/usr/bin/env bash
# Sets up, builds, makes a demo database beside the program if none is there, and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" carrental carrental-db
if [ ! -e "$build/Data.db" ]; then
  "$build/carrental-db" create "$build/Data.db" --demo
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display; starting the program on a virtual screen (Xvfb :77)"
  Xvfb :77 -screen 0 1280x800x24 >/dev/null 2>&1 &
  export DISPLAY=:77
  sleep 1
fi
echo "run: 用户名 admin, 密码 kelpo"
exec "$build/carrental"
