#!/usr/bin/python3
"""The peer of the program's Excel export in bench_export: the lines of its CSV export (UTF-8
with a byte-order mark) written as an Excel 97-2003 workbook with xlwt, laid out as the program
lays them out: sheet REPORT with the column names F0, F1, ... in its first row, then the lines,
continuing on REPORT2, REPORT3, ... under the same first row past 65,536 rows; empty cells are
not written.

Prints one line: the seconds the workbook took (made and saved, from the lines in memory), the
peak resident memory in kB before and after, and the file's size in bytes.

Usage: xlwt_export.py LINES.csv OUT.xls COLUMNS"""
import csv
import os
import resource
import sys
import time

import xlwt

ROWS_PER_SHEET = 65536


def peak_kb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss


def main():
    source, target, columns = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(source, newline="", encoding="utf-8-sig") as f:
        lines = list(csv.reader(f))
    base = peak_kb()

    start = time.perf_counter()
    book = xlwt.Workbook(encoding="utf-8")
    header = ["F%d" % c for c in range(columns)]
    per_sheet = ROWS_PER_SHEET - 1
    for part, first in enumerate(range(0, max(len(lines), 1), per_sheet)):
        sheet = book.add_sheet("REPORT" if part == 0 else "REPORT%d" % (part + 1))
        for r, cells in enumerate([header] + lines[first:first + per_sheet]):
            for c, text in enumerate(cells):
                if text:
                    sheet.write(r, c, text)
    book.save(target)
    seconds = time.perf_counter() - start

    print(f"{seconds:.6f} {peak_kb()} {base} {os.path.getsize(target)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
