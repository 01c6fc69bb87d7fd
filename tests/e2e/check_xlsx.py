#!/usr/bin/python3
"""Reads the workbook that 打印(&P) wrote for the query window with openpyxl and compares it with
the view it printed, read from the database file.

    check_xlsx.py WORKBOOK DATABASE CONTRACT_NUMBER [COLUMN=VALUE ...]

Checks: the header row is the view's columns in order; one row per record of the view, every
cell equal to the stored value (numbers as numbers, dates as the text "yyyy-mm-dd hh:mm:ss",
texts as texts, a null as an empty cell); and the row of the run's contract shows the given
texts and figures (a number cell is compared in its plain decimal form).
"""
import re
import sqlite3
import sys

import openpyxl

DATE_TEXT = re.compile(r"^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$")


def fail(message: str) -> None:
    print(f"check_xlsx: {message}", file=sys.stderr)
    sys.exit(1)


def main() -> None:
    if len(sys.argv) < 4:
        fail("usage: check_xlsx.py WORKBOOK DATABASE CONTRACT_NUMBER [COLUMN=VALUE ...]")
    workbook_path, database_path, contract = sys.argv[1:4]
    expected = dict(pair.split("=", 1) for pair in sys.argv[4:])

    book = openpyxl.load_workbook(workbook_path, read_only=True)
    sheet = book.worksheets[0]
    rows = [list(r) for r in sheet.iter_rows(values_only=True)]
    if not rows:
        fail("the sheet is empty")

    db = sqlite3.connect(f"file:{database_path}?mode=ro", uri=True)
    cursor = db.execute('select * from "vFind"')
    columns = [d[0] for d in cursor.description]
    records = cursor.fetchall()
    # The view's dates are the contract's date columns.
    table_info = db.execute("select name, type from pragma_table_info('汽车租赁信息')").fetchall()
    date_columns = {name for name, kind in table_info if (kind or "").upper().startswith("DATE")} & set(columns)

    header = rows[0]
    if header != columns:
        fail(f"header row {header} is not the view's columns {columns}")
    print(f"check_xlsx: header row has the {len(columns)} columns of vFind: {', '.join(columns)}")

    body = rows[1:]
    if len(body) != len(records):
        fail(f"{len(body)} rows under the header, the view has {len(records)} records")
    id_at = columns.index("ID")
    by_id = {row[id_at]: row for row in body}
    for record in records:
        row = by_id.get(record[id_at])
        if row is None:
            fail(f"no row for the record ID {record[id_at]}")
        for name, stored, cell in zip(columns, record, row):
            if stored is None or stored == "":
                ok = cell is None or cell == ""
            elif name in date_columns:
                ok = isinstance(cell, str) and DATE_TEXT.match(cell) and cell == stored
            elif isinstance(stored, (int, float)):
                ok = isinstance(cell, (int, float)) and not isinstance(cell, bool) and cell == stored
            else:
                ok = cell == str(stored)
            if not ok:
                fail(f"record ID {record[id_at]}, column {name}: cell {cell!r}, stored {stored!r}")
    print(f"check_xlsx: {len(records)} rows, every cell equal to the stored value")

    contract_at = columns.index("合同编号")
    ours = [row for row in body if str(row[contract_at]) == contract]
    if len(ours) != 1:
        fail(f"{len(ours)} rows for the contract {contract}")
    row = dict(zip(columns, ours[0]))
    for name, value in expected.items():
        if name not in row:
            fail(f"no column {name}")
        cell = row[name]
        shown = f"{cell:.15g}" if isinstance(cell, (int, float)) and not isinstance(cell, bool) else cell
        if shown != value:
            fail(f"contract {contract}, column {name}: cell {cell!r}, expected {value!r}")
        print(f"check_xlsx: contract {contract} {name} = {cell!r}")
    for name in sorted(date_columns):
        cell = row.get(name)
        if not (isinstance(cell, str) and DATE_TEXT.match(cell)):
            fail(f"contract {contract}, date column {name}: {cell!r} is not 'yyyy-mm-dd hh:mm:ss'")


if __name__ == "__main__":
    main()
