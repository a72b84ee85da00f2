#pragma once
// The table strings of DocAddTable: a format "<1800|>850|>700|>1100;" (alignment mark and
// width in twips per column) and rows "物料名|單價|數量|金額;" (cells separated by the column
// separator, rows ended by the row separator).

#include "platform/document/DocumentModel.h"

#include <QStringView>

#include <vector>

namespace vrm::doc {

struct TableColumn {
    HAlign align = HAlign::Left;
    int width = 0;  // twips
};

// The columns of a format: "<" left, ">" right, "^" centred, no mark left. Anything after the
// first row separator is ignored, as is an empty column before it. Throws Failure for
// a format without columns or with a column that is not a mark and a whole number.
std::vector<TableColumn> parseTableFormat(QStringView format, QChar colSep, QChar rowSep);

// Calls f(row) for each row of a header or body string. "" has no rows; one trailing row
// separator ends the last row; ";" is one empty row.
template <class F>
void forEachTableRow(QStringView rows, QChar rowSep, F&& f) {
    if (rows.isEmpty()) return;
    if (rows.endsWith(rowSep)) rows.chop(1);
    qsizetype from = 0;
    for (;;) {
        const qsizetype to = rows.indexOf(rowSep, from);
        if (to < 0) {
            f(rows.sliced(from));
            return;
        }
        f(rows.sliced(from, to - from));
        from = to + 1;
    }
}

// Calls f(column, cell) for the first `columns` cells of a row; cells beyond are dropped.
template <class F>
void forEachTableCell(QStringView row, QChar colSep, int columns, F&& f) {
    qsizetype from = 0;
    for (int c = 0; c < columns; ++c) {
        const qsizetype to = row.indexOf(colSep, from);
        if (to < 0) {
            f(c, row.sliced(from));
            return;
        }
        f(c, row.sliced(from, to - from));
        from = to + 1;
    }
}

}  // namespace vrm::doc
