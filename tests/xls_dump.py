#!/usr/bin/python3
"""Prints an Excel 97-2003 workbook as python3-xlrd reads it: one JSON object with the sheets
in order, each with its name and its rows (every cell as text: numbers as xlrd gives them,
empty cells as ""). Exit code 1 and the reader's message on standard error when xlrd refuses
the file. The tests read every workbook the program writes through this independent reader."""
import json
import sys

import xlrd


def text(cell):
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        value = cell.value
        return str(int(value)) if value == int(value) else repr(value)
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return ""
    return str(cell.value)


def main():
    try:
        book = xlrd.open_workbook(sys.argv[1], formatting_info=False)
    except Exception as error:  # xlrd raises many kinds; all mean "not readable"
        print(f"xlrd: {error}", file=sys.stderr)
        return 1
    sheets = []
    for sheet in book.sheets():
        rows = [[text(sheet.cell(r, c)) for c in range(sheet.row_len(r))] for r in range(sheet.nrows)]
        sheets.append({"name": sheet.name, "rows": rows})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
