# What the day left behind: the stored records, the printed query and workbook, the papers, and
# who may drive what. Sourced by run_e2e.sh after scenario.sh.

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
