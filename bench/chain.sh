#!/usr/bin/env bash
# The benchmark's chain of branches could exist: at a smoke size (three branches), on SQLite
# and (with CARRENTAL_TEST_PG, the test server's admin URI) on a fresh server database, no car
# is on two contracts at once, every car goes out and leaves where its last return or transfer
# left it, 车辆网点 says where each stands (carrental-bench --verify-office), and
# `carrental-db check` finds nothing broken. Then the branch's figures are measured once on
# SQLite: every figure of the clerk's is printed.
set -euo pipefail
bench=$1
tool=$2
folder=$3
rm -rf "$folder"
mkdir -p "$folder"
rows=6000
branches=3

"$bench" --rows "$rows" --branches "$branches" --data "$folder" --make-only --verify-office
"$tool" check "$folder"/rental-chain3-6k.db

if [ -n "${CARRENTAL_TEST_PG:-}" ]; then
  name="bench_chain_$$"
  psql -q -X -v ON_ERROR_STOP=1 "$CARRENTAL_TEST_PG" -c "CREATE DATABASE $name"
  trap 'psql -q -X "$CARRENTAL_TEST_PG" -c "DROP DATABASE IF EXISTS $name" >/dev/null 2>&1 || true' EXIT
  location="${CARRENTAL_TEST_PG%/*}/$name"
  "$bench" --rows "$rows" --branches "$branches" --data "$folder" --location "$location" --make-only --verify-office
  "$tool" check "$location"
  psql -q -X "$CARRENTAL_TEST_PG" -c "DROP DATABASE IF EXISTS $name" >/dev/null
fi
echo "chain: every chain could exist"

out=$("$bench" --rows "$rows" --branches "$branches" --data "$folder" --check-timeout 120)
echo "$out"
for figure in signin_ready due_list open_list_frm汽车Manage open_list_frm租车Manage open_list_frm还车Manage \
  open_list_frm到期提醒Manage open_find back_find store_rentout store_settlement save_vehicle save_customer check; do
  if ! awk -F '\t' -v n="$figure" '$1 == n && NF == 6 { found = 1 } END { exit !found }' <<<"$out"; then
    echo "chain: no line for $figure" >&2
    exit 1
  fi
done
grep -q '^# branch' <<<"$out" || { echo "chain: the figures do not name their branch" >&2; exit 1; }
echo "chain: a branch's figures are all there"
