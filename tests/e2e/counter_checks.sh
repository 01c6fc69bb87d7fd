# What the clerk sees at the counter, checked on the real display: Esc in a drop-down of a list
# window, every text of a grid drawn in full, a date and time typed as shown, and the number a
# new contract or booking is stored under. Sourced by run_e2e.sh after scenario.sh; the steps
# are called from run_scenario.

# --- Esc in a list window's drop-down -----------------------------------------------------------

# The arrow of the filter line's column box, in main-window coordinates: the usual lists, and the
# query window's (a little higher and narrower).
LIST_COMBO_ARROW=(178 61)
FIND_COMBO_ARROW=(170 57)

# The id of an open popup (a drop-down list, a calendar): a visible window of the program other
# than the main window; nothing when none is open.
open_popup() {
    xdotool search --onlyvisible --classname '^carrental$' 2>/dev/null | grep -vx "$MAIN_WINDOW" | head -n 1 || true
}

popup_shown() { [ -n "$(open_popup)" ]; }

no_popup() { [ -z "$(open_popup)" ]; }

# Opens the column box's drop-down of the list in front with KEYS ("click" for a click on its
# arrow at X Y), then Esc: the drop-down closes and the list window stays, its first row still
# there (a click into it makes it current; its first column past ID is read).
escape_closes_only_the_dropdown() {
    local what=$1 row_y=$2 expected=$3 how=$4
    shift 4
    focus "$MAIN_WINDOW"
    if [ "$how" = click ]; then
        click_at "$MAIN_WINDOW" "$@"
    else
        keys "$how"
    fi
    wait_until "the drop-down of $what's column box ($how)" 10 popup_shown
    snapshot "escape-$what-$how-open" root
    keys Escape
    wait_until "the drop-down of $what to close" 10 no_popup
    sleep 0.5 # a window being closed is gone by now
    ! grid_is_empty "$row_y" || fail "Esc in the drop-down of its column box ($how) closed $what"
    check_eq "$what still open after Esc in its drop-down ($how): first row" "$(grid_cell 1)" "$expected"
    # The column box had the focus: it gets it back for the next try.
    focus "$MAIN_WINDOW"
}

escape_in_list_dropdowns() {
    step 'Esc in the drop-down of a list window closes only the drop-down (车辆信息管理, 信息查询)'
    local first
    # 车辆信息管理: the column box takes typing; its drop-down opens with Alt+Down or its arrow.
    focus "$MAIN_WINDOW"
    keys alt+a Down Return
    first=$(sql 'select "保险" from "车辆信息" order by "ID" limit 1')
    sleep 1
    escape_closes_only_the_dropdown 车辆信息管理 "$LIST_ROW1_Y" "$first" alt+Down
    escape_closes_only_the_dropdown 车辆信息管理 "$LIST_ROW1_Y" "$first" click "${LIST_COMBO_ARROW[@]}"
    # With nothing open, Esc closes the window.
    keys Escape
    grid_is_empty "$LIST_ROW1_Y" || fail "Esc with no drop-down open left 车辆信息管理 open"
    log "ok: Esc with nothing open closed 车辆信息管理"

    # 信息查询: the column box offers a choice only.
    menu_item 5 0
    first=$(sql 'select "合同编号" from "vFind" limit 1')
    sleep 1
    escape_closes_only_the_dropdown 信息查询 "$FIND_ROW1_Y" "$first" alt+Down
    escape_closes_only_the_dropdown 信息查询 "$FIND_ROW1_Y" "$first" click "${FIND_COMBO_ARROW[@]}"
    keys Escape
    grid_is_empty "$FIND_ROW1_Y" || fail "Esc with no drop-down open left 信息查询 open"
    log "ok: Esc with nothing open closed 信息查询"
}

# --- every text of a grid drawn in full ----------------------------------------------------------
# The program notes every cell its list grids draw (CARRENTAL_DRAWN_TEXTS, set by start_program):
# the window, the column and its width, the text, the width the text needs in the font it is
# drawn in, the room the cell leaves it and whether it was cut.

DRAWN_TEXTS() { printf '%s\n' "$OUT/drawn-texts.tsv"; }

drawn_by() { grep -q "^$1"$'\t' "$(DRAWN_TEXTS)"; }

# Checks that the grid of the window named NAME (its objectName) drew each of its texts in full
# since the log was emptied, and that it drew the texts expected (a few, by name).
grid_drew_in_full() {
    local name=$1 what=$2 picture=$3 cut count text
    shift 3
    wait_until "the grid of $what to be drawn" 10 drawn_by "$name"
    sleep 0.5 # the rest of the paint
    snapshot "$picture" "$MAIN_WINDOW"
    cut=$(awk -F'\t' -v w="$name" '$1 == w && ($7 == 1 || $5 > $6) && !seen[$2, $4]++ {
              printf "column %s (%s px) cuts \"%s\": needs %s px, has %s; ", $2, $3, $4, $5, $6 }' \
        "$(DRAWN_TEXTS)" | head -c 2000)
    [ -z "$cut" ] || fail "$what does not draw every text in full: $cut"
    for text in "$@"; do
        awk -F'\t' -v w="$name" -v t="$text" '$1 == w && $4 == t { found = 1 } END { exit !found }' \
            "$(DRAWN_TEXTS)" || fail "$what did not draw '$text'"
    done
    count=$(awk -F'\t' -v w="$name" '$1 == w' "$(DRAWN_TEXTS)" | sort -u | wc -l)
    log "ok: $what drew its $count texts in full (widths measured in the drawing font)"
}

grid_widths_fit_drawn_texts() {
    step 'every text of the grid drawn in full, on opening and after 返回 (车辆信息管理, 信息查询)'
    local plates
    # The plates that draw widest: a wide letter after 京.
    mapfile -t plates < <(sql "select \"车牌号码\" from \"车辆信息\" where \"车牌号码\" like '京D%' order by \"ID\"")
    [ ${#plates[@]} -gt 0 ] || fail "the demo office has no plate 京D..."
    : >"$(DRAWN_TEXTS)"
    focus "$MAIN_WINDOW"
    keys alt+a Down Return
    grid_drew_in_full frm汽车Manage 车辆信息管理 widths-vehicle-list-opened "${plates[@]}"
    : >"$(DRAWN_TEXTS)"
    keys alt+s
    grid_drew_in_full frm汽车Manage '车辆信息管理 after 返回' widths-vehicle-list-back "${plates[@]}"
    keys Escape
    grid_is_empty "$LIST_ROW1_Y" || fail "车辆信息管理 is still open after Esc"

    : >"$(DRAWN_TEXTS)"
    menu_item 5 0
    grid_drew_in_full frmFind 信息查询 widths-query-window-opened "${plates[0]}"
    : >"$(DRAWN_TEXTS)"
    keys alt+s
    grid_drew_in_full frmFind '信息查询 after 返回' widths-query-window-back "${plates[0]}"
    keys Escape
    grid_is_empty "$FIND_ROW1_Y" || fail "信息查询 is still open after Esc"
}

# --- a date and time typed as shown; the number a new record is stored under ----------------------
# In the booking editor and the contract editor: the number shows "(保存时生成)" until the record
# is stored, under the number the message then names. The pick-up is typed as it is shown,
# separators and all; the return follows it, keeping the period; the estimate follows the period
# without 合计费用 being pressed; the database holds the moments as typed.

NUMBER_ON_SAVE='(保存时生成)'
# Mondays: a period of whole weekdays is charged at the daily rate only. A booking far ahead; a
# contract soon, while the car's insurance runs.
TYPED_PICKUP='2028-02-07 10:30:00'
TYPED_RETURN='2028-02-10 10:30:00'
TYPED_LATER_PICKUP='2028-02-14 10:30:00'
CONTRACT_PICKUP="$(date -d 'next monday' +%F) 10:30:00"
CONTRACT_RETURN="$(date -d "${CONTRACT_PICKUP% *} + 3 days" +%F) 10:30:00"
CONTRACT_LATER_PICKUP="$(date -d "${CONTRACT_PICKUP% *} + 7 days" +%F) 10:30:00"

# Types a date and time as it is shown, separators and all, into the picker that the command
# REACH (run through eval) puts the focus in with its first section selected, and reads it back
# from there. A lost keystroke: reached again and typed again, more slowly, at most twice.
enter_datetime_as_shown() {
    local value=$1 reach=$2 got try
    eval "$reach"
    type_text "$value"
    got=$(field_text)
    for try in 1 2; do
        [ "$got" = "$value" ] && break
        log "retyping: the field held '$got' instead of '$value'"
        eval "$reach"
        xdotool type --delay $((15 + 40 * try)) -- "$value"
        got=$(field_text)
    done
    check_eq 'date and time typed as shown' "$got" "$value"
    keys End
}

# "yyyy-MM-dd hh:mm:ss" plus whole days.
days_after() { date -d "${1% *} ${1#* } $2 days" '+%F %T'; }

# A car of the demo office that is free now and has no booking.
free_demo_car() {
    sql "select \"车牌号码\" from \"车辆信息\" v where \"汽车状态\"='正常' and \"车牌号码\" not in ('$VEH_PLATE','$PICKUP_PLATE') and not exists (select 1 from \"预约信息\" b where b.\"车牌ID\"=v.\"车牌号码\") order by \"ID\" limit 1"
}

# The rent of DAYS weekdays of a car by the day at the customer's discount; the car's deposit.
weekday_rent() { amount "$MEM_RATE * $2 * $(sql "select \"日租金\" from \"车辆信息\" where \"车牌号码\"='$1'")"; }
car_deposit() { sql "select \"押金\" from \"车辆信息\" where \"车牌号码\"='$1'"; }

# Places in the editors' own coordinates: the number field (out of the tab order: reached by a
# click) and the mode box (a picker entered with Tab from it has its first section selected).
# The booking's estimate (Label1) sits just above the window's last line, "(*)为必填项".
BOOKING_NUMBER_AT=(190 50)
BOOKING_MODE_AT=(530 77)
BOOKING_ESTIMATE_ABOVE_BOTTOM=40
CONTRACT_NUMBER_AT=(200 50)
CONTRACT_MODE_AT=(590 77)

# The booking editor's estimate, selected and copied.
booking_estimate() {
    local height
    height=$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p')
    focus "$1"
    click_at "$1" 30 $((height - BOOKING_ESTIMATE_ABOVE_BOTTOM))
    field_text
}

check_estimate() {
    local what=$1 text=$2 rent=$3 deposit=$4
    case "$text" in
    "预计租金 $rent 元, 押金 $deposit 元."*) log "ok: $what: $text" ;;
    *) fail "$what: the estimate says '$text', expected 预计租金 $rent 元, 押金 $deposit 元. ..." ;;
    esac
}

typed_booking_period_and_number() {
    step 'a booking as the clerk types it: the number, the pick-up as shown, the return following, the estimate (日常业务 > 预约)'
    local plate customer editor no
    plate=$(free_demo_car)
    [ -n "$plate" ] || fail "the demo office has no free car without a booking"
    customer=$(sql "select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like '$CUS_NAME %'")
    menu_item 4 4
    editor=$(open_editor '^预约信息编辑')
    click_at "$editor" "${BOOKING_NUMBER_AT[@]}"
    check_eq 'booking number shown before it is stored' "$(field_text)" "$NUMBER_ON_SAVE"
    # Tab from the number reaches the customer box.
    keys Tab
    enter "$CUS_NAME" "$customer"
    keys Tab
    enter "$plate"
    keys Tab
    enter "$RENT_MODE"
    # The pickers are reached from the mode box: Tab to the pick-up, twice to the return.
    local pickup="click_at $editor ${BOOKING_MODE_AT[*]}; keys Tab" back="click_at $editor ${BOOKING_MODE_AT[*]}; keys Tab Tab"
    enter_datetime_as_shown "$TYPED_PICKUP" "$pickup"
    keys Tab
    # The pick-up moved past the return (tomorrow 09:00 to the day after): the return followed,
    # a day, the booking's first period, after the pick-up's day at 09:00 (the hour and minute
    # typed last left it after the pick-up).
    check_eq 'return after the typed pick-up' "$(field_text)" "$(days_after "${TYPED_PICKUP% *} 09:00:00" 1)"
    sleep 0.5
    check_estimate 'estimate for a day, without 合计费用' "$(booking_estimate "$editor")" \
        "$(weekday_rent "$plate" 1)" "$(car_deposit "$plate")"
    # The return typed three days on, then the pick-up moved past it: the return follows,
    # three days after it again.
    enter_datetime_as_shown "$TYPED_RETURN" "$back"
    enter_datetime_as_shown "$TYPED_LATER_PICKUP" "$pickup"
    keys Tab
    check_eq 'return after the pick-up moved past it' "$(field_text)" "$(days_after "$TYPED_LATER_PICKUP" 3)"
    sleep 0.5
    check_estimate 'estimate for three days, without 合计费用' "$(booking_estimate "$editor")" \
        "$(weekday_rent "$plate" 3)" "$(car_deposit "$plate")"
    snapshot typed-booking "$editor"
    focus "$editor"
    keys alt+a
    wait_window '^'"${CAPTION_TAG}"'$' >/dev/null
    no=$(sql "select \"预约编号\" from \"预约信息\" where \"车牌ID\"='$plate'")
    [ -n "$no" ] || fail "the booking of $plate was not stored"
    expect_message "预约成功, 预约编号 $no。是否继续新增?" n
    wait_window_gone "$editor" '^预约信息编辑'
    check_eq "booking $no as typed (取车时间|还车时间)" \
        "$(sql "select \"取车时间\",\"还车时间\" from \"预约信息\" where \"预约编号\"='$no'")" \
        "$TYPED_LATER_PICKUP|$(days_after "$TYPED_LATER_PICKUP" 3)"
}

typed_contract_period_and_number() {
    step 'a contract as the clerk types it: the number, the pick-up as shown, the return following, the rent (日常业务 > 租车)'
    local plate customer editor no
    plate=$(free_demo_car)
    [ -n "$plate" ] || fail "the demo office has no free car without a booking"
    customer=$(sql "select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like '$CUS_NAME %'")
    menu_item 4 0
    editor=$(open_editor '^汽车租赁信息编辑')
    click_at "$editor" "${CONTRACT_NUMBER_AT[@]}"
    check_eq 'contract number shown before it is stored' "$(field_text)" "$NUMBER_ON_SAVE"
    # Tab from the number reaches the vehicle box.
    keys Tab
    enter "$plate"
    keys Tab
    enter "$CUS_NAME" "$customer"
    keys Tab
    enter "$RENT_MODE"
    local pickup="click_at $editor ${CONTRACT_MODE_AT[*]}; keys Tab" back="click_at $editor ${CONTRACT_MODE_AT[*]}; keys Tab Tab"
    enter_datetime_as_shown "$CONTRACT_PICKUP" "$pickup"
    keys Tab
    # The return (now, as the pick-up was) followed to the day after the pick-up's.
    local ret
    ret=$(field_text)
    check_eq 'day of the return after the typed pick-up' "${ret% *}" "$(days_after "$CONTRACT_PICKUP" 1 | cut -d' ' -f1)"
    keys Tab
    enter "$RENT_PAPERS"
    keys Tab
    sleep 0.5
    # 租车费用计 follows the period; 合计费用 is not pressed.
    check_eq 'rent for a day, without 合计费用 (租车费用计)' "$(field_text)" "$(weekday_rent "$plate" 1)"
    enter_datetime_as_shown "$CONTRACT_RETURN" "$back"
    keys Tab Tab
    sleep 0.5
    check_eq 'rent for three days, without 合计费用 (租车费用计)' "$(field_text)" "$(weekday_rent "$plate" 3)"
    enter_datetime_as_shown "$CONTRACT_LATER_PICKUP" "$pickup"
    keys Tab
    check_eq 'return after the pick-up moved past it' "$(field_text)" "$(days_after "$CONTRACT_LATER_PICKUP" 3)"
    snapshot typed-contract "$editor"
    focus "$editor"
    keys alt+a
    expect_message '租车实收押金费用 少于汽车租金+汽车担保押金 默认为 他们的合计费用'
    wait_window '^'"${CAPTION_TAG}"'$' >/dev/null
    no=$(sql "select \"合同编号\" from \"汽车租赁信息\" where \"车牌ID\"='$plate' and \"合同状态\"='出租'")
    [ -n "$no" ] || fail "the contract for $plate was not stored"
    expect_message "$(printf '租车合同已保存, 合同编号: %s\n是否打印租车合同?' "$no")" n
    # Then, as the day's first contract did, the offer to add another.
    expect_message '新增记录成功,是否继续新增?' n
    wait_window_gone "$editor" '^汽车租赁信息编辑'
    check_eq "contract $no as typed (租车时间|还车时间|租车费用)" \
        "$(sql "select \"租车时间\",\"还车时间\",\"租车费用\" from \"汽车租赁信息\" where \"合同编号\"='$no'")" \
        "$CONTRACT_LATER_PICKUP|$(days_after "$CONTRACT_LATER_PICKUP" 3)|$(weekday_rent "$plate" 3)"
}
