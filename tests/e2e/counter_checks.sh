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
