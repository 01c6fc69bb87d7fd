#!/usr/bin/env bash
# A chain of branches at two counters: the real program, twice, each copy in a folder of its own
# with its own settings file naming its branch, on one demo-chain database, driven by xdotool
# under a private X server. A car picked up at one branch on workstation A comes back at another
# on workstation B, the one-way fee on the settlement; a workstation's first sign-in asks for its
# branch, and one set to a branch the database does not have is refused.
#
#   run_e2e_chain.sh CARRENTAL CARRENTAL_DB E2E_CLIPBOARD OUT_DIR
set -uo pipefail

E2E_DIR=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 4 ] || {
    echo "usage: $0 CARRENTAL CARRENTAL_DB E2E_CLIPBOARD OUT_DIR" >&2
    exit 2
}
CARRENTAL=$1
CARRENTAL_DB=$2
CLIPBOARD_TOOL=$3
OUT=$4

for tool in Xvfb xdotool xkbcomp setxkbmap import convert sqlite3; do
    command -v "$tool" >/dev/null || {
        echo "e2e: $tool is not installed (scripts/setup.sh installs it); skipping" >&2
        exit 77
    }
done

rm -rf "$OUT"
mkdir -p "$OUT/home/Documents" "$OUT/home/.config" "$OUT/runtime" "$OUT/bin"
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
# shellcheck source=scenario_records.sh
source "$E2E_DIR/scenario_records.sh"
# shellcheck source=scenario_chain.sh
source "$E2E_DIR/scenario_chain.sh"

trap cleanup EXIT
trap 'fail "a command failed (line $LINENO)"' ERR
set -E

step 'a demo chain'
[ -x "$CARRENTAL" ] || fail "no program at $CARRENTAL"
DB=$OUT/chain.db
"$CARRENTAL_DB" create "$DB" --demo-chain >>"$OUT/e2e.log" 2>&1 || fail "carrental-db create --demo-chain failed"
check_eq 'carrental-db check on the demo chain' "$("$CARRENTAL_DB" check "$DB" 2>&1; echo "exit $?")" 'exit 0'
cat >"$OUT/bin/xdg-open" <<EOF2
#!/bin/sh
printf '%s\n' "\$*" >>"$OUT/opened.txt"
EOF2
chmod +x "$OUT/bin/xdg-open"
choose_chain_data

step 'X server'
start_xserver
load_keymap "$(cat "$E2E_DIR/data.sh") $CHAIN_TYPED"

run_chain_scenario
check_eq 'carrental-db check after the day' "$("$CARRENTAL_DB" check "$DB" 2>&1; echo "exit $?")" 'exit 0'
log "PASSED in ${SECONDS}s"
