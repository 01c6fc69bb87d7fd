#!/usr/bin/env bash
# Runs carrental-bench at 500 contracts and checks that it prints every figure as name, value,
# unit, floor, ratio. With CARRENTAL_TEST_PG (the test server's admin URI) it runs again on a
# fresh server database, dropped at the end.
set -euo pipefail
bench=$1
folder=$2
rows=500
# A database of its own each run: one left by an older build may be of an older schema.
rm -rf "$folder"
mkdir -p "$folder"

check() {
  local output=$1
  local name
  for name in open_list column_widths filter_text filter_number filter_date sort_text sort_number print_xlsx \
    print_memory_growth print_stall peak_memory; do
    if ! awk -F '\t' -v n="$name" '$1 == n && NF == 5 { found = 1 } END { exit !found }' <<<"$output"; then
      echo "smoke: no line for $name in:" >&2
      echo "$output" >&2
      exit 1
    fi
  done
  # Every figure but column_widths and print_stall (a time between paints) has its floor and ratio.
  if awk -F '\t' '$1 != "column_widths" && $1 != "print_stall" && ($4 == "-" || $5 == "-")' <<<"$output" |
    grep -q .; then
    echo "smoke: a figure without its floor:" >&2
    echo "$output" >&2
    exit 1
  fi
}

out=$("$bench" --rows "$rows" --data "$folder")
check "$out"
echo "$out"

if [ -n "${CARRENTAL_TEST_PG:-}" ]; then
  name="bench_smoke_$$"
  psql -q -X -v ON_ERROR_STOP=1 "$CARRENTAL_TEST_PG" -c "CREATE DATABASE $name"
  trap 'psql -q -X "$CARRENTAL_TEST_PG" -c "DROP DATABASE IF EXISTS $name" >/dev/null 2>&1 || true' EXIT
  location="${CARRENTAL_TEST_PG%/*}/$name"
  out=$("$bench" --rows "$rows" --data "$folder" --location "$location")
  check "$out"
  echo "$out"
fi
