# Helpers of the end-to-end run: a private X server, the program under it, waiting for windows,
# typing, reading back through the clipboard, screenshots and checks. Sourced by run_e2e.sh,
# which sets OUT (the run's folder, kept after the run), CLIPBOARD_TOOL and the program paths.

E2E_TIMEOUT=${E2E_TIMEOUT:-30}      # seconds to wait for anything the program should do
CAPTION_TAG='-设计制作Tavrel演示版本' # the title of every message box
XVFB_PID=
APP_PID=
STEP='start'

log() { printf '[e2e %5ss] %s\n' "$SECONDS" "$*" | tee -a "$OUT/e2e.log" >&2; }

step() {
    STEP=$1
    log "== $1"
}

# Ends the run as failed: the screen of the moment and the program's output stay in $OUT.
fail() {
    trap - ERR
    # A failure inside a command substitution ends that subshell first; its caller then ends
    # quietly here.
    [ -e "$OUT/.failed" ] && exit 1
    : >"$OUT/.failed"
    log "FAILED in step '$STEP': $*"
    if [ -n "${DISPLAY:-}" ] && [ -n "$XVFB_PID" ]; then
        import -window root "$OUT/failure.png" 2>/dev/null && log "screen of the moment: $OUT/failure.png"
        local box text
        box=$(message_box)
        if [ -n "$box" ]; then
            text=$(peek_message "$box")
            log "a message box is open: ${text:-(its text could not be read)}"
        fi
    fi
    for f in "$OUT/program.stdout" "$OUT/program.stderr"; do
        [ -s "$f" ] && { log "--- $f"; tail -n 40 "$f" | tee -a "$OUT/e2e.log" >&2; }
    done
    exit 1
}

cleanup() {
    local rc=$?
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
    if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    return $rc
}

# Polls a command until it succeeds; fails the run after $2 seconds (default E2E_TIMEOUT).
wait_until() {
    local what=$1 timeout=${2:-$E2E_TIMEOUT}
    shift 2
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${timeout}s waiting for $what"
        sleep 0.1
    done
}

# --- the X server -------------------------------------------------------------------------

# Xvfb on a display number it picks itself, without a window manager. -noreset keeps the key
# map when the last client goes.
start_xserver() {
    : >"$OUT/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$OUT/display" \
        >"$OUT/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_until "the X server" 20 grep -q '[0-9]' "$OUT/display"
    DISPLAY=:$(tr -dc '0-9' <"$OUT/display")
    export DISPLAY
    wait_until "the X server to answer" 20 xdotool getmouselocation >/dev/null 2>&1
    log "X server on $DISPLAY"
}

# Puts every character of the given text on a key of its own (see make_keymap.py).
load_keymap() {
    mkdir -p "$OUT/xkb/symbols"
    printf '%s' "$1" | /usr/bin/python3 "$E2E_DIR/make_keymap.py" >"$OUT/xkb/symbols/e2e" ||
        fail "could not build the key map"
    setxkbmap -print | sed 's/\(xkb_symbols *{ *include "[^"]*\)"/\1+e2e(typing)"/' |
        xkbcomp -w 0 -I"$OUT/xkb" - "$DISPLAY" 2>>"$OUT/xvfb.log" || fail "could not load the key map"
}

# --- the program --------------------------------------------------------------------------

# Starts the program in a clean environment: HOME and the XDG folders inside the run, an
# xdg-open that only notes what it was asked to open, so no viewer starts, and no print server,
# so papers go to PDF files without a question.
start_program() {
    local app=$1
    env -i PATH="$OUT/bin:/usr/local/bin:/usr/bin:/bin" HOME="$OUT/home" LANG=C.UTF-8 \
        DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$OUT/home/.config" \
        XDG_DATA_HOME="$OUT/home/.local/share" XDG_CACHE_HOME="$OUT/home/.cache" \
        XDG_RUNTIME_DIR="$OUT/runtime" CUPS_SERVER="$OUT/runtime/no-print-server" \
        CARRENTAL_DRAWN_TEXTS="$OUT/drawn-texts.tsv" \
        "$app" -stylesheet "$E2E_DIR/e2e.qss" >>"$OUT/program.stdout" 2>>"$OUT/program.stderr" &
    APP_PID=$!
    log "program started (pid $APP_PID)"
}

program_alive() { kill -0 "$APP_PID" 2>/dev/null; }

program_ended() { ! program_alive; }

# Waits for the program to end by itself; its exit code goes into PROGRAM_RC.
wait_program_end() {
    wait_until 'the program to end' "$E2E_TIMEOUT" program_ended
    PROGRAM_RC=0
    wait "$APP_PID" 2>/dev/null || PROGRAM_RC=$?
    APP_PID=
}

# --- windows ------------------------------------------------------------------------------

# The id of the visible window whose title matches the pattern (a regular expression).
find_window() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true
}

# Waits for a window and prints its id.
wait_window() {
    local pattern=$1 timeout=${2:-$E2E_TIMEOUT} id deadline=$((SECONDS + ${2:-$E2E_TIMEOUT}))
    while :; do
        program_alive || fail "the program ended while waiting for a window '$pattern'"
        id=$(find_window "$pattern")
        [ -n "$id" ] && { printf '%s\n' "$id"; return 0; }
        [ "$pattern" = "^${CAPTION_TAG}\$" ] || [ -z "$(message_box)" ] ||
            fail "a message box came instead of a window '$pattern'"
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${timeout}s waiting for a window '$pattern'"
        sleep 0.1
    done
}

window_gone() { ! xdotool search --onlyvisible --name "$2" 2>/dev/null | grep -qx "$1"; }

wait_window_gone() {
    wait_until "the window '$2' to close" "$E2E_TIMEOUT" window_gone "$1" "$2"
}

# With no window manager nobody hands the focus back when a dialog closes: give it explicitly.
focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || fail "could not focus window $1"
}

keys() { xdotool key --delay 40 "$@"; }

type_text() { xdotool type --delay 15 -- "$1"; }

# Clicks at a point of a window (coordinates inside the window).
click_at() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

double_click_at() {
    xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 80 1
}

# --- reading back ---------------------------------------------------------------------------

clip_clear() { "$CLIPBOARD_TOOL" --clear 2>/dev/null; }

clip_has_text() { [ -n "$("$CLIPBOARD_TOOL" 2>/dev/null)" ]; }

# Prints what the program put on the clipboard (carriage returns dropped).
clip_read() {
    wait_until "the program to copy text" 10 clip_has_text
    "$CLIPBOARD_TOOL" 2>/dev/null | tr -d '\r'
}

# Copies the text of the focused field (Ctrl+A, Ctrl+C) and prints it.
field_text() {
    clip_clear
    keys ctrl+a ctrl+c
    clip_read
}

# --- message boxes ----------------------------------------------------------------------------

message_box() { find_window "^${CAPTION_TAG}\$"; }

# Puts the text of the focused message box BOX into MESSAGE_TEXT. The message text is
# selectable (e2e.qss): click it, select all, copy.
read_message_box() {
    local box=$1
    clip_clear
    click_at "$box" 70 18
    keys ctrl+a ctrl+c
    MESSAGE_TEXT=$(clip_read)
}

# Waits for the next message box, checks its text and answers it with the given key
# (Return: the default button, OK or 是; n: 否).
expect_message() {
    local expected=$1 answer=${2:-Return} box text
    box=$(wait_window "^${CAPTION_TAG}\$")
    focus "$box"
    read_message_box "$box"
    text=$MESSAGE_TEXT
    [ "$text" = "$expected" ] || fail "message box says '$text', expected '$expected'"
    log "message: $(printf '%s' "$text" | tr '\n' ' ')"
    LAST_MESSAGE_BOX=$box
    keys "$answer"
    wait_window_gone "$box" "^${CAPTION_TAG}\$"
}

# The text of an open message box, or nothing; never fails.
peek_message() {
    local box=$1 i
    xdotool windowfocus --sync "$box" 2>/dev/null || return 0
    clip_clear
    click_at "$box" 70 18
    xdotool key ctrl+a ctrl+c
    for ((i = 0; i < 30; i++)); do
        clip_has_text && break
        sleep 0.1
    done
    "$CLIPBOARD_TOOL" 2>/dev/null | tr -d '\r' | tr '\n' ' '
}

no_message_box() {
    local box
    box=$(message_box)
    [ -z "$box" ] || fail "unexpected message box"
}

# --- pictures ---------------------------------------------------------------------------------

# Saves a picture of one window (or the whole screen) as FOLDER/NAME.png.
picture() {
    local folder=$1 name=$2 window=${3:-root}
    mkdir -p "$folder"
    xdotool mousemove 1020 764 # no hover highlight in the picture
    sleep 0.3                  # let the last repaint reach the screen
    import -window "$window" -strip "$folder/$name.png" || fail "could not take the picture $name"
    log "picture $folder/$name.png"
}

# A picture for the README ($OUT/screens, copied to docs/screenshots after a passing run), in
# 256 colours to keep the repository small.
screenshot() {
    picture "$OUT/screens" "$@"
    convert "$OUT/screens/$1.png" -strip -colors 256 "PNG8:$OUT/screens/$1.png" || fail "could not shrink $1.png"
}
# A picture of a step, kept in $OUT/steps only.
snapshot() { picture "$OUT/steps" "$@"; }

# --- checks -----------------------------------------------------------------------------------

# One value from the database file.
sql() { sqlite3 -batch -noheader -readonly "$DB" "$1"; }

window_title_is() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; }

# Waits for a window's title to become the expected text.
wait_title() {
    local window=$1 expected=$2
    wait_until "the title '$expected'" "$E2E_TIMEOUT" window_title_is "$window" "$expected"
    log "ok: title $expected"
}

check_eq() {
    local what=$1 actual=$2 expected=$3
    [ "$actual" = "$expected" ] || fail "$what: got '$actual', expected '$expected'"
    log "ok: $what = $actual"
}
