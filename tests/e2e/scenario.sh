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

run_scenario() {
    sign_in
}

check_database() {
    step 'database'
    check_eq 'administrators' "$(sql 'select count(*) from "管理员信息"')" 1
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
