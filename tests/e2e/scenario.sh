# The operator's day, step by step. Sourced by run_e2e.sh after lib.sh and data.sh.

MAIN_WINDOW=

sign_in() {
    step 'sign in'
    local login
    login=$(wait_window '^用户登陆')
    check_eq 'sign-in caption' "$(xdotool getwindowname "$login")" "用户登陆-${CAPTION_TAG}"
    # The focus starts in the password box with the preset texts; Enter signs in from there.
    focus "$login"
    screenshot sign-in "$login"
    keys Return
    MAIN_WINDOW=$(wait_window '^Code')
    wait_window_gone "$login" '^用户登陆'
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
# must then hold (a combo completes a typed prefix), by default the value itself. A keystroke
# lost on the way is typed once more, and said so in the log.
enter() {
    local value=$1 shown=${2:-$1} got
    type_text "$value"
    got=$(field_text)
    if [ "$got" != "$shown" ]; then
        log "retyping: the field held '$got' instead of '$shown'"
        keys ctrl+a BackSpace
        type_text "$value"
        got=$(field_text)
    fi
    check_eq 'typed' "$got" "$shown"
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
    printf '%s
' "$editor"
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
    add_and_close "$editor" '^客户信息编辑'
}

add_vehicle() {
    step 'add a vehicle (车辆信息(&A) > 车辆信息添加)'
    focus "$MAIN_WINDOW"
    keys alt+a Return
    local editor
    editor=$(open_editor '^车辆信息编辑')
    # Insurer, free place and dealer come from combos; Enter moves on from each.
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
# The middle of grid column 1 (columns are 100 pixels wide).
GRID_COLUMN1_X=155

# Filters the list in front: column name into the column box, value into the value box, Enter.
# Reading the column box back proves the list window is open and has the focus.
list_filter() {
    local column=$1 value=$2
    focus "$MAIN_WINDOW"
    keys ctrl+a
    type_text "$column"
    check_eq 'filter column' "$(field_text)" "$column"
    keys Tab ctrl+a
    type_text "$value"
    keys Return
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
    click_at "$MAIN_WINDOW" 55 108
    grid_select_row "$LIST_ROW1_Y"
    check_eq 'vehicle list sorted by ID, descending: first row' "$(grid_cell 4)" "$VEH_PLATE"
    screenshot main-window-list "$MAIN_WINDOW"
    # Esc closes the list window (关闭(&C) is its cancel button).
    keys Escape
}

run_scenario() {
    sign_in
    add_insurer
    add_dealer
    add_garage
    add_member_type
    add_customer
    add_vehicle
    show_vehicle_list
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

check_database() {
    check_master_data
}

check_workbook() {
    :
}

# "退出系统(&X)" from the system menu, by its access keys.
quit_program() {
    focus "$MAIN_WINDOW"
    keys alt+f x
    wait_until 'the program to end' "$E2E_TIMEOUT" bash -c "! kill -0 $APP_PID 2>/dev/null"
    local rc=0
    wait "$APP_PID" 2>/dev/null || rc=$?
    check_eq 'exit code of the program' "$rc" 0
}
