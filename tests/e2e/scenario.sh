# The operator's day, step by step: signing in, the menus and the editors' fields here, the
# steps themselves in scenario_*.sh, run_scenario calling them in the day's order. Sourced by
# run_e2e.sh after lib.sh and data.sh.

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
# HIDDEN_TOP_MENU: the number of a top menu the signed-in role is not shown (the ones after it
# move one to the left).
menu_item() {
    local top=$1 down=$2 i
    if [ -n "${HIDDEN_TOP_MENU:-}" ] && [ "$top" -gt "$HIDDEN_TOP_MENU" ]; then top=$((top - 1)); fi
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
