#!/usr/bin/env bash
# A working day at the counter: the real program on a fresh database under its own X server,
# driven by keystrokes and clicks as an operator would, then every stored value checked from the
# database file and the printed spreadsheet read back with openpyxl.
#
#   run_e2e.sh CARRENTAL CARRENTAL_DB E2E_CLIPBOARD OUT_DIR [SCREENSHOT_DIR]
#
# OUT_DIR is emptied first and keeps everything after the run: e2e.log, the program's stdout and
# stderr, the database, the printed workbook, screens/ (and failure.png when a step fails).
# After a passing run the pictures are copied into SCREENSHOT_DIR when one is given.
set -uo pipefail

E2E_DIR=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 4 ] || {
    echo "usage: $0 CARRENTAL CARRENTAL_DB E2E_CLIPBOARD OUT_DIR [SCREENSHOT_DIR]" >&2
    exit 2
}
CARRENTAL=$1
CARRENTAL_DB=$2
CLIPBOARD_TOOL=$3
OUT=$4
SCREENSHOT_DIR=${5:-}

for tool in Xvfb xdotool xkbcomp setxkbmap import convert sqlite3 pdftotext pdftoppm; do
    command -v "$tool" >/dev/null || {
        echo "e2e: $tool is not installed (scripts/setup.sh installs it); skipping" >&2
        exit 77
    }
done
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || {
    echo "e2e: python3-openpyxl is not installed (scripts/setup.sh installs it); skipping" >&2
    exit 77
}

rm -rf "$OUT"
mkdir -p "$OUT/app" "$OUT/home/Documents" "$OUT/home/.config" "$OUT/runtime" "$OUT/bin"
chmod 700 "$OUT/runtime"
: >"$OUT/e2e.log"

# shellcheck source=lib.sh
source "$E2E_DIR/lib.sh"
# shellcheck source=data.sh
source "$E2E_DIR/data.sh"
# shellcheck source=scenario.sh
source "$E2E_DIR/scenario.sh"
# shellcheck source=scenario_master_data.sh
source "$E2E_DIR/scenario_master_data.sh"
# shellcheck source=scenario_renting.sh
source "$E2E_DIR/scenario_renting.sh"
# shellcheck source=scenario_reports.sh
source "$E2E_DIR/scenario_reports.sh"
# shellcheck source=scenario_bookings.sh
source "$E2E_DIR/scenario_bookings.sh"
# shellcheck source=scenario_records.sh
source "$E2E_DIR/scenario_records.sh"
# shellcheck source=counter_checks.sh
source "$E2E_DIR/counter_checks.sh"

trap cleanup EXIT
trap 'fail "a command failed (line $LINENO)"' ERR
set -E

# The program finds Data.db beside itself first: a copy of it in a folder of its own.
step 'fresh database'
[ -x "$CARRENTAL" ] || fail "no program at $CARRENTAL"
cp "$CARRENTAL" "$OUT/app/carrental"
DB=$OUT/app/Data.db
# The demo office: the run's records join those of a believable day.
"$CARRENTAL_DB" create "$DB" --demo >>"$OUT/e2e.log" 2>&1 || fail "carrental-db create failed"
# The demo office breaks none of the rules the contracts rely on.
check_eq 'carrental-db check on the demo office' "$("$CARRENTAL_DB" check "$DB" 2>&1; echo "exit $?")" 'exit 0'
cat >"$OUT/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$OUT/opened.txt"
EOF
chmod +x "$OUT/bin/xdg-open"

step 'X server'
start_xserver
load_keymap "$(cat "$E2E_DIR/data.sh")"

cancel_sign_in
start_program "$OUT/app/carrental"
run_scenario
check_database
check_workbook
check_papers
check_eq 'carrental-db check after the day' "$("$CARRENTAL_DB" check "$DB" 2>&1; echo "exit $?")" 'exit 0'

step 'sign out'
quit_program

if [ -n "$SCREENSHOT_DIR" ]; then
    mkdir -p "$SCREENSHOT_DIR"
    cp "$OUT"/screens/*.png "$SCREENSHOT_DIR"/
    log "screenshots copied to $SCREENSHOT_DIR"
    # The papers the run printed, beside the pictures: docs/examples.
    mkdir -p "$SCREENSHOT_DIR/../examples"
    cp "$OUT"/examples/*.pdf "$SCREENSHOT_DIR/../examples/"
    log "example papers copied to $(cd "$SCREENSHOT_DIR/../examples" && pwd)"
fi
log "PASSED in ${SECONDS}s"
