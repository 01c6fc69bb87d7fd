#!/usr/bin/env bash
# Runs carrental-bench at 500 contracts of the real office's shape and checks that it prints
# every figure as name, value, unit, floor, ratio, longest unanswered time. With
# CARRENTAL_TEST_PG (the test server's admin URI) it runs again on a fresh server database,
# dropped at the end.
set -euo pipefail
bench=$1
folder=$2
rows=500
# A database of its own each run: one left by an older build may be of an older schema.
rm -rf "$folder"
mkdir -p "$folder"

lists="frm汽车Manage frm管理员Manage frm会员类型Manage frm客户信息Manage frm租车Manage frm还车Manage
  frm到期提醒Manage frm销售商信息Manage frm保险公司信息Manage frm车库信息Manage frm操作日志Manage"
clerk="signin_ready due_list open_find back_find close_find_reading open_rental_editor open_settlement
  store_rentout store_settlement save_vehicle save_customer rename_customer_10000 check backup make_database"
# Figures of the query window without an unanswered time of their own.
find_extra="first_rows_find memory_find"
list_figures=$(for l in $lists; do printf 'open_list_%s ' "$l"; done)
# The figures that have a floor measured in the same run (check has one on SQLite only).
with_floor="due_list open_find back_find memory_find backup make_database $list_figures open_list filter_text filter_number
  filter_date sort_text sort_number print_xlsx print_memory_growth peak_memory"

check() {
  local output=$1 engine=$2
  local name
  for name in $clerk $find_extra $list_figures open_list column_widths filter_text filter_number filter_date sort_text \
    sort_number print_xlsx print_memory_growth print_stall peak_memory; do
    if ! awk -F '\t' -v n="$name" '$1 == n && NF == 6 { found = 1 } END { exit !found }' <<<"$output"; then
      echo "smoke: no line for $name in:" >&2
      echo "$output" >&2
      exit 1
    fi
  done
  local floors=$with_floor
  [ "$engine" = sqlite ] && floors="$floors check"
  for name in $floors; do
    if awk -F '\t' -v n="$name" '$1 == n && ($4 == "-" || $5 == "-")' <<<"$output" | grep -q .; then
      echo "smoke: $name has no floor:" >&2
      echo "$output" >&2
      exit 1
    fi
  done
  # Every figure of the clerk's but the tools' has its longest unanswered time.
  for name in $clerk $list_figures; do
    case $name in check | make_database) continue ;; esac
    if awk -F '\t' -v n="$name" '$1 == n && $6 == "-"' <<<"$output" | grep -q .; then
      echo "smoke: $name has no longest unanswered time:" >&2
      echo "$output" >&2
      exit 1
    fi
  done
}

out=$("$bench" --rows "$rows" --data "$folder")
check "$out" sqlite
echo "$out"
# The stress shape is made and measured too.
out=$("$bench" --rows "$rows" --shape stress --data "$folder" --clerk-only)
echo "$out"

if [ -n "${CARRENTAL_TEST_PG:-}" ]; then
  name="bench_smoke_$$"
  psql -q -X -v ON_ERROR_STOP=1 "$CARRENTAL_TEST_PG" -c "CREATE DATABASE $name"
  trap 'psql -q -X "$CARRENTAL_TEST_PG" -c "DROP DATABASE IF EXISTS $name" >/dev/null 2>&1 || true' EXIT
  location="${CARRENTAL_TEST_PG%/*}/$name"
  out=$("$bench" --rows "$rows" --data "$folder" --location "$location")
  check "$out" postgres
  echo "$out"
fi
