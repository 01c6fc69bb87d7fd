# The day at a glance, the backups, the action log and the owner's reports. Sourced by
# run_e2e.sh after scenario.sh.

# --- the day at a glance and the backups -----------------------------------------------------

# The demo office has contracts due back today or late: right after sign-in the due list
# (到期提醒) is in front, the latest-due first, and the day's copy of the database is in the
# backup folder beside it.
due_list_after_sign_in() {
    step 'the due list after sign-in, and the day'"'"'s backup'
    local latest
    latest=$(sql "select \"合同编号\" from \"汽车租赁信息\" where \"合同状态\"='出租' and \"还车时间\" < date('now','localtime','+1 day') order by \"还车时间\" desc, \"ID\" desc limit 1")
    [ -n "$latest" ] || fail "the demo office has no contract due"
    # Waiting clicks the first row; a second click now would be a double-click.
    wait_until 'the due list' "$E2E_TIMEOUT" due_list_in_front
    check_eq 'due list, first row: 合同编号' "$(grid_cell 1)" "$latest"
    screenshot due-list "$MAIN_WINDOW"
    keys Escape
    grid_is_empty "$LIST_ROW1_Y" || fail "the due list is still open after Esc"
    local copies=("$OUT"/app/backup/Data-"$(date +%Y%m%d)"-*.db)
    [ ${#copies[@]} -eq 1 ] && [ -f "${copies[0]}" ] || fail "expected one copy of today in $OUT/app/backup"
    check_eq "the day's copy $(basename "${copies[0]}"), checked" \
        "$(sqlite3 -readonly "${copies[0]}" 'pragma integrity_check')" ok
}

due_list_in_front() { ! grid_is_empty "$LIST_ROW1_Y"; }

# The new contract, with its planned return put three hours and a bit into the past, is in the
# due list (日常业务 > 到期提醒) with the customer's telephone, the vehicle and the hours late.
# The planned return is put back afterwards, for the settlement that follows.
contract_in_due_list() {
    step 'the contract in the due list (日常业务 > 到期提醒)'
    local past
    past=$(date -d '-3 hours -20 minutes' '+%F %T')
    sqlite3 "$DB" "update \"汽车租赁信息\" set \"还车时间\"='$past' where \"ID\"=$CONTRACT_ID" ||
        fail "could not move the planned return"
    log "planned return of contract $CONTRACT_NO set to $past"
    menu_item 4 3
    list_filter "$FILTER_COLUMN" "$CONTRACT_NO"
    grid_select_row "$LIST_ROW1_Y"
    local shown=() i
    for i in 1 2 3 4 5 7 8; do shown+=("$(grid_cell "$i")"); done
    check_eq 'due list row (合同编号|车牌号码|车辆名称|客户名称|电话|还车时间|超时小时)' \
        "$(IFS='|'; echo "${shown[*]}")" "$CONTRACT_NO|$VEH_PLATE|$VEH_NAME|$CUS_NAME|$CUS_PHONE|$past|3"
    keys Escape
    sleep 1 # the closed list is gone before the next step opens it again
    sqlite3 "$DB" "update \"汽车租赁信息\" set \"还车时间\"='$RENT_END' where \"ID\"=$CONTRACT_ID" ||
        fail "could not put the planned return back"
}

# "系统设置(&F) > 备份数据库" says where the new copy is; the copy is an intact database.
backup_now() {
    step 'back up now (系统设置(&F) > 备份数据库)'
    menu_item 0 3
    local box text copy
    box=$(wait_window "^${CAPTION_TAG}\$")
    focus "$box"
    read_message_box "$box"
    text=$MESSAGE_TEXT
    log "message: $text"
    copy=${text#数据库已备份到 }
    [ "$copy" != "$text" ] || fail "the backup says '$text'"
    # The first line names the copy; the next tells what the backup folder holds.
    copy=${copy%%$'\n'*}
    [[ "$text" == *"手动备份 1 份"* ]] || fail "the backup does not tell the folder's copies: '$text'"
    [ "$(dirname "$copy")" = "$OUT/app/backup" ] || fail "the copy $copy is not in $OUT/app/backup"
    check_eq "the copy $(basename "$copy"), checked" "$(sqlite3 -readonly "$copy" 'pragma integrity_check')" ok
    check_eq 'contracts in the copy' "$(sqlite3 -readonly "$copy" 'select count(*) from "汽车租赁信息"')" \
        "$(sql 'select count(*) from "汽车租赁信息"')"
    keys Return
    wait_window_gone "$box" "^${CAPTION_TAG}\$"
}

# The action log's grid has no caption bar: its first row sits higher than the other lists'.
ACTION_LOG_ROW1_Y=107

# "系统设置(&F) > 操作日志" lists who did what: the run's own sign-in, additions, the customer's
# correction, the rental and the settlement, each once, by admin on this workstation. The rows
# are read only: a double-click opens nothing.
read_action_log() {
    step 'who did what (系统设置(&F) > 操作日志)'
    local host me="admin"
    host=$(hostname)
    check_eq 'sign-ins accepted' "$(sql "select count(*) from \"操作日志\" where \"操作\"='登录成功' and \"管理员\"='$me'")" 1
    [ "$(sql "select count(*) from \"操作日志\" where \"操作\"='登录失败' and \"管理员\"='$me'")" -ge 1 ] ||
        fail "the refused sign-in left no row"
    local table_key_value table key value id
    for table_key_value in "保险公司信息|保险公司|$INS_NAME" "销售商信息|销售商|$DEA_NAME" "车库信息|车库名称|$GAR_NAME" \
        "会员类型信息|会员类型名称|$MEM_NAME" "客户信息|客户名称|$CUS_NAME" "车辆信息|车牌号码|$VEH_PLATE"; do
        IFS='|' read -r table key value <<<"$table_key_value"
        id=$(sql "select \"ID\" from \"$table\" where \"$key\"='$value'")
        check_eq "log of adding $value to $table (管理员|工作站)" \
            "$(sql "select \"管理员\",\"工作站\" from \"操作日志\" where \"表名\"='$table' and \"记录ID\"=$id and \"操作\"='添加'")" \
            "$me|$host"
    done
    check_eq "log of correcting the customer's identity card number" \
        "$(sql "select \"修改内容\" from \"操作日志\" where \"表名\"='客户信息' and \"操作\"='保存'")" \
        "身份证号: \"$CUS_IDCARD_AT_RENT\" -> \"$CUS_IDCARD\""
    check_eq 'log of the contract (操作, oldest first)' \
        "$(sql "select group_concat(\"操作\", '|') from (select \"操作\" from \"操作日志\" where \"表名\"='汽车租赁信息' and \"记录ID\"=$CONTRACT_ID order by \"ID\")")" \
        '租车|还车'
    menu_item 0 4
    list_filter '操作' '还车'
    grid_select_row "$ACTION_LOG_ROW1_Y"
    local shown=() i changes
    for i in 2 3 4 5 6; do shown+=("$(grid_cell "$i")"); done
    check_eq 'action log, the settlement (管理员|工作站|表名|记录ID|操作)' "$(IFS='|'; echo "${shown[*]}")" \
        "$me|$host|汽车租赁信息|$CONTRACT_ID|还车"
    changes=$(grid_cell 7)
    case "$changes" in
    *'合同状态: "出租" -> "归还"'*"归还日期: \"\" -> \"$RETURN_AT\""*) log "ok: the settlement's changes: $changes" ;;
    *) fail "the settlement's row says '$changes'" ;;
    esac
    # 返回(&S): every row again, the newest first.
    keys alt+s Home
    screenshot action-log "$MAIN_WINDOW"
    # 较早(&E) reads the page before off the window's thread: a log this short has none, which
    # the window says once the read is over, the rows on show staying.
    keys alt+e
    expect_message '没有更早的记录'
    grid_select_row "$ACTION_LOG_ROW1_Y"
    check_eq 'action log after 较早, the newest row (操作)' "$(grid_cell 6)" \
        "$(sql "select \"操作\" from \"操作日志\" order by \"ID\" desc limit 1")"
    double_click_at "$MAIN_WINDOW" "$GRID_COLUMN1_X" "$ACTION_LOG_ROW1_Y"
    sleep 1
    [ -z "$(find_window '^当前编辑记录')" ] || fail "a double-click in the action log opened an editor"
    no_message_box
    keys Escape
}

# --- the owner's reports (统计报表(&T)) -----------------------------------------------------------
# The day's cash of today holds the day's rent-out at what it received and its settlement's
# change or balance at the moment it was settled, whatever return date was typed; the window
# shows it, and 营业额 by day draws a label for every day of the month on this display.
report_of_the_day() {
    step "the day's cash and the month's revenue (统计报表(&T) > 日结, 营业额)"
    local today cash received fee moved
    today=$(date +%F)
    cash=$("$CARRENTAL_DB" report daily "$DB" --from "$today") || fail "carrental-db report daily failed"
    received=$(sql "select printf('%.2f', \"实收押金费用\") from \"汽车租赁信息\" where \"ID\"=$CONTRACT_ID")
    fee=$(sql "select printf('%.2f', \"实际租车费用\" - \"实收押金费用\") from \"汽车租赁信息\" where \"ID\"=$CONTRACT_ID")
    check_eq "today's cash: the rent-out" "$(printf '%s\n' "$cash" | awk -F'\t' -v n="$CONTRACT_NO" '$2 == n && $5 == "租车收款" { print $6 "|" $7 }')" \
        "$received|admin"
    moved=$(printf '%s\n' "$cash" | awk -F'\t' -v n="$CONTRACT_NO" '$2 == n && ($5 == "还车退款" || $5 == "还车补收") { print $6 "|" $7 }')
    check_eq "today's cash: the settlement, settled today though back on ${RETURN_AT%% *}" "$moved" "$fee|admin"
    # The cash to count is the sum of the day's movements.
    check_eq "today's cash to count" \
        "$(printf '%s\n' "$cash" | awk -F'\t' '/^合计\t/ { print $7 }')" \
        "$(printf '%s\n' "$cash" | awk -F'\t' 'NR > 1 && NF == 7 && $1 ~ /^[0-9]/ { s += $6 } END { printf "%.2f", s }')"
    menu_item 6 0
    sleep 1
    no_message_box
    snapshot report-daily-today "$MAIN_WINDOW"
    keys alt+c
    menu_item 6 1
    sleep 1
    no_message_box
    screenshot report-revenue-display "$MAIN_WINDOW"
    keys alt+c
    no_message_box
}
