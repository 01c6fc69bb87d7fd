#!/usr/bin/env bash
# The benchmark's office could exist: at the smoke size and at 100,000 contracts, on SQLite and
# (with CARRENTAL_TEST_PG, the test server's admin URI) on a fresh server database, no car is on
# two contracts at once, every return is later than its start (carrental-bench --verify-office)
# and `carrental-db check` finds nothing broken. A benchmark copied away from carrental-db says
# that the tool is missing.
set -euo pipefail
bench=$1
tool=$2
folder=$3
rm -rf "$folder"
mkdir -p "$folder"

for rows in 500 100000; do
  "$bench" --rows "$rows" --data "$folder" --make-only --verify-office
  for file in "$folder"/rental-*.db; do
    "$tool" check "$file"
  done
done

if [ -n "${CARRENTAL_TEST_PG:-}" ]; then
  for rows in 500 100000; do
    name="bench_office_$$_$rows"
    psql -q -X -v ON_ERROR_STOP=1 "$CARRENTAL_TEST_PG" -c "CREATE DATABASE $name"
    trap 'psql -q -X "$CARRENTAL_TEST_PG" -c "DROP DATABASE IF EXISTS $name" >/dev/null 2>&1 || true' EXIT
    location="${CARRENTAL_TEST_PG%/*}/$name"
    "$bench" --rows "$rows" --data "$folder" --location "$location" --make-only --verify-office
    "$tool" check "$location"
    psql -q -X "$CARRENTAL_TEST_PG" -c "DROP DATABASE IF EXISTS $name" >/dev/null
  done
fi
echo "office: every office could exist"

# Copied away from carrental-db, the benchmark says the tool is missing and fails at once.
mkdir -p "$folder/alone"
cp "$bench" "$folder/alone/carrental-bench"
set +e
said=$(env PATH=/nonexistent "$folder/alone/carrental-bench" --rows 500 --data "$folder" 2>&1 >/dev/null)
status=$?
set -e
if [ "$status" -ne 1 ] || ! grep -q 'carrental-db is missing' <<<"$said"; then
  echo "office: a benchmark without carrental-db ended with $status: $said" >&2
  exit 1
fi
echo "office: a benchmark without carrental-db says so"
