#!/usr/bin/env bash
# The Debian package as a new user gets it: built by cpack from this build, lintian (pedantic)
# reports no error, warning or hardening tag, a second build gives the same bytes, the fields
# name the project, the menu entry and the metainfo validate, the files are in their standard
# places, and the programs from the package start (carrental-db makes a database, carrental opens
# its sign-in window and keeps running).
#
#   check_package.sh BUILD_DIR
set -uo pipefail
build=$1
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || {
        echo "package: $tool is not installed (scripts/setup.sh installs it); skipping" >&2
        exit 77
    }
done
work=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "package: FAILED: $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/out/carrental_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package made"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian reports an error or a warning"; }
grep -v 'root privileges' "$work/lintian.log" || true
grep -q 'hardening' "$work/lintian.log" && fail "lintian reports a hardening tag"
grep -q '^[EW]: ' "$work/lintian.log" && fail "lintian (pedantic) warns"

# Reproducible: a second package build a moment later gives the same bytes.
sleep 1
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/again" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack, the second time"; }
cmp "$deb" "$work/again/$(basename "$deb")" || fail "two package builds differ"
echo "package: a second build gives the same bytes"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libqt6sql6-sqlite libqt6printsupport6 libsodium23 libpq5 libsqlite3-0 libxlsxwriter \
    qt6-translations-l10n; do
    case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done

for field in Maintainer Homepage; do
    case "$(dpkg-deb -f "$deb" "$field")" in "" | *example.*) fail "$field is a placeholder" ;; esac
done

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/carrental usr/bin/carrental-db usr/share/applications/org.carrental.CarRental.desktop \
    usr/share/metainfo/org.carrental.CarRental.metainfo.xml usr/share/icons/hicolor/scalable/apps/carrental.svg \
    usr/share/icons/hicolor/48x48/apps/carrental.png usr/share/icons/hicolor/256x256/apps/carrental.png \
    usr/share/doc/carrental/copyright; do
    [ -e "$work/root/$f" ] || fail "missing /$f"
done
entry=$work/root/usr/share/applications/org.carrental.CarRental.desktop
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx 'Name\[zh_CN\]=汽车租赁管理' "$entry" || fail "no Name[zh_CN]=汽车租赁管理"
grep -qx 'Categories=Office;' "$entry" || fail "not in the Office category"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.carrental.CarRental.metainfo.xml" >/dev/null ||
    fail "the metainfo does not validate"

# The programs out of the package, with a home of their own.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
run() {
    env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
        QT_QPA_PLATFORM=offscreen "$@"
}
run "$work/root/usr/bin/carrental-db" create "$work/home/Data.db" --demo >/dev/null || fail "carrental-db create"
[ -s "$work/home/Data.db" ] || fail "no database made"
# In a subshell that becomes the program, so that the pid kill is given is the program's own.
(exec env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/carrental") >"$work/app.log" 2>&1 &
app_pid=$!
sleep 2
kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log" >&2; fail "carrental ended at start"; }
kill "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
echo "package: installs its files, validates, and starts"

# A new user's first start, on a real X display: sign in, accept the offered location, create
# the demo office there, and the main window opens.
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "package: no Xvfb or xdotool; the first start is not tried"
    exit 0
fi
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'cleanup; kill $xvfb_pid 2>/dev/null' EXIT
for _ in $(seq 100); do grep -q '[0-9]' "$work/display" && break; sleep 0.1; done
export DISPLAY=:$(tr -dc '0-9' <"$work/display")
rm -rf "$work/home"
mkdir -p "$work/home"
env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY" \
    QT_QPA_PLATFORM=xcb "$work/root/usr/bin/carrental" >"$work/app.log" 2>&1 &
app_pid=$!
# Waits for a visible window whose title matches and which is not the one given; prints its id.
# On a loaded machine a key can reach a window before it takes keys: while the window given
# is still there, Enter is pressed in it again every few seconds (into that window only, so a
# late first press never answers the next one).
next_window() {
    local pattern=$1 previous=${2:-} id tries
    for tries in $(seq 600); do
        kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log" >&2; fail "carrental ended waiting for '$pattern'"; }
        for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
            [ "$id" != "$previous" ] && { echo "$id"; return 0; }
        done
        if [ -n "$previous" ] && [ $((tries % 40)) -eq 0 ] && xdotool getwindowname "$previous" >/dev/null 2>&1; then
            answer "$previous"
        fi
        sleep 0.1
    done
    fail "no window '$pattern'"
}
answer() { # window id: Enter in it
    xdotool windowfocus --sync "$1" 2>/dev/null
    sleep 0.3
    xdotool key --window "$1" Return 2>/dev/null || xdotool key Return
}
tag='^-设计制作Tavrel演示版本$'
login=$(next_window '^用户登陆')
answer "$login"                              # the preset admin/kelpo
box=$(next_window "$tag" "$login")
answer "$box"                                # the offered location ~/.local/share/carrental/Data.db
box=$(next_window "$tag" "$box")
answer "$box"                                # create a new database there? Yes
box=$(next_window "$tag" "$box")
answer "$box"                                # with the demo office? Yes
box=$(next_window "$tag" "$box")
answer "$box"                                # created: admin / kelpo
next_window '^Code' "$box" >/dev/null        # signed in: the main window
made=$work/home/.local/share/carrental/Data.db
[ -s "$made" ] || fail "no database at ~/.local/share/carrental/Data.db"
if command -v sqlite3 >/dev/null; then
    vehicles=$(sqlite3 -readonly "$made" 'select count(*) from "车辆信息"')
    [ "${vehicles:-0}" -gt 0 ] || fail "the new database has no demo office"
fi
echo "package: first start offered and created $made, and signed in"
