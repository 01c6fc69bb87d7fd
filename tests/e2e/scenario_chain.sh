# Two counters of a chain on one database: workstation A (its branch chosen at its first
# sign-in) rents a car out to come back at B's branch; workstation B (its branch set in its
# settings file) takes it back and charges the one-way fee. Sourced by run_e2e_chain.sh after
# lib.sh, data.sh, scenario.sh, scenario_master_data.sh and scenario_renting.sh.

# A workstation: a copy of the program in a folder of its own, beside its settings file.
workstation() {
    local name=$1 branch=${2:-}
    mkdir -p "$OUT/ws-$name"
    cp "$CARRENTAL" "$OUT/ws-$name/carrental"
    printf '[UserDefault]\nDataBaseFilePath=%s\n' "$DB" >"$OUT/ws-$name/UserDefault.ini"
    [ -z "$branch" ] || printf '网点=%s\n' "$branch" >>"$OUT/ws-$name/UserDefault.ini"
}

# The text of the focused field, or nothing when it has none to copy; never fails.
peek_field() {
    local i
    clip_clear
    keys ctrl+a ctrl+c
    for ((i = 0; i < 10; i++)); do
        clip_has_text && break
        sleep 0.1
    done
    "$CLIPBOARD_TOOL" 2>/dev/null | tr -d '\r'
}

# Tab until the focused field holds TEXT (at most MAX times); fails when none does.
tab_to_text() {
    local text=$1 max=$2 i
    for ((i = 0; i < max; i++)); do
        [ "$(peek_field)" = "$text" ] && return 0
        keys Tab
    done
    return 1
}

setting_of() { sed -n "s/^$2=//p" "$OUT/ws-$1/UserDefault.ini"; }

# What the run works with, read from the demo chain: A's branch is the first (the first choice
# offered), B's another with a one-way fee from A; a car standing at A, free and not booked, not
# moving; a customer who may rent.
choose_chain_data() {
    BRANCH_A=$(sql "select \"网点名称\" from \"网点信息\" order by \"ID\" limit 1")
    BRANCH_A_ID=$(sql "select \"ID\" from \"网点信息\" order by \"ID\" limit 1")
    BRANCH_B_ID=$(sql "select \"还车网点ID\" from \"异地还车费\" where \"取车网点ID\"=$BRANCH_A_ID and \"费用\">0 order by \"还车网点ID\" limit 1")
    [ -n "$BRANCH_B_ID" ] || fail "the demo chain has no one-way fee from its first branch"
    BRANCH_B=$(sql "select \"网点名称\" from \"网点信息\" where \"ID\"=$BRANCH_B_ID")
    ONE_WAY_FEE=$(sql "select \"费用\" from \"异地还车费\" where \"取车网点ID\"=$BRANCH_A_ID and \"还车网点ID\"=$BRANCH_B_ID")
    ONE_WAY_FEE=$(amount "$ONE_WAY_FEE")
    CHAIN_PLATE=$(sql "select v.\"车牌号码\" from \"车辆信息\" v join \"车辆网点\" n on n.\"车辆ID\"=v.\"ID\" where n.\"当前网点ID\"=$BRANCH_A_ID and v.\"汽车状态\"='正常' and not exists (select 1 from \"预约信息\" b where b.\"车牌ID\"=v.\"车牌号码\") and not exists (select 1 from \"调车记录\" t where t.\"车辆ID\"=v.\"ID\" and t.\"调车状态\"='在途') and coalesce((select f.\"保险到期\" from \"车辆证件\" f where f.\"车辆ID\"=v.\"ID\"),'9999') > date('now','+60 days') and coalesce((select f.\"年检到期\" from \"车辆证件\" f where f.\"车辆ID\"=v.\"ID\"),'9999') > date('now','+60 days') order by v.\"ID\" limit 1")
    [ -n "$CHAIN_PLATE" ] || fail "the demo chain has no free car at $BRANCH_A"
    CHAIN_CUSTOMER=$(sql "select \"客户名称\" from \"客户信息\" c where not exists (select 1 from \"客户资质\" q where q.\"客户ID\"=c.\"ID\" and (q.\"禁止租车\"='是' or q.\"驾驶证到期\" < date('now','+60 days'))) and (select count(*) from \"客户信息\" d where d.\"客户名称\" like c.\"客户名称\" || '%')=1 order by c.\"ID\" limit 1")
    [ -n "$CHAIN_CUSTOMER" ] || fail "the demo chain has no customer who may rent"
    CHAIN_CUSTOMER_TEXT=$(sql "select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like '$CHAIN_CUSTOMER %'")
    # Everything typed that data.sh does not hold, for the key map.
    CHAIN_TYPED="$BRANCH_A $BRANCH_B $CHAIN_PLATE $CHAIN_CUSTOMER 不存在的网点"
    log "A: $BRANCH_A ($BRANCH_A_ID), B: $BRANCH_B ($BRANCH_B_ID), one-way fee $ONE_WAY_FEE, car $CHAIN_PLATE, customer $CHAIN_CUSTOMER"
}

# Signs in with the preset name and the built-in password. QUESTION: what must come between the
# password and the main window (a function), if anything.
chain_sign_in() {
    local question=${1:-}
    local login
    login=$(wait_window '^用户登陆')
    focus "$login"
    type_text 'kelpo'
    keys Return
    [ -z "$question" ] || "$question"
    MAIN_WINDOW=$(wait_window '^Code')
    wait_window_gone "$login" '^用户登陆'
    expect_message "$(printf '您用的是初始密码,人人都知道它,为了安全请尽快修改。\n现在就修改吗?')" n
    focus "$MAIN_WINDOW"
    wait_title "$MAIN_WINDOW" "Code-${CAPTION_TAG}"
    # The due list may open by itself inside the main window (contracts due, cars arriving):
    # let it come before the menus are used, so that it does not come in front of them later.
    sleep 2
    focus "$MAIN_WINDOW"
}

# A workstation set to a branch the database does not have is not signed in.
sign_in_refused_for_unknown_branch() {
    step 'sign-in refused for a branch the database does not have'
    workstation c '不存在的网点'
    start_program "$OUT/ws-c/carrental"
    local login
    login=$(wait_window '^用户登陆')
    focus "$login"
    type_text 'kelpo'
    keys Return
    local box
    box=$(wait_window "^${CAPTION_TAG}\$")
    focus "$box"
    read_message_box "$box"
    case "$MESSAGE_TEXT" in
    '本工作站设置的网点“不存在的网点”在数据库中没有, 不能登录。'*) log "message: $(printf '%s' "$MESSAGE_TEXT" | tr '\n' ' ')" ;;
    *) fail "message box says '$MESSAGE_TEXT', expected the refusal of 不存在的网点" ;;
    esac
    keys Return
    wait_window_gone "$box" "^${CAPTION_TAG}\$"
    [ -z "$(find_window '^Code')" ] || fail "the main window opened for an unknown branch"
    focus "$login"
    keys Escape
    wait_program_end
    check_eq 'the setting is left as it was' "$(setting_of c 网点)" '不存在的网点'
}

# The first sign-in on the chain: the branch asked for from the list (the first offered first).
choose_branch_a() {
    local box
    box=$(wait_window "^${CAPTION_TAG}\$")
    focus "$box"
    screenshot branch-choice "$box"
    clip_clear
    keys ctrl+c
    keys Return
    wait_window_gone "$box" "^${CAPTION_TAG}\$"
}

sign_in_at_a() {
    step "workstation A: the first sign-in asks for the branch"
    workstation a
    start_program "$OUT/ws-a/carrental"
    chain_sign_in choose_branch_a
    check_eq "workstation A's setting 网点" "$(setting_of a 网点)" "$BRANCH_A"
}

one_way_rent_at_a() {
    step "workstation A: rent $CHAIN_PLATE out at $BRANCH_A, to come back at $BRANCH_B"
    CHAIN_START="$(date -d '-1 hour' '+%F %H:%M'):00"
    CHAIN_END="$(date -d '+1 day' '+%F %H:%M'):00"
    menu_item 4 0
    local editor
    editor=$(open_editor '^汽车租赁信息编辑')
    enter "$CHAIN_PLATE"
    keys Tab
    enter "$CHAIN_CUSTOMER" "$CHAIN_CUSTOMER_TEXT"
    keys Tab
    enter "$RENT_MODE"
    keys Tab
    enter_datetime "$CHAIN_START"
    keys Tab
    enter_datetime "$CHAIN_END"
    keys Tab
    enter "$RENT_PAPERS"
    # The rent computed, the deposit received above rent and deposit.
    keys Tab Tab
    enter '99999'
    # On past 合计费用 and the figures out to the return branch: B's, its fee shown.
    keys Tab Tab Tab Tab
    check_eq 'return branch preset: this one (还车网点)' "$(field_text)" "$BRANCH_A"
    keys ctrl+a
    enter "$BRANCH_B"
    keys Tab
    check_eq 'one-way fee shown (异地还车费)' "$(field_text)" "$ONE_WAY_FEE"
    screenshot chain-rental-editor "$editor"
    keys alt+a
    wait_window "^${CAPTION_TAG}\$" >/dev/null
    CHAIN_CONTRACT_ID=$(sql "select \"ID\" from \"汽车租赁信息\" where \"车牌ID\"='$CHAIN_PLATE' and \"合同状态\"='出租'")
    [ -n "$CHAIN_CONTRACT_ID" ] || fail "no open contract for $CHAIN_PLATE"
    local number
    number=$(sql "select \"合同编号\" from \"汽车租赁信息\" where \"ID\"=$CHAIN_CONTRACT_ID")
    CHAIN_CONTRACT_NO=$number
    expect_message "$(printf '租车合同已保存, 合同编号: %s\n是否打印租车合同?' "$number")" n
    expect_message '新增记录成功,是否继续新增?' n
    wait_window_gone "$editor" '^汽车租赁信息编辑'
    check_eq 'the contract'"'"'s branches and fee (取车网点ID|还车网点ID|异地还车费)' \
        "$(sql "select \"取车网点ID\",\"还车网点ID\",\"异地还车费\" from \"合同条款\" where \"合同ID\"=$CHAIN_CONTRACT_ID")" \
        "$BRANCH_A_ID|$BRANCH_B_ID|$ONE_WAY_FEE"
    step 'workstation A signs out'
    quit_program
}

one_way_return_at_b() {
    step "workstation B ($BRANCH_B from its settings file): no question at sign-in"
    workstation b "$BRANCH_B"
    start_program "$OUT/ws-b/carrental"
    chain_sign_in
    step "workstation B: take $CHAIN_PLATE back, the one-way fee charged"
    menu_item 4 2
    # This branch's list: the contract agreed to come back here is in it.
    grid_select_row "$RETURN_LIST_ROW1_Y"
    keys Home Right
    click_at "$MAIN_WINDOW" "${RETURN_LIST_VALUE_BOX[@]}"
    enter "$CHAIN_CONTRACT_NO"
    keys Return
    grid_select_row "$RETURN_LIST_ROW1_Y"
    check_eq 'return list: 合同编号' "$(grid_cell 1)" "$CHAIN_CONTRACT_NO"
    double_click_at "$MAIN_WINDOW" "$GRID_COLUMN1_X" "$RETURN_LIST_ROW1_Y"
    local settle
    settle=$(wait_window '^当前编辑记录')
    focus "$settle"
    # Back now. The double-click's last press may have put the focus in the field under the
    # pointer: Tab on to the actual return branch, preset to this one.
    tab_to_text "$BRANCH_B" 20 || fail "no field of the settlement holds $BRANCH_B (实际还车网点)"
    log "ok: actual return branch preset: this one (实际还车网点) = $BRANCH_B"
    keys Tab
    check_eq 'one-way fee (异地还车费)' "$(field_text)" "$ONE_WAY_FEE"
    # On past 实际租车费用, the summary, 关闭(&C) and 确定还车(&S) to 合计费用; Space presses it.
    keys Tab Tab Tab Tab Tab space
    no_message_box
    # Back past 确定还车(&S) and 关闭(&C) to the summary: the one-way fee has its line.
    keys shift+Tab shift+Tab shift+Tab
    local summary
    summary=$(field_text)
    case "$summary" in
    *"$BRANCH_A → $BRANCH_B"*"$ONE_WAY_FEE"*) log "ok: the summary names the one-way fee" ;;
    *) fail "the settlement summary has no one-way line: '$summary'" ;;
    esac
    screenshot chain-return-settlement "$settle"
    keys alt+s
    expect_message '还车结算已保存, 是否打印还车结算单?' n
    wait_window_gone "$settle" '^当前编辑记录'
    check_eq 'the contract settled' "$(sql "select \"合同状态\" from \"汽车租赁信息\" where \"ID\"=$CHAIN_CONTRACT_ID")" '归还'
    check_eq 'returned at B, the fee kept (实际还车网点ID|异地还车费)' \
        "$(sql "select \"实际还车网点ID\",\"异地还车费\" from \"合同条款\" where \"合同ID\"=$CHAIN_CONTRACT_ID")" \
        "$BRANCH_B_ID|$ONE_WAY_FEE"
    check_eq 'the car now stands at B (当前网点ID)' \
        "$(sql "select n.\"当前网点ID\" from \"车辆网点\" n join \"车辆信息\" v on v.\"ID\"=n.\"车辆ID\" where v.\"车牌号码\"='$CHAIN_PLATE'")" \
        "$BRANCH_B_ID"
    # Back early, nothing else charged: the rent over the time out and the one-way fee.
    local actual rent
    actual=$(sql "select \"实际租车费用\" from \"汽车租赁信息\" where \"ID\"=$CHAIN_CONTRACT_ID")
    rent=$(sql "select \"结算租金\" from \"合同条款\" where \"合同ID\"=$CHAIN_CONTRACT_ID")
    check_eq 'the actual fee holds the one-way fee' "$(amount "$actual - $rent")" "$ONE_WAY_FEE"
}

# The transfer list has no caption bar above its grid: its first row is that much higher.
TRANSFER_LIST_ROW1_Y=106

transfer_id_of_car() {
    sql "select t.\"ID\" from \"调车记录\" t join \"车辆信息\" v on v.\"ID\"=t.\"车辆ID\" where v.\"车牌号码\"='$CHAIN_PLATE' order by t.\"ID\" desc limit 1"
}

# B sends the car back to A (日常业务 > 调车); A, signed in again, takes it in from its transfer
# list (日常业务 > 调车记录管理).
transfer_back_to_a() {
    step "workstation B: send $CHAIN_PLATE to $BRANCH_A (调车)"
    menu_item 4 7
    local editor
    editor=$(open_editor '^调车')
    enter "$CHAIN_PLATE"
    keys Tab
    enter "$BRANCH_A"
    keys Tab
    screenshot chain-transfer "$editor"
    keys alt+t
    expect_message "车辆 $CHAIN_PLATE 已从 $BRANCH_B 调往 $BRANCH_A, 是否继续调车?" n
    wait_window_gone "$editor" '^调车'
    local id
    id=$(transfer_id_of_car)
    check_eq 'the transfer under way (调出网点ID|调入网点ID|调车状态|经办人)' \
        "$(sql "select \"调出网点ID\",\"调入网点ID\",\"调车状态\",\"经办人\" from \"调车记录\" where \"ID\"=$id")" \
        "$BRANCH_B_ID|$BRANCH_A_ID|在途|admin"
    step 'workstation B signs out'
    quit_program

    step "workstation A: $CHAIN_PLATE arrives (调车记录管理 > 调车到达)"
    start_program "$OUT/ws-a/carrental"
    chain_sign_in
    menu_item 4 8
    # The latest transfer first.
    grid_select_row "$TRANSFER_LIST_ROW1_Y"
    check_eq 'transfer list, first row: 车牌号码' "$(grid_cell 1)" "$CHAIN_PLATE"
    check_eq 'transfer list, first row: 调车状态' "$(grid_cell 7)" '在途'
    keys alt+r
    expect_message "车辆 $CHAIN_PLATE ($BRANCH_B → $BRANCH_A) 已到达吗?"
    check_eq 'the transfer arrived' "$(sql "select \"调车状态\" from \"调车记录\" where \"ID\"=$id")" '已到达'
    check_eq 'the car stands at A again (当前网点ID)' \
        "$(sql "select n.\"当前网点ID\" from \"车辆网点\" n join \"车辆信息\" v on v.\"ID\"=n.\"车辆ID\" where v.\"车牌号码\"='$CHAIN_PLATE'")" \
        "$BRANCH_A_ID"
    grid_select_row "$TRANSFER_LIST_ROW1_Y"
    check_eq 'transfer list read again: 调车状态' "$(grid_cell 7)" '已到达'
    screenshot chain-transfer-list "$MAIN_WINDOW"
    step 'workstation A signs out'
    quit_program
}

run_chain_scenario() {
    sign_in_refused_for_unknown_branch
    sign_in_at_a
    one_way_rent_at_a
    one_way_return_at_b
    transfer_back_to_a
}
