#!/usr/bin/env bash
# Pictures for the README that the end-to-end run cannot take (it runs without a window
# manager): the program under Xvfb with icewm, so its own icon shows in the title bars and the
# task bar, and the right-click menu of a text field in Chinese. Writes docs/screenshots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
shots=$root/docs/screenshots
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" carrental carrental-db

work=$(mktemp -d)
xvfb_pid="" wm_pid="" app_pid=""
cleanup() {
  for pid in $app_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() { # seconds, command...
  local until=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || { echo "screenshots: timed out: $*" >&2; exit 1; }
    sleep 0.2
  done
}
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window "$1")" ]; }
shoot() { # name [crop geometry]
  import -window root "$work/$1.png"
  convert "$work/$1.png" ${2:+-crop "$2" +repage} -strip -colors 256 "PNG8:$shots/$1.png"
  echo "screenshots: $shots/$1.png"
}

mkdir -p "$work/app" "$work/home/.icewm" "$work/runtime" "$shots"
# Chinese window titles in the frames and the task bar; nothing else on the task bar.
font="WenQuanYi Micro Hei"
cat >"$work/home/.icewm/preferences" <<PREFS
TitleFontNameXft="$font:size=10"
MenuFontNameXft="$font:size=10"
StatusFontNameXft="$font:size=10"
NormalTaskBarFontNameXft="$font:size=10"
ActiveTaskBarFontNameXft="$font:bold:size=10"
TaskBarShowClock=0
TaskBarShowCPUStatus=0
TaskBarShowMEMStatus=0
TaskBarShowNetStatus=0
TaskBarShowWorkspaces=0
TaskBarShowShowDesktopButton=0
TaskBarShowWindowListMenu=0
DesktopBackgroundColor="rgb:3c/6e/a0"
PREFS
chmod 700 "$work/runtime"
cp "$build/carrental" "$work/app/carrental"
"$build/carrental-db" create "$work/app/Data.db" --demo >/dev/null

: >"$work/display"
Xvfb -displayfd 3 -screen 0 1024x640x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
wait_for 20 grep -q '[0-9]' "$work/display"
export DISPLAY=:$(tr -dc '0-9' <"$work/display")
clean_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 DISPLAY="$DISPLAY"
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share")
"${clean_env[@]}" icewm >/dev/null 2>&1 &
wm_pid=$!
sleep 1.5
"${clean_env[@]}" "$work/app/carrental" >/dev/null 2>&1 &
app_pid=$!

wait_for 20 has_window '^用户登陆'
login=$(window '^用户登陆')
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
sleep 0.5
# The user box's right-click menu, opened with the menu key where the text cursor is.
xdotool key --delay 80 shift+Tab Menu
sleep 0.8
shoot sign-in-menu 380x240+378+100
xdotool key --delay 80 Escape Tab Return
wait_for 20 has_window '^Code'
main=$(window '^Code')
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool windowsize "$main" 900 520
sleep 0.5
# 车辆信息 > 车辆信息管理 through the keyboard.
xdotool key --delay 120 alt+f Right Right Down Return
sleep 1.5
shoot main-window-icon 910x640+0+0
