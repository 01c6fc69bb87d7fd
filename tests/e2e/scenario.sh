# The operator's day, step by step. Sourced by run_e2e.sh after lib.sh and data.sh.

MAIN_WINDOW=

# Esc at the sign-in window ends the program before anything touches the database or the
# settings file.
cancel_sign_in() {
    step 'Esc at the sign-in window'
    start_program "$OUT/app/carrental"
    local login
    login=$(wait_window '^用户登陆')
    focus "$login"
    keys Escape
    wait_program_end
    check_eq 'exit code after Esc' "$PROGRAM_RC" 0
    [ ! -e "$OUT/app/UserDefault.ini" ] || fail "Esc at the sign-in window wrote UserDefault.ini"
    [ -z "$(find "$OUT/home" -name UserDefault.ini)" ] || fail "Esc at the sign-in window wrote a settings file"
    log "ok: no settings file written"
}

main_window_or_message() { [ -n "$(find_window '^Code')" ] || [ -n "$(message_box)" ]; }

sign_in() {
    step 'sign in'
    local login
    login=$(wait_window '^用户登陆')
    check_eq 'sign-in caption' "$(xdotool getwindowname "$login")" "用户登陆-${CAPTION_TAG}"
    focus "$login"
    screenshot sign-in "$login"
    # The focus starts in the password box, its text selected: a wrong password typed over it
    # is refused and the box's text selected again for the next try.
    type_text 'wrong-password'
    keys Return
    expect_message "$(printf '您输入的用户或密码不正确,请重新输入!\n还有9机会!')"
    focus "$login"
    # The preset password is admin's; Enter signs in from the password box. (A password box
    # cannot be read back: a keystroke lost on the way shows as one more refusal, and the
    # password is typed again.)
    local try left=8
    for try in 1 2 3; do
        type_text 'kelpo'
        keys Return
        wait_until 'the main window or a message' "$E2E_TIMEOUT" main_window_or_message
        # Signed in, a message box may already be up above the main window (see below).
        [ -n "$(find_window '^Code')" ] && break
        [ -z "$(message_box)" ] && break
        expect_message "$(printf '您输入的用户或密码不正确,请重新输入!\n还有%s机会!' "$left")"
        log "typing the password again"
        left=$((left - 1))
        focus "$login"
    done
    MAIN_WINDOW=$(wait_window '^Code')
    wait_window_gone "$login" '^用户登陆'
    # Signed in with the built-in password: the offer to change it now is declined.
    expect_message "$(printf '您用的是初始密码,人人都知道它,为了安全请尽快修改。\n现在就修改吗?')" n
    # The caption tag is added when the main window first becomes active.
    focus "$MAIN_WINDOW"
    wait_title "$MAIN_WINDOW" "Code-${CAPTION_TAG}"
    snapshot main-window "$MAIN_WINDOW"
}

# Opens a menu item with the keyboard: Alt+F opens the first menu, Right moves to the menu
# numbered TOP (0 = 系统设置), the first item is highlighted, Down moves DOWN items further.
menu_item() {
    local top=$1 down=$2 i
    focus "$MAIN_WINDOW"
    keys alt+f
    for ((i = 0; i < top; i++)); do keys Right; done
    for ((i = 0; i < down; i++)); do keys Down; done
    keys Return
}

# Types a value into the focused (empty) field and reads the field back; SHOWN is what the field
# must then hold (a combo completes a typed prefix), by default the value itself. On a loaded
# machine xdotool now and then loses a keystroke on its way through the X server: the field is
# then emptied and typed again, more slowly each time (at most four times), and the log says so.
enter() {
    local value=$1 shown=${2:-$1} got try
    type_text "$value"
    got=$(field_text)
    for try in 1 2 3 4; do
        [ "$got" = "$shown" ] && break
        log "retyping: the field held '$got' instead of '$shown'"
        keys ctrl+a BackSpace
        sleep 0.3
        xdotool type --delay $((15 + 40 * try)) -- "$value"
        got=$(field_text)
    done
    check_eq 'typed' "$got" "$shown"
    keys Home # no selection left behind, the start of the text in view
}

# Enters each value into the focused field and moves on with Tab.
fill_fields() {
    local value
    for value in "$@"; do
        [ -n "$value" ] && enter "$value"
        keys Tab
    done
}

# 添加(&A), then "No" to adding another one: the editor closes.
add_and_close() {
    local editor=$1 pattern=$2
    focus "$editor"
    keys alt+a
    expect_message '新增记录成功,是否继续新增?' n
    wait_window_gone "$editor" "$pattern"
}

# An editor opened from the menu: in add mode, the focus in its first field.
open_editor() {
    local pattern=$1 editor
    editor=$(wait_window "$pattern")
    focus "$editor"
    printf '%s\n' "$editor"
}

add_insurer() {
    step 'add an insurer (辅助信息 > 保险公司添加)'
    menu_item 1 0
    local editor
    editor=$(open_editor '^保险公司信息编辑')
    fill_fields "$INS_NAME" "$INS_PHONE" "$INS_ADDRESS" "$INS_CONTACT" "$INS_CITY" "$INS_RATING"
    add_and_close "$editor" '^保险公司信息编辑'
}

add_dealer() {
    step 'add a dealer (辅助信息 > 销售商添加)'
    menu_item 1 2
    local editor
    editor=$(open_editor '^销售商信息编辑')
    fill_fields "$DEA_ADDRESS" "$DEA_CONTACT" "$DEA_PHONE" "$DEA_NAME" "$DEA_CITY"
    add_and_close "$editor" '^销售商信息编辑'
}

add_garage() {
    step 'add a garage place (辅助信息 > 车位添加)'
    menu_item 1 4
    local editor
    editor=$(open_editor '^车库信息编辑')
    fill_fields "$GAR_AREA" "$GAR_NAME"
    add_and_close "$editor" '^车库信息编辑'
}

add_member_type() {
    step 'add a member type (会员管理 > 类型信息添加)'
    # The separator is skipped: three steps down reach the fourth item.
    menu_item 3 3
    local editor
    editor=$(open_editor '^会员类型信息编辑')
    fill_fields "$MEM_NAME" "$MEM_RATE"
    add_and_close "$editor" '^会员类型信息编辑'
}

add_customer() {
    step 'add a customer (会员管理 > 客户信息添加)'
    menu_item 3 0
    local editor
    editor=$(open_editor '^客户信息编辑')
    fill_fields "$CUS_NAME" "$CUS_SEX" "$CUS_AGE" "$CUS_IDCARD" "$CUS_PHONE" "$CUS_WORK" "$CUS_ADDRESS" \
        "$CUS_POSTCODE" "$CUS_EMAIL"
    # The member type comes from the combo's list: typed, then Enter moves on like Tab.
    enter "$MEM_NAME"
    keys Return
    enter_customer_licence
    add_and_close "$editor" '^客户信息编辑'
}

add_vehicle() {
    step 'add a vehicle (车辆信息(&A) > 车辆信息添加)'
    focus "$MAIN_WINDOW"
    keys alt+a Return
    local editor
    editor=$(open_editor '^车辆信息编辑')
    # Insurer, free place and dealer come from combos; Enter moves on from each. An insurer
    # that is not in the list is refused, the focus stays in the box with the text as typed.
    type_text "$VEH_BAD_INSURER"
    keys Return
    expect_message '必须选中数据,不可以写入!'
    focus "$editor"
    check_eq 'insurer box after the refusal' "$(field_text)" "$VEH_BAD_INSURER"
    local combo
    for combo in "$INS_NAME" "$GAR_NAME" "$DEA_NAME"; do
        enter "$combo"
        keys Return
    done
    fill_fields "$VEH_PLATE" "$VEH_TYPE" "$VEH_NAME" "$VEH_COLOUR" "$VEH_STATUS" "$VEH_DEPOSIT" "$VEH_DAILY" \
        "$VEH_WEEKEND" "$VEH_WEEKLY" "$VEH_MONTHLY" "$VEH_OVERTIME"
    enter "$VEH_NOTE"
    no_message_box
    screenshot vehicle-editor "$editor"
    enter_vehicle_papers
    add_and_close "$editor" '^车辆信息编辑'
    check_eq 'vehicle status after adding it' \
        "$(sql "select \"汽车状态\" from \"车辆信息\" where \"车牌号码\"='$VEH_PLATE'")" '正常'
    check_eq 'garage place booked for the vehicle' \
        "$(sql "select \"车牌号\" from \"车库信息\" where \"车库名称\"='$GAR_NAME'")" "$VEH_PLATE"
}

# --- list windows ---------------------------------------------------------------------------
# A list window opens inside the main window (no window of its own for xdotool) with the focus
# in its column box. Grid cells are reached by a click in the first data row and the arrow keys,
# and read with Ctrl+C.

# The first data row's middle, in main-window coordinates, for the list windows with the grid's
# caption bar ("双击编辑数据") below the filter line at its usual height.
LIST_ROW1_Y=127
# The return list's filter line is 45 twips (3 pixels) higher.
RETURN_LIST_ROW1_Y=124
# The query window has no caption bar.
FIND_ROW1_Y=104
# A point right of the (narrow) ID column: a cell there is past the first column.
GRID_COLUMN1_X=155
# The value box of the filter line, for the usual lists and for the return list.
LIST_VALUE_BOX=(310 61)
RETURN_LIST_VALUE_BOX=(360 58)

# Filters the list in front: column name into the column box, value into the value box, Enter.
# Reading the column box back proves the list window is open and has the focus.
list_filter() {
    local column=$1 value=$2
    focus "$MAIN_WINDOW"
    keys ctrl+a
    enter "$column"
    keys Tab ctrl+a
    enter "$value"
    keys Return
}

# Filters the list in front again with the texts its boxes still hold: a click in the value
# box, then the button's access key Alt+A (the menu 车辆信息(&A) shares the letter; inside a
# list window the button wins).
list_filter_again() {
    focus "$MAIN_WINDOW"
    click_at "$MAIN_WINDOW" "$1" "$2"
    keys alt+a
}

# True when the grid has no data row: a click where the first row would be and Ctrl+C copy
# nothing.
grid_is_empty() {
    local i
    focus "$MAIN_WINDOW"
    click_at "$MAIN_WINDOW" "$GRID_COLUMN1_X" "$1"
    clip_clear
    keys ctrl+c
    for ((i = 0; i < 20; i++)); do
        clip_has_text && return 1
        sleep 0.1
    done
    return 0
}

# Makes a data row current with one click in its column 1 (a second click there would be a
# double-click, which opens the editor).
grid_select_row() {
    focus "$MAIN_WINDOW"
    click_at "$MAIN_WINDOW" "$GRID_COLUMN1_X" "$1"
}

# The text of a cell of the current row: Home to its first column, Right to the column, Ctrl+C.
grid_cell() {
    local column=$1 i
    focus "$MAIN_WINDOW"
    keys Home
    for ((i = 0; i < column; i++)); do keys Right; done
    clip_clear
    keys ctrl+c
    clip_read
}

# The vehicle list shows the new vehicle; 返回(&S) shows all again.
show_vehicle_list() {
    step 'vehicle list (车辆信息(&A) > 车辆信息管理)'
    focus "$MAIN_WINDOW"
    keys alt+a Down Return
    list_filter '车牌号码' "$VEH_PLATE"
    grid_select_row "$LIST_ROW1_Y"
    check_eq 'vehicle list, filtered by plate: 车牌号码' "$(grid_cell 4)" "$VEH_PLATE"
    check_eq 'vehicle list: 车辆名称' "$(grid_cell 6)" "$VEH_NAME"
    keys alt+s
    # One sort direction per window: a click on the plate's header sorts ascending, the next
    # click, on ID, flips to descending, so the newest vehicle comes first.
    click_at "$MAIN_WINDOW" 455 108
    click_at "$MAIN_WINDOW" 12 108
    grid_select_row "$LIST_ROW1_Y"
    check_eq 'vehicle list sorted by ID, descending: first row' "$(grid_cell 4)" "$VEH_PLATE"
    screenshot main-window-list "$MAIN_WINDOW"
    # Esc closes the list window (关闭(&C) is its cancel button).
    keys Escape
}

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

run_scenario() {
    sign_in
    due_list_after_sign_in
    escape_in_list_dropdowns
    grid_widths_fit_drawn_texts
    add_insurer
    add_dealer
    add_garage
    add_member_type
    add_customer
    add_vehicle
    show_vehicle_list
    rent_vehicle
    contract_in_due_list
    papers_in_due_list
    find_contract
    correct_customer_idcard
    raise_rates_while_out
    return_vehicle
    check_agreed_figures
    book_and_pick_up
    book_late_car
    cancel_booking
    mark_no_show
    typed_booking_period_and_number
    typed_contract_period_and_number
    print_query_window
    backup_now
    read_action_log
    report_of_the_day
}

# --- booking ahead (预约) ------------------------------------------------------------------------
# A customer books a demo car for today and picks it up from the booking; the day's car is
# booked for next week; the booking sheet (车辆排期) shows the fleet with both.

PICKUP_PLATE='京C33445'
# The demo office's car two days past its planned return.
LATE_PLATE='京B56789'
# A demo car at home, booked by hand for a pickup an hour ago.
NO_SHOW_PLATE='京C44556'

# How the booking editor's car line (txtCarInfo) names a car: plate, name, type, daily rate;
# whether it is free for the period follows.
car_line() {
    sql "select \"车牌号码\" || ' ' || \"车辆名称\" || ' ' || \"车辆类型\" || ' 日租金 ' || \"日租金\" || ' 元' from \"车辆信息\" where \"车牌号码\"='$1'"
}

# Waits for the next message box and checks its text against a shell pattern (for a text that
# holds the moment it was shown), then answers it as expect_message does.
expect_message_like() {
    local pattern=$1 answer=${2:-Return} box
    box=$(wait_window "^${CAPTION_TAG}\$")
    focus "$box"
    read_message_box "$box"
    # shellcheck disable=SC2053
    [[ $MESSAGE_TEXT == $pattern ]] || fail "message box says '$MESSAGE_TEXT', expected '$pattern'"
    log "message: $(printf '%s' "$MESSAGE_TEXT" | tr '\n' ' ')"
    keys "$answer"
    wait_window_gone "$box" "^${CAPTION_TAG}\$"
}

# The booking editor (日常业务 > 预约) filled up to the period: customer, car, mode, pickup and
# return; then the car line (txtCarInfo), which must name the car and say SAYS (空闲, or what is
# in the way) for the period; the focus is left in 预付定金 and the editor's window in
# BOOKING_EDITOR.
fill_booking() {
    local plate=$1 from=$2 to=$3 says=$4 customer
    customer=$(sql "select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like '$CUS_NAME %'")
    menu_item 4 4
    BOOKING_EDITOR=$(open_editor '^预约信息编辑')
    enter "$CUS_NAME" "$customer"
    keys Tab
    enter "$plate"
    keys Tab
    enter "$RENT_MODE"
    keys Tab
    enter_datetime "$from"
    keys Tab
    enter_datetime "$to"
    keys Tab
    check_eq "the car line for $from to $to (txtCarInfo)" "$(field_text)" "$(car_line "$plate") $says"
    snapshot "booking-editor-$(printf '%s' "$plate" | tr -dc 'A-Z0-9')" "$BOOKING_EDITOR"
    keys Tab
}

# A booking of a free car in 日常业务 > 预约: customer, car, mode, pickup, return and advance; its
# number goes into BOOKING_NO.
book_car() {
    local plate=$1 from=$2 to=$3 advance=$4 customer
    customer=$(sql "select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like '$CUS_NAME %'")
    fill_booking "$plate" "$from" "$to" 空闲
    enter "$advance"
    focus "$BOOKING_EDITOR"
    keys alt+a
    wait_window '^'"${CAPTION_TAG}"'$' >/dev/null
    BOOKING_NO=$(sql "select \"预约编号\" from \"预约信息\" where \"车牌ID\"='$plate' and \"取车时间\"='$from'")
    [ -n "$BOOKING_NO" ] || fail "the booking of $plate was not stored"
    expect_message "预约成功, 预约编号 $BOOKING_NO。是否继续新增?" n
    wait_window_gone "$BOOKING_EDITOR" '^预约信息编辑'
    check_eq "booking $BOOKING_NO (车牌ID|客户ID|预付定金|预约状态|管理员)" \
        "$(sql "select \"车牌ID\",\"客户ID\",\"预付定金\",\"预约状态\",\"管理员\" from \"预约信息\" where \"预约编号\"='$BOOKING_NO'")" \
        "$plate|$customer|$advance|预约|admin"
}

# A booking for tomorrow morning, picked up now, hours ahead: the contract starts when the car
# leaves (asked first, naming both times), with the booked return; the editor shows the advance
# and what is left to take, asks once (the agreement) and closes; the list shows the pickup.
book_and_pick_up() {
    step 'book a car for tomorrow and pick it up now (日常业务 > 预约, 预约信息管理 > 取车(&Q))'
    local tomorrow from to booked contract_no contract_id editor advance_line before after start received
    tomorrow=$(date -d tomorrow +%F)
    from="$tomorrow 09:00:00"
    to="$(date -d "$tomorrow + 2 days" +%F) 09:00:00"
    book_car "$PICKUP_PLATE" "$from" "$to" 300
    booked=$BOOKING_NO
    menu_item 4 5
    grid_select_row "$LIST_ROW1_Y"
    check_eq 'booking list, first row: 预约编号' "$(grid_cell 1)" "$booked"
    # 取车(&Q): the contract editor, filled from the booking; the start is the hand-over's (read
    # only); only the papers are left to say.
    keys alt+q
    editor=$(open_editor '^汽车租赁信息编辑')
    check_eq 'contract editor caption' "$(xdotool getwindowname "$editor")" "汽车租赁信息编辑  取车: 预约 $booked"
    check_eq 'vehicle from the booking' "$(field_text)" "$PICKUP_PLATE"
    keys Tab Tab Tab Tab Tab
    enter "$RENT_PAPERS"
    # After the rent and the amount received: the advance and what is left to take.
    keys Tab Tab Tab
    advance_line=$(field_text)
    snapshot pickup-editor "$editor"
    before=$(date '+%F %T')
    keys alt+a
    expect_message_like "预约的取车时间是 $from, 现在是 *, 提前 * 小时取车。
是否现在取车? 合同的租车时间记为现在。"
    wait_window '^'"${CAPTION_TAG}"'$' >/dev/null
    contract_no=$(sql "select \"合同编号\" from \"汽车租赁信息\" where \"车牌ID\"='$PICKUP_PLATE' and \"合同状态\"='出租'")
    [ -n "$contract_no" ] || fail "the pickup stored no contract"
    expect_message "$(printf '租车合同已保存, 合同编号: %s\n是否打印租车合同?' "$contract_no")" n
    wait_window_gone "$editor" '^汽车租赁信息编辑'
    sleep 0.5
    no_message_box
    after=$(date '+%F %T')
    contract_id=$(sql "select \"ID\" from \"汽车租赁信息\" where \"合同编号\"='$contract_no'")
    check_eq 'the booking, picked up (预约状态|合同ID)' \
        "$(sql "select \"预约状态\",\"合同ID\" from \"预约信息\" where \"预约编号\"='$booked'")" "已取车|$contract_id"
    start=$(sql "select \"租车时间\" from \"汽车租赁信息\" where \"ID\"=$contract_id")
    [[ ! $start < $before && ! $start > $after ]] || fail "租车时间 $start is not the moment of 添加 ($before to $after)"
    log "ok: 租车时间 $start, the moment of 添加 (booked for $from)"
    check_eq 'the contract from the booking: 还车时间' \
        "$(sql "select \"还车时间\" from \"汽车租赁信息\" where \"ID\"=$contract_id")" "$to"
    received=$(sql "select \"实收押金费用\" from \"汽车租赁信息\" where \"ID\"=$contract_id")
    check_eq 'the advance and what was left to take (txtAdvance)' "$advance_line" \
        "预约已付定金 300 元, 本次还应收取 $(amount "$received - 300") 元 (实收押金费用 $received 元减去定金)"
    # The list, read again when the pickup ended.
    grid_select_row "$LIST_ROW1_Y"
    check_eq 'booking list after the pickup: 预约状态' "$(grid_cell 8)" '已取车'
    focus "$MAIN_WINDOW"
    keys ctrl+w

    # The day's car, back again, booked for next week.
    NEXT_WEEK_FROM="$(date -d "$tomorrow + 6 days" +%Y-%m-%d) 10:00:00"
    NEXT_WEEK_TO="$(date -d "$tomorrow + 8 days" +%Y-%m-%d) 10:00:00"
    book_car "$VEH_PLATE" "$NEXT_WEEK_FROM" "$NEXT_WEEK_TO" 500
    NEXT_WEEK_BOOKING=$BOOKING_NO
    check_eq 'log of the bookings (操作, oldest first)' \
        "$(sql "select group_concat(\"操作\", '|') from (select \"操作\" from \"操作日志\" where \"表名\"='预约信息' order by \"ID\")")" \
        '添加|取车|添加'

    # 日常业务 > 车辆排期: the next 14 days of the fleet.
    menu_item 4 6
    sleep 1
    no_message_box
    screenshot booking-sheet "$MAIN_WINDOW"
    find_free_cars
    focus "$MAIN_WINDOW"
    keys ctrl+w
}

# The sheet's 查找空闲车辆(&F): every type, from the next 09:00 for a day; the window counts the
# cars free then in its caption and lists them by type and plate; 预约(&B) opens the booking
# editor with the first of them.
find_free_cars() {
    local from to day free_cars count first window editor
    day=$(date +%F)
    [[ "$(date '+%F %T')" < "$day 09:00:00" ]] || day=$(date -d tomorrow +%F)
    from="$day 09:00:00"
    to="$(date -d "$day + 1 day" +%F) 09:00:00"
    free_cars="from \"车辆信息\" v where v.\"车牌号码\"<>'' and COALESCE(v.\"汽车状态\",'')<>'维修' and not exists (select 1 from \"汽车租赁信息\" k where k.\"车牌ID\"=v.\"车牌号码\" and k.\"合同状态\"='出租' and (k.\"还车时间\"<strftime('%Y-%m-%d %H:%M:%S','now','localtime') or (k.\"租车时间\"<'$to' and '$from'<k.\"还车时间\"))) and not exists (select 1 from \"预约信息\" p where p.\"车牌ID\"=v.\"车牌号码\" and p.\"预约状态\"='预约' and p.\"取车时间\"<'$to' and '$from'<p.\"还车时间\")"
    count=$(sql "select count(*) $free_cars")
    first=$(sql "select v.\"车牌号码\" $free_cars order by COALESCE(v.\"车辆类型\",''), v.\"车牌号码\" limit 1")
    focus "$MAIN_WINDOW"
    keys alt+f
    window=$(wait_window '^查找空闲车辆')
    wait_title "$window" "查找空闲车辆 ($count 辆空闲)-${CAPTION_TAG}"
    snapshot free-cars "$window"
    focus "$window"
    keys alt+b
    editor=$(open_editor '^预约信息编辑')
    keys Tab
    check_eq 'the booking editor from the free cars: 车牌ID' "$(field_text)" "$first"
    keys Escape
    wait_window_gone "$editor" '^预约信息编辑'
    focus "$window"
    keys Escape
    wait_window_gone "$window" '^查找空闲车辆'
}

# A car still out past its planned return: the booking editor's car line says so, naming the
# contract, and 添加 is refused with the same words; nothing is stored.
book_late_car() {
    step 'a late car cannot be booked (日常业务 > 预约)'
    local late from to
    late=$(sql "select \"合同编号\" || ', 应于 ' || \"还车时间\" || ' 还车' from \"汽车租赁信息\" where \"车牌ID\"='$LATE_PLATE' and \"合同状态\"='出租'")
    [ -n "$late" ] || fail "the demo office has no contract out on $LATE_PLATE"
    from="$(date -d '+10 days' +%F) 10:00:00"
    to="$(date -d '+12 days' +%F) 10:00:00"
    fill_booking "$LATE_PLATE" "$from" "$to" "超期未还 (合同编号 $late)"
    enter 100
    focus "$BOOKING_EDITOR"
    keys alt+a
    expect_message "该车超期未还, 还车前不能预约! (合同编号 $late)"
    focus "$BOOKING_EDITOR"
    keys Escape
    wait_window_gone "$BOOKING_EDITOR" '^预约信息编辑'
    check_eq "bookings of $LATE_PLATE" "$(sql "select count(*) from \"预约信息\" where \"车牌ID\"='$LATE_PLATE'")" 0
}

# 预约信息管理 > 取消预约(&X) on next week's booking: the question names the booking, the car, the
# customer, the period and the advance; 是 returns it, the amount asked (all of it by default);
# the booking keeps what became of it; the list shows it cancelled.
cancel_booking() {
    step 'cancel a booking, its advance returned (预约信息管理 > 取消预约(&X))'
    local customer box
    customer=$(sql "select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like '$CUS_NAME %'")
    menu_item 4 5
    grid_select_row "$LIST_ROW1_Y"
    check_eq 'booking list, first row: 预约编号' "$(grid_cell 1)" "$NEXT_WEEK_BOOKING"
    keys alt+x
    expect_message "$(printf '是否取消该预约?\n预约编号 %s\n车辆 %s, 客户 %s\n取车 %s 至 %s\n已付定金 500 元: 是 = 退还定金, 否 = 没收定金, 取消 = 不取消预约。' \
        "$NEXT_WEEK_BOOKING" "$VEH_PLATE" "$customer" "$NEXT_WEEK_FROM" "$NEXT_WEEK_TO")"
    # The amount returned: all of the advance, as offered.
    box=$(wait_window "^${CAPTION_TAG}\$")
    focus "$box"
    check_eq 'amount returned, as offered' "$(field_text)" 500
    keys Return
    wait_window_gone "$box" "^${CAPTION_TAG}\$"
    check_eq 'the cancelled booking (预约状态|定金处理|定金处理金额|定金处理人)' \
        "$(sql "select \"预约状态\",\"定金处理\",\"定金处理金额\",\"定金处理人\" from \"预约信息\" where \"预约编号\"='$NEXT_WEEK_BOOKING'")" \
        '已取消|退还|500|admin'
    grid_select_row "$LIST_ROW1_Y"
    check_eq 'booking list after the cancellation: 预约状态' "$(grid_cell 8)" '已取消'
    focus "$MAIN_WINDOW"
    keys ctrl+w
}

# A booking whose pickup passed an hour ago without its customer (stored by hand: the editor books
# nothing in the past). 到期提醒 > 标记未到(&N) asks once, naming the booking, the car, the
# customer, the period and the advance; 是 keeps the advance, the amount asked (all of it by
# default); the booking keeps what became of it.
mark_no_show() {
    step 'mark a booking 未到, its advance kept (日常业务 > 到期提醒 > 标记未到(&N))'
    local customer from to no=E2E-NOSHOW box
    customer=$(sql "select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like '$CUS_NAME %'")
    from=$(date -d '-1 hour' '+%F %H:00:00')
    to=$(date -d '+1 day' '+%F %H:00:00')
    sqlite3 "$DB" "insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"取车时间\",\"还车时间\",\"预付定金\",\"预约状态\") values ('$no','$NO_SHOW_PLATE','$customer','日租','$from','$to',200,'预约')" ||
        fail "could not store the missed booking"
    menu_item 4 3
    list_filter "$FILTER_COLUMN" "$no"
    grid_select_row "$LIST_ROW1_Y"
    check_eq 'due list row: 合同编号' "$(grid_cell 1)" "$no"
    keys alt+n
    expect_message "$(printf '是否将该预约标记为未到?\n预约编号 %s\n车辆 %s, 客户 %s\n取车 %s 至 %s\n已付定金 200 元: 是 = 没收定金, 否 = 退还定金, 取消 = 不标记。' \
        "$no" "$NO_SHOW_PLATE" "$customer" "$from" "$to")"
    box=$(wait_window "^${CAPTION_TAG}\$")
    focus "$box"
    check_eq 'amount kept, as offered' "$(field_text)" 200
    keys Return
    wait_window_gone "$box" "^${CAPTION_TAG}\$"
    check_eq 'the missed booking (预约状态|定金处理|定金处理金额|定金处理人)' \
        "$(sql "select \"预约状态\",\"定金处理\",\"定金处理金额\",\"定金处理人\" from \"预约信息\" where \"预约编号\"='$no'")" \
        '未到|没收|200|admin'
    focus "$MAIN_WINDOW"
    keys Escape
    sleep 1
}

# One stored row, its columns joined by "|", found by a column's value.
row_of() {
    local table=$1 columns=$2 key=$3 value=$4
    sql "select $columns from \"$table\" where \"$key\"='$value'"
}

check_master_data() {
    step 'stored master data'
    check_eq 'insurer' "$(row_of 保险公司信息 '"保险公司","电话","具体地址","联系人","所在地","信誉等级"' 保险公司 "$INS_NAME")" \
        "$INS_NAME|$INS_PHONE|$INS_ADDRESS|$INS_CONTACT|$INS_CITY|$INS_RATING"
    check_eq 'dealer' "$(row_of 销售商信息 '"联系地址","联系人","联系人电话","销售商","销售商所在地"' 销售商 "$DEA_NAME")" \
        "$DEA_ADDRESS|$DEA_CONTACT|$DEA_PHONE|$DEA_NAME|$DEA_CITY"
    check_eq 'garage place' "$(row_of 车库信息 '"车库面积","车库名称","车牌号"' 车库名称 "$GAR_NAME")" \
        "$GAR_AREA|$GAR_NAME|$VEH_PLATE"
    check_eq 'member type' "$(row_of 会员类型信息 '"会员类型名称","打折率"' 会员类型名称 "$MEM_NAME")" "$MEM_NAME|$MEM_RATE"
    check_eq 'customer' "$(row_of 客户信息 '"客户名称","性别","年龄","身份证号","电话","工作单位","地址","邮编","EMAIL","会员类型"' \
        客户名称 "$CUS_NAME")" \
        "$CUS_NAME|$CUS_SEX|$CUS_AGE|$CUS_IDCARD|$CUS_PHONE|$CUS_WORK|$CUS_ADDRESS|$CUS_POSTCODE|$CUS_EMAIL|$MEM_NAME"
    check_eq 'vehicle' "$(row_of 车辆信息 '"保险","车位","销售商","车牌号码","车辆类型","车辆名称","车辆颜色","押金","日租金","周末租金","周租金","月租金","超时费用","车辆描述"' \
        车牌号码 "$VEH_PLATE")" \
        "$INS_NAME|$GAR_NAME|$DEA_NAME|$VEH_PLATE|$VEH_TYPE|$VEH_NAME|$VEH_COLOUR|$VEH_DEPOSIT|$VEH_DAILY|$VEH_WEEKEND|$VEH_WEEKLY|$VEH_MONTHLY|$VEH_OVERTIME|$VEH_NOTE"
    # Each record once: no double insert from a key pressed twice.
    local table key value
    for table_key_value in "保险公司信息|保险公司|$INS_NAME" "销售商信息|销售商|$DEA_NAME" "车库信息|车库名称|$GAR_NAME" \
        "会员类型信息|会员类型名称|$MEM_NAME" "客户信息|客户名称|$CUS_NAME" "车辆信息|车牌号码|$VEH_PLATE"; do
        IFS='|' read -r table key value <<<"$table_key_value"
        check_eq "rows of $table for $value" "$(sql "select count(*) from \"$table\" where \"$key\"='$value'")" 1
    done
}

check_contract() {
    step 'stored contract'
    check_eq 'contract row' \
        "$(sql "select \"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\",\"还车时间\",\"证件是否齐全\",\"合同状态\" from \"汽车租赁信息\" where \"ID\"=$CONTRACT_ID")" \
        "$CONTRACT_NO|$VEH_PLATE|$CUSTOMER_TEXT|$RENT_MODE|$RENT_START|$RENT_END|$RENT_PAPERS|归还"
    # Figures: the rent from the rates and the discount, the deposit raised to rent + vehicle
    # deposit, the settlement's actual fee and charges.
    check_eq 'contract figures (租车费用|实收押金费用|实际租车费用)' \
        "$(sql "select \"租车费用\",\"实收押金费用\",\"实际租车费用\" from \"汽车租赁信息\" where \"ID\"=$CONTRACT_ID")" \
        "$EXP_RENT|$EXP_UPFRONT|$EXP_ACTUAL"
    check_eq 'settlement (归还日期|加油费|罚单|维修费用|超时时间|其它费用|备注)' \
        "$(sql "select \"归还日期\",\"加油费\",\"罚单\",\"维修费用\",\"超时时间\",\"其它费用\",\"备注\" from \"汽车租赁信息\" where \"ID\"=$CONTRACT_ID")" \
        "$RETURN_AT|$RET_FUEL|$RET_FINE|0|$RET_OVERTIME_HOURS|0|$RET_NOTE"
    check_eq 'vehicle status at the end' "$(vehicle_status)" '正常'
    check_eq 'garage place still booked for the vehicle' \
        "$(sql "select \"车牌号\" from \"车库信息\" where \"车库名称\"='$GAR_NAME'")" "$VEH_PLATE"
}

check_database() {
    check_master_data
    check_contract
    check_fitness_rows
}

# 打印(&P) in the query window writes every row of vFind into a workbook in the documents
# folder and hands it to the desktop's opener (here a stand-in that notes the address).
print_query_window() {
    step 'print the query window (查询分析 > 查询分析(&P))'
    menu_item 5 0
    grid_select_row "$FIND_ROW1_Y"
    check_eq 'query window, first row: 合同编号' "$(grid_cell 1)" \
        "$(sql 'select "合同编号" from "vFind" limit 1')"
    snapshot query-window "$MAIN_WINDOW"
    keys alt+p
    expect_message '是否打印?' y
    wait_until 'the workbook to be opened' "$E2E_TIMEOUT" grep -q '\.xlsx$' "$OUT/opened.txt"
    no_message_box
    local books=("$OUT"/home/Documents/*.xlsx)
    [ ${#books[@]} -eq 1 ] && [ -f "${books[0]}" ] || fail "expected one workbook in the documents folder"
    WORKBOOK=${books[0]}
    log "workbook: $WORKBOOK"
    check_eq 'address handed to the opener' "$(grep '\.xlsx$' "$OUT/opened.txt")" \
        "$(/usr/bin/python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$WORKBOOK")"
    # "关闭当前窗体" (Ctrl+W) closes it; no list window is left open.
    focus "$MAIN_WINDOW"
    keys ctrl+w
    grid_is_empty "$FIND_ROW1_Y" || fail "the query window is still open after Ctrl+W"
    log "ok: Ctrl+W closed the query window"
}

check_workbook() {
    step 'the printed workbook, read with openpyxl'
    /usr/bin/python3 "$E2E_DIR/check_xlsx.py" "$WORKBOOK" "$DB" "$CONTRACT_NO" \
        "合同状态=归还" "车牌号码=$VEH_PLATE" "车辆名称=$VEH_NAME" "客户名称=$CUS_NAME" "会员类型=$MEM_NAME" \
        "租赁模式=$RENT_MODE" "租车时间=$RENT_START" "还车时间=$RENT_END" "归还日期=$RETURN_AT" \
        "租车费用=$EXP_RENT" "实收押金费用=$EXP_UPFRONT" "实际租车费用=$EXP_ACTUAL" "加油费=$RET_FUEL" \
        "罚单=$RET_FINE" "超时时间=$RET_OVERTIME_HOURS" "备注=$RET_NOTE" 2>&1 | tee -a "$OUT/e2e.log" >&2
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "the workbook does not hold what the view holds"
}

# "退出系统(&X)" from the system menu, by its access keys.
quit_program() {
    focus "$MAIN_WINDOW"
    keys alt+f x
    wait_program_end
    check_eq 'exit code of the program' "$PROGRAM_RC" 0
}

# --- the papers --------------------------------------------------------------------------------

# The one PDF in the documents folder whose name starts with the given text; it must have been
# handed to the desktop's opener.
printed_paper() {
    local prefix=$1 files
    files=("$OUT/home/Documents/$prefix"*.pdf)
    [ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || fail "expected one PDF '$prefix*' in the documents folder"
    grep -qxF "$(/usr/bin/python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())' "${files[0]}")" \
        "$OUT/opened.txt" || fail "${files[0]} was not handed to the opener"
    printf '%s\n' "${files[0]}"
}

# Every expected text must be in the PDF's text as pdftotext reads it (blanks ignored, so that
# a label and its value in one table row read as one).
check_paper_text() {
    local pdf=$1 what=$2 text wanted
    shift 2
    text=$(pdftotext -layout "$pdf" - | tr -d ' \t\n\r\f') || fail "pdftotext could not read $pdf"
    for wanted in "$@"; do
        wanted=$(printf '%s' "$wanted" | tr -d ' \t\n')
        case "$text" in
        *"$wanted"*) ;;
        *) fail "$what does not say '$wanted'" ;;
        esac
    done
    log "ok: $what says all $# expected texts"
}

# A stored value of the contract.
contract_value() { sql "select \"$1\" from \"汽车租赁信息\" where \"ID\"=$CONTRACT_ID"; }

# The agreement printed after renting and the receipt printed after settling, read back and
# checked against the database; kept as examples with a picture of each first page.
check_papers() {
    step 'the printed agreement and receipt, read with pdftotext'
    local agreement receipt office rent received actual fuel fine hours rate change
    agreement=$(printed_paper "租车合同 $CONTRACT_NO")
    receipt=$(printed_paper "还车结算单 $CONTRACT_NO")
    office=$(sql 'select "公司名称" from "公司信息" order by "ID" limit 1')
    [ -n "$office" ] || fail "the demo office has no details"
    rent=$(contract_value 租车费用)
    received=$(contract_value 实收押金费用)
    actual=$(contract_value 实际租车费用)
    fuel=$(contract_value 加油费)
    fine=$(contract_value 罚单)
    hours=$(contract_value 超时时间)
    change=$(amount "$received - $actual")
    check_paper_text "$agreement" 'the agreement' "$office" 租车合同 "合同编号:$CONTRACT_NO" \
        "姓名$CUS_NAME" "身份证号${CUS_IDCARD_AT_RENT:-$CUS_IDCARD}" "电话$CUS_PHONE" "会员类型$MEM_NAME" \
        "车牌号码$VEH_PLATE" "车辆名称$VEH_NAME" "车辆类型$VEH_TYPE" "车辆颜色$VEH_COLOUR" \
        "租赁模式$RENT_MODE" "租车时间${RENT_START%:00}" "还车时间${RENT_END%:00}" \
        "日租金${VEH_DAILY}元" "周末租金${VEH_WEEKEND}元" "周租金${VEH_WEEKLY}元" "月租金${VEH_MONTHLY}元" \
        "打折率$MEM_RATE" "车辆押金${VEH_DEPOSIT}元" "租车费用${rent}元" "实收押金费用${received}元" \
        "证件是否齐全$RENT_PAPERS" 合同条款 客户签字 经办人签字 \
        "超时费用${VEH_OVERTIME}元/小时" "地址$CUS_ADDRESS" "经办人:admin" "第1页/共1页" \
        "计算方法:$RENT_MODE${EXP_DAYS}天(周末${EXP_WEEKEND}天×${VEH_WEEKEND}元,其余$((EXP_DAYS - EXP_WEEKEND))天×${VEH_DAILY}元),原金额${EXP_UNDISCOUNTED}元×打折率${MEM_RATE}=${EXP_RENT}元"
    check_paper_text "$receipt" 'the receipt' "$office" 还车结算单 "合同编号:$CONTRACT_NO" \
        "姓名$CUS_NAME" "身份证号${CUS_IDCARD_AT_RENT:-$CUS_IDCARD}" "车牌号码$VEH_PLATE" "归还日期${RETURN_AT%:00}" \
        "租车费用(按实际租期)${EXP_RENT}元" "超时费率${VEH_OVERTIME}元/小时" "经办人:admin" "第1页/共1页" "加油费${fuel}元" "罚单${fine}元" "维修费用0元" "其它费用0元" \
        "超时时间${hours}小时" "超时费用合计${EXP_OVERTIME_FEE}元" "实际租车费用${actual}元" \
        "实收押金费用${received}元" "结算:找零${change}元" 客户签字 经办人签字
    check_eq 'change on the receipt, as the summary said' "$change" "$EXP_CHANGE"
    check_fitness_on_papers "$agreement" "$receipt"
    mkdir -p "$OUT/examples"
    cp "$agreement" "$OUT/examples/rental-agreement.pdf"
    cp "$receipt" "$OUT/examples/return-receipt.pdf"
    local name
    for name in rental-agreement return-receipt; do
        pdftoppm -png -r 70 -f 1 -l 1 -singlefile "$OUT/examples/$name.pdf" "$OUT/screens/$name" ||
            fail "pdftoppm could not draw $name.pdf"
        convert "$OUT/screens/$name.png" -strip -colors 64 "PNG8:$OUT/screens/$name.png" ||
            fail "could not shrink $name.png"
        log "picture $OUT/screens/$name.png"
    done
}

# --- who may drive and what may be driven ------------------------------------------------------
# The customer's licence and the car's papers are entered in the editors' second group, the
# mileage and fuel as the car goes out and comes back; the database and both papers hold them.

CUS_LICENCE='110101198801011234'
CUS_LICENCE_EXPIRY=$(date -d 'today + 5 years' +%F)
# The insurance ends within 30 days (after the return), the inspection in a year.
VEH_INSURANCE_EXPIRY=$(date -d 'today + 20 days' +%F)
VEH_INSPECTION_EXPIRY=$(date -d 'today + 1 year' +%F)
VEH_MILEAGE='15230'
OUT_FUEL_LEVEL='8'
RET_MILEAGE='15872.5'
RET_FUEL_LEVEL='5'

# In the customer editor, the focus just past 会员类型: 驾驶证号 and 驾驶证到期 come next.
enter_customer_licence() {
    enter "$CUS_LICENCE"
    keys Tab
    enter "$CUS_LICENCE_EXPIRY"
    keys Tab
    check_eq 'do-not-rent preset (禁止租车)' "$(field_text)" '否'
}

# In the vehicle editor, the focus in 车辆描述: 保险到期, 年检到期 and 当前里程 come next.
enter_vehicle_papers() {
    keys Tab
    fill_fields "$VEH_INSURANCE_EXPIRY" "$VEH_INSPECTION_EXPIRY"
    enter "$VEH_MILEAGE"
}

# In the rental editor, the focus on 合计费用: the mileage out (the car's current mileage is
# already there) and the fuel come next (打印合同 is not yet in use).
enter_handover_out() {
    focus "$1"
    keys Tab
    check_eq 'mileage out, from the car (出车里程)' "$(field_text)" "$VEH_MILEAGE"
    keys Tab
    enter "$OUT_FUEL_LEVEL"
}

# In the return settlement, the focus in 备注: the mileage and fuel in come next.
enter_handover_in() {
    keys Tab
    enter "$RET_MILEAGE"
    keys Tab
    enter "$RET_FUEL_LEVEL"
}

check_fitness_rows() {
    local customer_id vehicle_id
    customer_id=$(sql "select \"ID\" from \"客户信息\" where \"客户名称\"='$CUS_NAME'")
    vehicle_id=$(sql "select \"ID\" from \"车辆信息\" where \"车牌号码\"='$VEH_PLATE'")
    check_eq 'customer standing (驾驶证号|驾驶证到期|禁止租车)' \
        "$(sql "select \"驾驶证号\",\"驾驶证到期\",\"禁止租车\" from \"客户资质\" where \"客户ID\"=$customer_id")" \
        "$CUS_LICENCE|$CUS_LICENCE_EXPIRY 00:00:00|否"
    check_eq 'vehicle papers (保险到期|年检到期|当前里程, brought up by the return)' \
        "$(sql "select \"保险到期\",\"年检到期\",\"当前里程\" from \"车辆证件\" where \"车辆ID\"=$vehicle_id")" \
        "$VEH_INSURANCE_EXPIRY 00:00:00|$VEH_INSPECTION_EXPIRY 00:00:00|$RET_MILEAGE"
    check_eq 'mileage and fuel out and in, kept with the terms (合同条款)' \
        "$(sql "select \"出车里程\",\"出车油量\",\"还车里程\",\"还车油量\" from \"合同条款\" where \"合同ID\"=$CONTRACT_ID")" \
        "$VEH_MILEAGE|$OUT_FUEL_LEVEL|$RET_MILEAGE|$RET_FUEL_LEVEL"
    check_eq 'log rows of the standing, the papers and the mileage (表名:操作)' \
        "$(sql "select group_concat(t, '|') from (select \"表名\" || ':' || \"操作\" as t from \"操作日志\" where \"表名\" in ('客户资质','车辆证件','合同条款') order by \"ID\")")" \
        '客户资质:添加|车辆证件:添加|合同条款:添加|合同条款:保存|车辆证件:保存'
}

check_fitness_on_papers() {
    local agreement=$1 receipt=$2 distance
    distance=$(amount "$RET_MILEAGE - $VEH_MILEAGE")
    check_paper_text "$agreement" 'the agreement (licence, papers, mileage out)' "驾驶证号$CUS_LICENCE" \
        "驾驶证到期$CUS_LICENCE_EXPIRY" "保险到期$VEH_INSURANCE_EXPIRY" "年检到期$VEH_INSPECTION_EXPIRY" \
        "出车里程${VEH_MILEAGE}km" "出车油量${OUT_FUEL_LEVEL}/8"
    check_paper_text "$receipt" 'the receipt (mileage out and in, distance)' "出车里程${VEH_MILEAGE}km" \
        "出车油量${OUT_FUEL_LEVEL}/8" "还车里程${RET_MILEAGE}km" "还车油量${RET_FUEL_LEVEL}/8" "行驶里程${distance}km"
}

# The car's insurance ends within 30 days: the due list (日常业务 > 到期提醒) names it too.
papers_in_due_list() {
    step 'the insurance ending soon in the due list (日常业务 > 到期提醒)'
    menu_item 4 3
    list_filter '到期事项' '保险到期'
    grid_select_row "$LIST_ROW1_Y"
    local shown=() i
    for i in 2 3 7 9; do shown+=("$(grid_cell "$i")"); done
    check_eq 'due list row (车牌号码|车辆名称|还车时间|到期事项)' "$(IFS='|'; echo "${shown[*]}")" \
        "$VEH_PLATE|$VEH_NAME|$VEH_INSURANCE_EXPIRY 00:00:00|保险到期"
    keys Escape
}
