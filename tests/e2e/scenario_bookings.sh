# Booking ahead: bookings picked up, late, cancelled and not picked up. Sourced by run_e2e.sh
# after scenario.sh.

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
