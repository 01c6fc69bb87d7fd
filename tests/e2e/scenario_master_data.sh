# The master data the day needs, entered through the editors, and the list windows that show it.
# Sourced by run_e2e.sh after scenario.sh.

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
