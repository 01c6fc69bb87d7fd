#!/usr/bin/env bash
# The Debian package as a new user gets it: built by cpack from this build, lintian reports no
# error, the menu entry and the metainfo validate, the files are in their standard places, and
# the programs from the package start (carrental-db makes a database, carrental opens its
# sign-in window and keeps running).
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

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian reports an error"; }
grep -v 'root privileges' "$work/lintian.log" || true

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libsodium23 libpq5 libsqlite3-0 libxlsxwriter; do
    case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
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
run "$work/root/usr/bin/carrental" >"$work/app.log" 2>&1 &
app_pid=$!
sleep 2
kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log" >&2; fail "carrental ended at start"; }
echo "package: installs its files, validates, and starts"
