#!/usr/bin/env bash
# A 店员's part of the day on an office's PostgreSQL server set up by `carrental-db roles`: the
# workstation stores only the gate; 小李 signs in as himself (a wrong password refused by the
# server first), his menus show what a 店员 may do, he adds a customer, rents a car out and takes
# it back; every stored value is read back from the server, and every row of the log names him
# and this workstation. Driven by keystrokes on its own X server, as run_e2e.sh is.
#
#   run_e2e_server.sh CARRENTAL CARRENTAL_DB E2E_CLIPBOARD OUT_DIR
#
# Needs the test server (CARRENTAL_TEST_PG, PGPASSWORD: see scripts/test-postgres.sh).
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

[ -n "${CARRENTAL_TEST_PG:-}" ] || {
    echo "e2e: no PostgreSQL test server (CARRENTAL_TEST_PG); skipping" >&2
    exit 77
}
for tool in Xvfb xdotool xkbcomp setxkbmap import convert psql pdftotext; do
    command -v "$tool" >/dev/null || {
        echo "e2e: $tool is not installed (scripts/setup.sh installs it); skipping" >&2
        exit 77
    }
done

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
# shellcheck source=scenario_records.sh
source "$E2E_DIR/scenario_records.sh"
# shellcheck source=scenario_reports.sh
source "$E2E_DIR/scenario_reports.sh"

trap 'cleanup; drop_office' EXIT
trap 'fail "a command failed (line $LINENO)"' ERR
set -E

CLERK='小李'
CLERK_PASSWORD='Clerk-pw-7'
SERVER=${CARRENTAL_TEST_PG%/*}
DB_NAME="e2e_clerk_$$"
OWNER="cr_e2e_o$$"
GATE="cr_e2e_g$$"
SUPER_URI="$SERVER/$DB_NAME"
GATE_URI=$(printf '%s' "$SUPER_URI" | sed "s|://[^@]*@|://$GATE@|")

# The checks read the server as its superuser.
sql() { psql "$SUPER_URI" -XAtq -v ON_ERROR_STOP=1 -c "$1"; }

drop_office() {
    psql "$CARRENTAL_TEST_PG" -XAtq -c "DROP DATABASE IF EXISTS \"$DB_NAME\" WITH (FORCE)" >/dev/null 2>&1
    local role
    for role in $(psql "$CARRENTAL_TEST_PG" -XAtq -c \
        "select quote_ident(rolname) from pg_roles where rolname like '${OWNER}\\_%' order by rolcanlogin desc" \
        2>/dev/null) "$GATE" "$OWNER"; do
        psql "$CARRENTAL_TEST_PG" -XAtq -c "DROP ROLE IF EXISTS $role" >/dev/null 2>&1
    done
}

step 'the office on the server'
psql "$CARRENTAL_TEST_PG" -XAtq -c "CREATE DATABASE \"$DB_NAME\"" >>"$OUT/e2e.log" 2>&1 || fail "no database"
"$CARRENTAL_DB" create "$SUPER_URI" >>"$OUT/e2e.log" 2>&1 || fail "carrental-db create failed"
# What a 店长 keeps and a 店员 uses: the member type, the car with its papers.
sql "insert into \"会员类型信息\" (\"会员类型名称\", \"打折率\") values ('$MEM_NAME', $MEM_RATE);
insert into \"车辆信息\" (\"车牌号码\", \"车辆类型\", \"车辆名称\", \"车辆颜色\", \"汽车状态\", \"押金\", \"日租金\",
  \"周末租金\", \"周租金\", \"月租金\", \"超时费用\", \"车辆描述\") values ('$VEH_PLATE', '$VEH_TYPE', '$VEH_NAME',
  '$VEH_COLOUR', '正常', $VEH_DEPOSIT, $VEH_DAILY, $VEH_WEEKEND, $VEH_WEEKLY, $VEH_MONTHLY, $VEH_OVERTIME, '$VEH_NOTE');
insert into \"车辆证件\" (\"车辆ID\", \"保险到期\", \"年检到期\", \"当前里程\") select \"ID\",
  '$VEH_INSURANCE_EXPIRY 00:00:00', '$VEH_INSPECTION_EXPIRY 00:00:00', $VEH_MILEAGE from \"车辆信息\";
insert into \"管理员信息\" (\"名称\") values ('$CLERK')" >>"$OUT/e2e.log" 2>&1 || fail "the office's data"
"$CARRENTAL_DB" roles "$SUPER_URI" "$OWNER" "$GATE" >>"$OUT/e2e.log" 2>&1 || fail "carrental-db roles failed"
printf '%s\n' "$CLERK_PASSWORD" | "$CARRENTAL_DB" password "$SUPER_URI" "$CLERK" >>"$OUT/e2e.log" 2>&1 ||
    fail "carrental-db password failed"
check_eq 'the new operator is a 店员' "$(sql "select p.\"角色\" from \"操作员权限\" p join \"管理员信息\" a on
  a.\"ID\" = p.\"管理员ID\" where a.\"名称\" = '$CLERK'")" '店员'
check_eq 'no password hash kept' "$(sql "select count(*) from \"管理员信息\" where \"密码\" is not null")" 0
# The gate's password, in the workstation account's password file, as an office keeps it.
psql "$SUPER_URI" -XAtq -c "ALTER ROLE \"$GATE\" PASSWORD '$PGPASSWORD'" >/dev/null || fail "the gate's password"
GATE_HOST=$(printf '%s' "$SUPER_URI" | sed 's|.*@\([^:/]*\):\([0-9]*\)/.*|\1:\2|')
printf '%s:%s:%s:%s:%s\n' "${GATE_HOST%:*}" "${GATE_HOST#*:}" "$DB_NAME" "$GATE" "$PGPASSWORD" >"$OUT/home/.pgpass"
chmod 600 "$OUT/home/.pgpass"
cp "$CARRENTAL" "$OUT/app/carrental"
# The workstation stores the gate and the operator's name; the password box starts empty.
cat >"$OUT/app/UserDefault.ini" <<EOF
[UserDefault]
DataBaseFilePath=$GATE_URI
LoginUser=$CLERK
LoginPassword=
EOF
cat >"$OUT/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$OUT/opened.txt"
EOF
chmod +x "$OUT/bin/xdg-open"

step 'X server'
start_xserver
load_keymap "$(cat "$E2E_DIR/data.sh")$CLERK"

sign_in_as_clerk() {
    step "sign in as $CLERK through the gate"
    local login
    login=$(wait_window '^用户登陆')
    focus "$login"
    type_text 'wrong-password'
    keys Return
    expect_message "$(printf '您输入的用户或密码不正确,请重新输入!\n还有9机会!')"
    focus "$login"
    local try left=8
    for try in 1 2 3; do
        type_text "$CLERK_PASSWORD"
        keys Return
        wait_until 'the main window or a message' "$E2E_TIMEOUT" main_window_or_message
        [ -n "$(find_window '^Code')" ] && break
        [ -z "$(message_box)" ] && break
        expect_message "$(printf '您输入的用户或密码不正确,请重新输入!\n还有%s机会!' "$left")"
        left=$((left - 1))
        focus "$login"
    done
    MAIN_WINDOW=$(wait_window '^Code')
    wait_window_gone "$login" '^用户登陆'
    focus "$MAIN_WINDOW"
    wait_title "$MAIN_WINDOW" "Code-${CAPTION_TAG}"
    # The server logged each refusal and the sign-in, and the sign-in cleared the counts.
    check_eq 'refusals and the sign-in in the log' \
        "$(sql "select count(*) filter (where \"操作\" = '登录失败'), (array_agg(\"操作\" order by \"ID\" desc))[1]
                from \"操作日志\" where \"表名\" = '管理员信息'")" "$((9 - left))|登录成功"
    check_eq 'counts cleared' "$(sql "select count(*) from \"登录失败\"")" 0
}

# A 店员's 系统设置 holds no operator's or office's item: its first item is the action log.
clerks_menus() {
    step "$CLERK's menus"
    menu_item 0 0
    # The action log's list, newest first: the sign-in, by him, at this workstation (the
    # operators' editor would have opened as a window of its own).
    grid_select_row "$ACTION_LOG_ROW1_Y"
    [ -z "$(find_window '^管理员信息')" ] || fail "a 店员 was offered the operators"
    check_eq 'newest row of the log: 管理员' "$(grid_cell 2)" "$CLERK"
    check_eq 'newest row of the log: 工作站' "$(grid_cell 3)" "$(hostname)"
    check_eq 'newest row of the log: 操作' "$(grid_cell 6)" '登录成功'
    screenshot clerk-action-log "$MAIN_WINDOW"
    keys Escape
}

# Each row of the day names the clerk and this workstation, whatever the program sent.
log_names_the_clerk() {
    step 'the log names the clerk and the workstation'
    local rows
    rows=$(sql "select count(*) from \"操作日志\" where \"操作\" not like '登录%'")
    [ "$rows" -ge 3 ] || fail "only $rows rows of the day in the log"
    check_eq "rows that name $CLERK at $(hostname)" \
        "$(sql "select count(*) from \"操作日志\" where \"管理员\" = '$CLERK' and \"工作站\" = '$(hostname)'")" \
        "$(sql "select count(*) from \"操作日志\"")"
}

# 辅助信息 (the second top menu) is no 店员's: the menus after it move one to the left.
HIDDEN_TOP_MENU=1

start_program "$OUT/app/carrental"
sign_in_as_clerk
clerks_menus
add_customer
rent_vehicle
return_vehicle
log_names_the_clerk
check_eq 'a 店员 holds no right to delete contracts' \
    "$(sql "select has_table_privilege('${OWNER}_店员', '\"汽车租赁信息\"', 'DELETE')")" f

step 'sign out'
quit_program
log "PASSED in ${SECONDS}s"
