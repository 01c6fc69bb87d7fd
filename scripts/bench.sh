#!/usr/bin/env bash
# Remakes the README's figures of what the clerk waits for, from a fresh clone: sets up, builds
# the benchmark and carrental-db, runs the benchmark on SQLite and on PostgreSQL and prints the
# machine (cores, processor, memory, its load before and after), the engines' versions and one
# table row per figure: the value (unit), its floor and its ratio to it, the longest time the
# window went unanswered (ms).
#
#   bash scripts/bench.sh [--rows N] [--location URI] [--data DIR] [--clerk-only]
#
# --rows N: contracts (default 1000000). --location URI: an empty PostgreSQL database to fill
# (or one filled by an earlier run of the same size); without it a throw-away server of
# scripts/test-postgres.sh is started and a database made on it. --data DIR: where the SQLite
# databases are kept between runs (default bench-data/ of the source tree). --clerk-only: the
# clerk's figures only, not the rental list's after them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
rows=1000000
location=""
data="$root/bench-data"
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --rows) rows=$2; shift 2 ;;
    --location) location=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --clerk-only) extra+=(--clerk-only); shift ;;
    *) echo "bench.sh: unknown argument $1 (see the comment at the top of the script)" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" carrental-bench carrental-db
bench="$build/bench/carrental-bench"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

machine() {
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine: $(hostname), $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)"
}
load() { echo "load average $1: $(cut -d' ' -f1-3 /proc/loadavg), $(ps -e --no-headers | wc -l) processes"; }

machine
load before
mkdir -p "$data"
"$bench" --rows "$rows" --data "$data" "${extra[@]}" >"$out/sqlite.txt"
load "after SQLite"
if [ -n "$location" ]; then
  "$bench" --rows "$rows" --data "$data" --location "$location" "${extra[@]}" >"$out/postgres.txt"
else
  # shellcheck disable=SC2016
  bash "$root/scripts/test-postgres.sh" bash -c '
    set -euo pipefail
    psql -q -X -v ON_ERROR_STOP=1 "$CARRENTAL_TEST_PG" -c "CREATE DATABASE bench"
    "$0" --rows "$1" --data "$2" --location "${CARRENTAL_TEST_PG%/*}/bench" "${@:4}" >"$3"' \
    "$bench" "$rows" "$data" "$out/postgres.txt" "${extra[@]}" >/dev/null
fi
load "after PostgreSQL"

python3 - "$out/sqlite.txt" "$out/postgres.txt" <<'PY'
import sys

def read(path):
    facts, figures, order = {}, {}, []
    for line in open(path, encoding="utf-8"):
        cells = line.rstrip("\n").split("\t")
        if line.startswith("#"):
            facts[cells[0].lstrip("# ").strip()] = cells[1] if len(cells) > 1 else ""
        elif len(cells) == 6:
            figures[cells[0]] = cells[1:]
            order.append(cells[0])
    return facts, figures, order

sqlite, postgres = read(sys.argv[1]), read(sys.argv[2])
print(f"cores: {sqlite[0].get('cores', '?')}; {sqlite[0].get('engine', '?')}; {postgres[0].get('engine', '?')}; "
      f"{sqlite[0].get('contracts', '?')} contracts")
print()
print("| figure | SQLite | PostgreSQL |")
print("|---|---|---|")

def cell(f):
    if f is None:
        return "–"
    value, unit, floor, ratio, longest = f
    text = value + ("" if unit == "ms" else " " + unit)
    if floor != "-":
        text += f" (floor {floor}, {ratio}×)"
    if longest != "-":
        text += f" [{longest}]"
    return text

names = sqlite[2] + [n for n in postgres[2] if n not in sqlite[1]]
for name in names:
    print(f"| `{name}` | {cell(sqlite[1].get(name))} | {cell(postgres[1].get(name))} |")
PY
