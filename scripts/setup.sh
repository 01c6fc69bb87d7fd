#!/usr/bin/env bash
# Installs every Debian 12 package the program, its tests and its tools need. Safe to run
# again: packages already present are not fetched. The -dev packages cover every library the
# link lines name (`pkg-config --libs`: xlsxwriter also links -lz, hence zlib1g-dev).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
  libxlsxwriter-dev zlib1g-dev libsodium-dev libsqlite3-dev libpq-dev sqlite3
  fonts-wqy-microhei
  xvfb xdotool x11-utils xauth imagemagick python3 python3-openpyxl poppler-utils
  postgresql postgresql-client-15 postgresql-15-auto-failover pg-auto-failover-cli
  cups printer-driver-cups-pdf
  qt6-translations-l10n lintian desktop-file-utils appstream librsvg2-bin file fakeroot dpkg-dev icewm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
