#!/usr/bin/env bash
# Remakes the README's figures of a chain of branches, from a fresh clone: sets up, builds the
# benchmark and carrental-db, makes the chain on PostgreSQL (timed), proves it could exist
# (--verify-office and `carrental-db check`), measures the first branch's own windows and
# prints the machine (cores, processor, memory, its load before and after), the server's
# version, the database's size and one table row per figure: the value (unit), its floor and
# its ratio to it, the longest time the window went unanswered (ms).
#
#   bash scripts/bench-chain.sh [--branches B] [--rows N] [--location URI]
#
# --branches B: branches (default 20). --rows N: contracts (default 10000000). --location URI:
# an empty PostgreSQL database to fill (or one filled by an earlier run of the same size);
# without it a throw-away server of scripts/test-postgres.sh is started (its cluster in
# $TMPDIR, about 20 GB at the default size while it is made) and a database made on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
branches=20
rows=10000000
location=""
while [ $# -gt 0 ]; do
  case $1 in
    --branches) branches=$2; shift 2 ;;
    --rows) rows=$2; shift 2 ;;
    --location) location=$2; shift 2 ;;
    *) echo "bench-chain.sh: unknown argument $1 (see the comment at the top of the script)" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" carrental-bench carrental-db
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Makes, proves and measures the chain at $1; the figures go to $2.
run() {
  local at=$1 figures=$2 bench="$build/bench/carrental-bench" started
  started=$(date +%s)
  "$bench" --rows "$rows" --branches "$branches" --data "$out" --location "$at" --make-only
  echo "made (or found) in $(($(date +%s) - started)) s" >&2
  "$bench" --rows "$rows" --branches "$branches" --data "$out" --location "$at" --make-only --verify-office
  "$build/carrental-db" check "$at"
  "$bench" --rows "$rows" --branches "$branches" --data "$out" --location "$at" >"$figures"
  psql -X -A -t "$at" -c "select 'size', pg_size_pretty(pg_database_size(current_database()))" -F "	" \
    | sed 's/^/# /' >>"$figures"
}

echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(hostname), $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
  "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(ps -e --no-headers | wc -l) processes"
if [ -n "$location" ]; then
  run "$location" "$out/chain.txt"
else
  export -f run
  export rows branches build out
  # shellcheck disable=SC2016
  bash "$root/scripts/test-postgres.sh" bash -c '
    set -euo pipefail
    psql -q -X -v ON_ERROR_STOP=1 "$CARRENTAL_TEST_PG" -c "CREATE DATABASE chain"
    run "${CARRENTAL_TEST_PG%/*}/chain" "$out/chain.txt"' >&2
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg), $(ps -e --no-headers | wc -l) processes"

python3 - "$out/chain.txt" <<'PY'
import sys

facts, rows = {}, []
for line in open(sys.argv[1], encoding="utf-8"):
    cells = line.rstrip("\n").split("\t")
    if line.startswith("#"):
        facts[cells[0].lstrip("# ").strip()] = cells[1] if len(cells) > 1 else ""
    elif len(cells) == 6:
        rows.append(cells)
print(f"cores: {facts.get('cores', '?')}; {facts.get('engine', '?')}; {facts.get('contracts', '?')} contracts; "
      f"branch {facts.get('branch', '?')}; database {facts.get('size', '?')}")
print()
print("| figure | PostgreSQL, the branch's own windows |")
print("|---|---|")
for name, value, unit, floor, ratio, longest in rows:
    text = value + ("" if unit == "ms" else " " + unit)
    if floor != "-":
        text += f" (floor {floor}, {ratio}×)"
    if longest != "-":
        text += f" [{longest}]"
    print(f"| `{name}` | {text} |")
PY
