# Renting a vehicle out and taking it back, and the terms agreed at renting. Sourced by
# run_e2e.sh after scenario.sh.

# --- renting out and taking back ----------------------------------------------------------------

# A weekend: from the coming Friday 18:00 to the Monday 09:00 after it; the vehicle comes back
# that Monday at 12:00.
RENT_DAY=$(date -d 'next friday' +%F)
RENT_START="$RENT_DAY 18:00:00"
RENT_END="$(date -d "$RENT_DAY + 3 days" +%F) 09:00:00"
RETURN_AT="$(date -d "$RENT_DAY + 3 days" +%F) 12:00:00"

# Plain decimal text of an arithmetic expression, as the program writes amounts.
amount() { awk "BEGIN { printf \"%.15g\", $1 }"; }

# The figures the program must arrive at, worked out here from the rates and the discount by
# the office's rules: whole calendar days; Saturdays and Sundays from start to end at the
# weekend rate, except an end date that is a Saturday.
expected_figures() {
    local start_day=${RENT_START%% *} end_day=${RENT_END%% *} back_day=${RETURN_AT%% *}
    local d q r w weekend
    d=$((($(date -ud "$end_day" +%s) - $(date -ud "$start_day" +%s)) / 86400))
    q=$((d / 7))
    r=$((d - 7 * q))
    w=$(($(date -ud "$end_day" +%w) + 1)) # Sunday 1 .. Saturday 7
    if [ "$w" -le "$r" ]; then
        weekend=$((2 * q + 2))
    elif [ "$w" -eq $((r + 1)) ]; then
        weekend=$((2 * q + 1))
    else
        weekend=$((2 * q))
    fi
    [ "$d" -eq 0 ] && d=1
    [ "$back_day" = "$end_day" ] || fail "the return is meant for the planned day"
    EXP_DAYS=$d
    EXP_WEEKEND=$weekend
    EXP_UNDISCOUNTED=$(amount "$weekend * $VEH_WEEKEND + ($d - $weekend) * $VEH_DAILY")
    EXP_RENT=$(amount "$MEM_RATE * $EXP_UNDISCOUNTED")
    EXP_UPFRONT=$(amount "$EXP_RENT + $VEH_DEPOSIT")
    EXP_OVERTIME_FEE=$(amount "$VEH_OVERTIME * $RET_OVERTIME_HOURS")
    EXP_ACTUAL=$(amount "$EXP_RENT + $RET_FUEL + $RET_FINE + $EXP_OVERTIME_FEE")
    EXP_CHANGE=$(amount "$EXP_UPFRONT - $EXP_ACTUAL")
    log "expected: $d days, $weekend weekend days, rent $EXP_RENT of $EXP_UNDISCOUNTED, up front $EXP_UPFRONT," \
        "actual fee $EXP_ACTUAL, change $EXP_CHANGE"
}

# A date-and-time picker entered with Tab has its first section selected; the digits fill the
# sections one after the other (each moves on when full). Read back like any field; End leaves
# the cursor in the last section, so that the next Tab leaves the picker (inside it, Tab and
# Shift+Tab move between its six sections). A lost digit: back to the first section, again.
enter_datetime() {
    local value=$1 digits got try
    digits=$(printf '%s' "$value" | tr -dc '0-9')
    type_text "$digits"
    got=$(field_text)
    for try in 1 2; do
        [ "$got" = "$value" ] && break
        log "retyping: the picker held '$got' instead of '$value'"
        keys End shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
        type_text "$digits"
        got=$(field_text)
    done
    check_eq 'date and time' "$got" "$value"
    keys End
}

vehicle_status() { sql "select \"汽车状态\" from \"车辆信息\" where \"车牌号码\"='$VEH_PLATE'"; }

rent_vehicle() {
    step 'rent the vehicle for the weekend (日常业务 > 租车)'
    expected_figures
    CUSTOMER_TEXT=$(sql "select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like '$CUS_NAME $CUS_IDCARD #%'")
    [ -n "$CUSTOMER_TEXT" ] || fail "the new customer is not in viw客户信息"
    menu_item 4 0
    local editor
    editor=$(open_editor '^汽车租赁信息编辑')
    # The vehicle combo offers only vehicles in state 正常; the customer combo completes the
    # typed name to the customer's full text.
    enter "$VEH_PLATE"
    keys Tab
    enter "$CUS_NAME" "$CUSTOMER_TEXT"
    keys Tab
    enter "$RENT_MODE"
    keys Tab
    enter_datetime "$RENT_START"
    keys Tab
    enter_datetime "$RENT_END"
    keys Tab
    enter "$RENT_PAPERS"
    # 租车费用计 is computed; the deposit received is too small.
    keys Tab Tab
    enter "$RENT_RECEIVED"
    # 合计费用 comes next in the tab order (it has no access key): Space presses it.
    keys Tab space
    expect_message '租车实收押金费用 少于汽车租金+汽车担保押金 默认为 他们的合计费用'
    focus "$editor"
    keys shift+Tab
    check_eq 'deposit received, raised to rent + vehicle deposit' "$(field_text)" "$EXP_UPFRONT"
    keys shift+Tab
    check_eq 'rent (租车费用计)' "$(field_text)" "$EXP_RENT"
    keys Tab Tab
    screenshot rental-editor "$editor"
    check_eq 'vehicle status before the contract is added' "$(vehicle_status)" '正常'
    enter_handover_out "$editor"
    # 添加(&A) stores the contract, then offers its agreement under the stored number: 是.
    focus "$editor"
    keys alt+a
    wait_window '^'"${CAPTION_TAG}"'$' >/dev/null
    local stored_no
    stored_no=$(sql "select \"合同编号\" from \"汽车租赁信息\" where \"车牌ID\"='$VEH_PLATE'")
    expect_message "$(printf '租车合同已保存, 合同编号: %s\n是否打印租车合同?' "$stored_no")"
    expect_message '新增记录成功,是否继续新增?' n
    wait_window_gone "$editor" '^汽车租赁信息编辑'
    check_eq 'contracts for the vehicle' "$(sql "select count(*) from \"汽车租赁信息\" where \"车牌ID\"='$VEH_PLATE'")" 1
    CONTRACT_ID=$(sql "select \"ID\" from \"汽车租赁信息\" where \"车牌ID\"='$VEH_PLATE'")
    CONTRACT_NO=$(sql "select \"合同编号\" from \"汽车租赁信息\" where \"ID\"=$CONTRACT_ID")
    log "contract $CONTRACT_NO (ID $CONTRACT_ID)"
    check_eq 'vehicle status while rented out' "$(vehicle_status)" '使用中'
}

# The contract in 租车信息管理: filtered by its number, every column as stored; a double-click
# opens it in the contract editor, Esc closes that again.
find_contract() {
    step 'find the contract (日常业务 > 租车信息管理)'
    menu_item 4 1
    list_filter "$FILTER_COLUMN" "$CONTRACT_NO"
    grid_select_row "$LIST_ROW1_Y"
    local shown=() i
    for i in 0 1 2 3 4 5 6 7 8 9 10; do shown+=("$(grid_cell "$i")"); done
    check_eq 'rental list row' "$(IFS='|'; echo "${shown[*]}")" \
        "$CONTRACT_ID|$CONTRACT_NO|$VEH_PLATE|$CUSTOMER_TEXT|$RENT_MODE|$RENT_START|$RENT_END|$RENT_PAPERS|$EXP_RENT|$EXP_UPFRONT|出租"
    double_click_at "$MAIN_WINDOW" "$GRID_COLUMN1_X" "$LIST_ROW1_Y"
    local editor
    editor=$(wait_window '^当前编辑记录')
    check_eq 'contract editor caption' "$(xdotool getwindowname "$editor")" "当前编辑记录  ID=$CONTRACT_ID"
    focus "$editor"
    keys Escape
    wait_window_gone "$editor" '^当前编辑记录'
}

# One digit of the customer's 身份证号 corrected in 客户信息管理 while the contract is open: the
# contract follows the customer's new text, so it still settles at its rent.
correct_customer_idcard() {
    step "correct the customer's identity card number (会员管理 > 客户信息管理)"
    menu_item 3 1
    list_filter "$CUSTOMER_FILTER_COLUMN" "$CUS_NAME"
    grid_select_row "$LIST_ROW1_Y"
    check_eq 'customer list: 身份证号' "$(grid_cell 4)" "$CUS_IDCARD"
    local customer_id
    customer_id=$(grid_cell 0)
    double_click_at "$MAIN_WINDOW" "$GRID_COLUMN1_X" "$LIST_ROW1_Y"
    local editor
    editor=$(wait_window '^当前编辑记录')
    check_eq 'customer editor caption' "$(xdotool getwindowname "$editor")" "当前编辑记录  ID=$customer_id"
    focus "$editor"
    # The focus starts in 客户名称; 性别 and 年龄 come before 身份证号.
    keys Tab Tab Tab ctrl+a
    enter "$CUS_IDCARD_FIXED"
    keys alt+s
    wait_window_gone "$editor" '^当前编辑记录'
    no_message_box
    keys Escape
    # The agreement was printed before the correction and shows the number as it was then.
    CUS_IDCARD_AT_RENT=$CUS_IDCARD
    CUS_IDCARD=$CUS_IDCARD_FIXED
    CUSTOMER_TEXT="$CUS_NAME $CUS_IDCARD #$customer_id"
    check_eq 'the open contract names the corrected customer' \
        "$(sql "select \"客户ID\" from \"汽车租赁信息\" where \"ID\"=$CONTRACT_ID")" "$CUSTOMER_TEXT"
    check_eq 'the corrected customer in viw客户信息' \
        "$(sql "select \"会员类型\" from \"viw客户信息\" where \"客户信息\"='$CUSTOMER_TEXT'")" "$MEM_NAME"
}

return_vehicle() {
    step 'take the vehicle back (日常业务 > 还车管理)'
    menu_item 4 2
    # The column box of this list takes only a choice from its list. Moving the current cell
    # into a column chooses that column: Home to ID, Right to 合同编号.
    grid_select_row "$RETURN_LIST_ROW1_Y"
    keys Home Right
    click_at "$MAIN_WINDOW" "${RETURN_LIST_VALUE_BOX[@]}"
    enter "$CONTRACT_NO"
    keys Return
    grid_select_row "$RETURN_LIST_ROW1_Y"
    check_eq 'return list: 合同编号' "$(grid_cell 1)" "$CONTRACT_NO"
    check_eq 'return list: 合同状态 (its last column)' "$(grid_cell 9)" '出租'
    double_click_at "$MAIN_WINDOW" "$GRID_COLUMN1_X" "$RETURN_LIST_ROW1_Y"
    local settle
    settle=$(wait_window '^当前编辑记录')
    check_eq 'return settlement caption' "$(xdotool getwindowname "$settle")" "当前编辑记录  ID=$CONTRACT_ID"
    focus "$settle"
    # The focus starts in 归还日期; the charges follow in the tab order.
    enter_datetime "$RETURN_AT"
    keys Tab
    enter "$RET_FUEL"
    keys Tab
    enter "$RET_FINE"
    keys Tab Tab # 维修费用 stays 0
    # Back three hours after the planned 09:00, but the three days the rent charges run from the
    # 18:00 it went out: no overtime is suggested. The operator types two hours all the same.
    check_eq 'overtime suggested (超时时间)' "$(field_text)" 0
    enter "$RET_OVERTIME_HOURS"
    keys Tab Tab # 其它费用 stays 0
    enter "$RET_NOTE"
    enter_handover_in
    # On past 实际租车费用, the summary, 关闭(&C) and 确定还车(&S) to 合计费用; Space presses it.
    keys Tab Tab Tab Tab Tab space
    # Back past 确定还车(&S), 关闭(&C) and the summary to 实际租车费用, which the computation filled.
    keys shift+Tab shift+Tab shift+Tab shift+Tab
    check_eq 'actual fee (实际租车费用)' "$(field_text)" "$EXP_ACTUAL"
    keys Home
    no_message_box
    screenshot return-settlement "$settle"
    keys Tab
    local summary
    summary=$(printf '\n%s\n%s\n%s\n%s\n%s\n%s' \
        "$RENT_MODE 周末数 $EXP_WEEKEND 非周末数 $((EXP_DAYS - EXP_WEEKEND))" \
        " 会员类型 : $MEM_NAME" \
        "  打折率 $MEM_RATE  原金额 $EXP_UNDISCOUNTED 折扣后 $EXP_RENT" \
        " 超时费用每小时为 $VEH_OVERTIME 合计 :$EXP_OVERTIME_FEE" \
        "实际租车费用 $EXP_ACTUAL" \
        " 计算押金费用  应该: 找零 $EXP_CHANGE")
    check_eq 'settlement summary' "$(field_text)" "$summary"
    keys alt+s
    # The settlement is stored; its receipt is offered at once: 是.
    expect_message '还车结算已保存, 是否打印还车结算单?'
    wait_window_gone "$settle" '^当前编辑记录'
    no_message_box
    check_eq 'vehicle status after the return' "$(vehicle_status)" '正常'
    check_eq 'contract state after the return' \
        "$(sql "select \"合同状态\" from \"汽车租赁信息\" where \"ID\"=$CONTRACT_ID")" '归还'
    check_eq 'rent and actual fee stored by the return (租车费用|实际租车费用)' \
        "$(sql "select \"租车费用\",\"实际租车费用\" from \"汽车租赁信息\" where \"ID\"=$CONTRACT_ID")" \
        "$EXP_RENT|$EXP_ACTUAL"
    # The list refreshed when the settlement closed: the contract is no longer in it.
    list_filter_again "${RETURN_LIST_VALUE_BOX[@]}"
    grid_is_empty "$RETURN_LIST_ROW1_Y" || fail "the settled contract is still in the return list"
    log "ok: the return list no longer has the contract"
    keys Escape
    # Nor in the rental list, after its 返回(&S).
    menu_item 4 1
    keys alt+s
    list_filter_again "${LIST_VALUE_BOX[@]}"
    grid_is_empty "$LIST_ROW1_Y" || fail "the settled contract is still in the rental list"
    log "ok: the rental list no longer has the contract"
    keys Escape
}

# --- the agreed terms: the rented car's rates raised while it is out --------------------------

# Another workstation raises the rented car's rates and deposit after rent-out. The settlement
# that follows (return_vehicle, whose figures are worked out from the rates the customer signed
# for) must still charge the agreed ones.
raise_rates_while_out() {
    step 'the rented car'"'"'s rates raised while it is out'
    sqlite3 -batch "$DB" "update \"车辆信息\" set \"日租金\"=\"日租金\"*3, \"周末租金\"=\"周末租金\"*3, \"周租金\"=\"周租金\"*3, \"月租金\"=\"月租金\"*3, \"超时费用\"=\"超时费用\"*4, \"押金\"=\"押金\"+5000 where \"车牌号码\"='$VEH_PLATE'" ||
        fail "could not raise the rates"
    check_eq 'the raised rates (日租金|周末租金|超时费用)' \
        "$(sql "select \"日租金\",\"周末租金\",\"超时费用\" from \"车辆信息\" where \"车牌号码\"='$VEH_PLATE'")" \
        "$((VEH_DAILY * 3))|$((VEH_WEEKEND * 3))|$((VEH_OVERTIME * 4))"
}

# The settlement kept its figures with the contract's terms, at the agreed rates; the rates are
# then put back, for the checks of the master data.
check_agreed_figures() {
    step 'the settlement charged the agreed rates'
    check_eq 'terms kept with the contract (日租金|周末租金|超时费用|打折率|身份证号|经办人)' \
        "$(sql "select \"日租金\",\"周末租金\",\"超时费用\",\"打折率\",\"身份证号\",\"经办人\" from \"合同条款\" where \"合同ID\"=$CONTRACT_ID")" \
        "$VEH_DAILY|$VEH_WEEKEND|$VEH_OVERTIME|$MEM_RATE|$CUS_IDCARD_AT_RENT|admin"
    check_eq 'settlement figures kept (结算租期数|结算周末数|结算原金额|结算租金|结算超时费率|结算超时费用)' \
        "$(sql "select \"结算租期数\",\"结算周末数\",\"结算原金额\",\"结算租金\",\"结算超时费率\",\"结算超时费用\" from \"合同条款\" where \"合同ID\"=$CONTRACT_ID")" \
        "$EXP_DAYS|$EXP_WEEKEND|$EXP_UNDISCOUNTED|$EXP_RENT|$VEH_OVERTIME|$EXP_OVERTIME_FEE"
    sqlite3 -batch "$DB" "update \"车辆信息\" set \"日租金\"=$VEH_DAILY, \"周末租金\"=$VEH_WEEKEND, \"周租金\"=$VEH_WEEKLY, \"月租金\"=$VEH_MONTHLY, \"超时费用\"=$VEH_OVERTIME, \"押金\"=$VEH_DEPOSIT where \"车牌号码\"='$VEH_PLATE'" ||
        fail "could not put the rates back"
}
