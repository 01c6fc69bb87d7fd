#!/usr/bin/env bash
# Remakes the README's figures from a fresh clone: sets up, builds the benchmarks and
# carrental-db, and runs on SQLite and on PostgreSQL the clerk's figures on the real office
# (carrental-bench), the booking sheet's (carrental-bench-sheet, on SQLite also without the
# planner's statistics), the reports' (carrental-report-bench at 100,000 contracts and at N) and
# the clerk's figures on the stress shape (SQLite). Each database measured is checked with
# `carrental-db check` and its exit printed. It prints the machine (cores, processor, memory, its
# load before and after each part), the engines' versions and one table per part, each figure
# with its floor, its ratio to it and the longest time the window went unanswered (ms).
#
#   bash scripts/bench.sh [--rows N] [--location URI] [--data DIR] [--clerk-only]
#
# --rows N: contracts (default 1000000). --location URI: an empty PostgreSQL database to fill
# (or one filled by an earlier run of the same size); the other parts' databases are made beside
# it on the same server (URI's name with _sheet, _reports_100k, ... appended), kept for later
# runs. Without it a throw-away server of scripts/test-postgres.sh is started and the databases
# made on it. --data DIR: where the SQLite databases are kept between runs (default bench-data/
# of the source tree); the booking sheet's is made afresh each run. --clerk-only: the clerk's
# figures on the real office only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
rows=1000000
location=""
data="$root/bench-data"
clerk_only=0
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --rows) rows=$2; shift 2 ;;
    --location) location=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --clerk-only) extra+=(--clerk-only); clerk_only=1; shift ;;
    *) echo "bench.sh: unknown argument $1 (see the comment at the top of the script)" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" carrental-bench carrental-bench-sheet carrental-report-bench carrental-db
bench="$build/bench/carrental-bench"
sheet="$build/bench/carrental-bench-sheet"
# The sheet is painted off screen, as the clerk's windows are.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
reports="$build/bench/carrental-report-bench"
db_tool="$build/carrental-db"
out=$(mktemp -d)
unset build # scripts/test-postgres.sh, sourced below, reads it as the test command's build folder
cleanup() { rm -rf "$out"; }
trap 'cleanup' EXIT

machine() {
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')"
  echo "machine: $(hostname), $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)"
}
load() { echo "load average $1: $(cut -d' ' -f1-3 /proc/loadavg), $(ps -e --no-headers | wc -l) processes"; }
# carrental-db check on a database measured; its exit goes into the summary.
checked() {
  local status=0
  "$db_tool" check "$2" >"$out/check.txt" 2>&1 || status=$?
  echo "$1: carrental-db check exit $status" >>"$out/checks.txt"
  if [ "$status" -ne 0 ]; then head -n 5 "$out/check.txt" | sed 's/^/  /' >>"$out/checks.txt"; fi
}
: >"$out/checks.txt"
size_name() { if [ $(($1 % 1000)) -eq 0 ]; then echo "$(($1 / 1000))k"; else echo "$1"; fi; }
report_sizes=("$rows")
if [ "$rows" -ne 100000 ]; then report_sizes=(100000 "$rows"); fi

machine
load before
mkdir -p "$data"
: >"$out/sqlite-sheet.txt"; : >"$out/sqlite-sheet-bare.txt"; : >"$out/postgres-sheet.txt"; : >"$out/sqlite-stress.txt"
"$bench" --rows "$rows" --data "$data" "${extra[@]}" >"$out/sqlite.txt"
checked "SQLite, real office" "$data/rental-$(size_name "$rows").db"
load "after the SQLite clerk's figures"
if [ "$clerk_only" -eq 0 ]; then
  "$sheet" --vehicles 1000 --contracts "$rows" --data "$data" --fresh >"$out/sqlite-sheet.txt"
  sheet_db="$data/sheet-1000v-$rows.db"
  checked "SQLite, booking sheet" "$sheet_db"
  # The same file without the planner's statistics, as a database never analysed.
  mkdir -p "$data/no-statistics"
  python3 - "$sheet_db" "$data/no-statistics/sheet-1000v-$rows.db" <<'PY'
import sqlite3, sys
source, copy = sqlite3.connect(sys.argv[1]), sqlite3.connect(sys.argv[2])
source.backup(copy)
copy.execute("DROP TABLE IF EXISTS sqlite_stat1")
copy.execute("DROP TABLE IF EXISTS sqlite_stat4")
copy.commit()
PY
  "$sheet" --vehicles 1000 --contracts "$rows" --data "$data/no-statistics" >"$out/sqlite-sheet-bare.txt"
  rm -f "$data/no-statistics/sheet-1000v-$rows.db"*
  for n in "${report_sizes[@]}"; do
    "$reports" --rows "$n" --data "$data" >"$out/sqlite-reports-$n.txt"
    checked "SQLite, reports at $n" "$data/reports-$(size_name "$n").db"
  done
  "$bench" --rows "$rows" --data "$data" --shape stress --clerk-only >"$out/sqlite-stress.txt"
  checked "SQLite, stress shape" "$data/rental-stress-$(size_name "$rows").db"
  load "after SQLite"
fi

# The PostgreSQL parts, on the server named or on a throw-away one.
if [ -n "$location" ]; then
  pg_admin=$location
  pg_base=${location%/*}
  pg_name=${location##*/}
  pg_name=${pg_name%%\?*}
else
  # shellcheck source=test-postgres.sh
  source "$root/scripts/test-postgres.sh" >/dev/null
  pg_admin=$CARRENTAL_TEST_PG
  pg_base=${CARRENTAL_TEST_PG%/*}
  pg_name=bench
fi
# An empty database beside the one named (kept when it is there: the benchmarks reuse one they
# filled before).
pg_db() {
  if [ "$1" = "$pg_name" ] && [ -n "$location" ]; then
    echo "$location"
    return
  fi
  if ! psql -q -X -tA "$pg_admin" -c "SELECT 1 FROM pg_database WHERE datname = '$1'" | grep -q 1; then
    psql -q -X -v ON_ERROR_STOP=1 "$pg_admin" -c "CREATE DATABASE \"$1\"" >/dev/null
  fi
  echo "$pg_base/$1"
}
pg=$(pg_db "$pg_name")
"$bench" --rows "$rows" --data "$data" --location "$pg" "${extra[@]}" >"$out/postgres.txt"
checked "PostgreSQL, real office" "$pg"
load "after the PostgreSQL clerk's figures"
if [ "$clerk_only" -eq 0 ]; then
  pg=$(pg_db "${pg_name}_sheet")
  "$sheet" --vehicles 1000 --contracts "$rows" --location "$pg" >"$out/postgres-sheet.txt"
  checked "PostgreSQL, booking sheet" "$pg"
  for n in "${report_sizes[@]}"; do
    pg=$(pg_db "${pg_name}_reports_$(size_name "$n")")
    "$reports" --rows "$n" --data "$data" --location "$pg" >"$out/postgres-reports-$n.txt"
    checked "PostgreSQL, reports at $n" "$pg"
  done
fi
load "after PostgreSQL"
echo
python3 - "$out" "$rows" "${report_sizes[@]}" <<'PY'
import os, sys

out, rows, report_sizes = sys.argv[1], sys.argv[2], sys.argv[3:]

def read(name):
    facts, figures, order = {}, {}, []
    path = os.path.join(out, name)
    if not os.path.exists(path):
        return facts, figures, order
    for line in open(path, encoding="utf-8"):
        cells = line.rstrip("\n").split("\t")
        if line.startswith("#"):
            facts[cells[0].lstrip("# ").strip()] = cells[1] if len(cells) > 1 else ""
        elif len(cells) in (5, 6):
            figures[cells[0]] = cells[1:] + ["-"] * (6 - len(cells))
            order.append(cells[0])
    return facts, figures, order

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

def table(title, columns):
    runs = [read(name) for _, name in columns]
    names = []
    for _, figures, order in runs:
        names += [n for n in order if n not in names]
    if not names:
        return
    print(title)
    print()
    print("| figure | " + " | ".join(heading for heading, _ in columns) + " |")
    print("|---" * (len(columns) + 1) + "|")
    for name in names:
        print(f"| `{name}` | " + " | ".join(cell(run[1].get(name)) for run in runs) + " |")
    print()

sqlite, postgres = read("sqlite.txt"), read("postgres.txt")
print(f"cores: {sqlite[0].get('cores', '?')}; {sqlite[0].get('engine', '?')}; {postgres[0].get('engine', '?')}; "
      f"{sqlite[0].get('contracts', '?')} contracts")
print()
table("The clerk's figures, the real office:", [("SQLite", "sqlite.txt"), ("PostgreSQL", "postgres.txt")])
table(f"The booking sheet, 1000 vehicles and {rows} contracts:",
      [("SQLite", "sqlite-sheet.txt"), ("SQLite, no statistics", "sqlite-sheet-bare.txt"),
       ("PostgreSQL", "postgres-sheet.txt")])
columns = []
for n in report_sizes:
    columns += [(f"SQLite {n}", f"sqlite-reports-{n}.txt"), (f"PostgreSQL {n}", f"postgres-reports-{n}.txt")]
table("The reports:", columns)
table(f"The clerk's figures, the stress shape ({rows} contracts, each open on a car of its own):",
      [("SQLite", "sqlite-stress.txt")])
print("The databases measured:")
print()
sys.stdout.write(open(os.path.join(out, "checks.txt"), encoding="utf-8").read())
PY
