#pragma once
// Excel 97-2003 workbooks (BIFF8), the Workbook stream of the compound file: new workbooks of
// text cells, and templates read to get rows appended to one of their sheets.

#include "platform/xls/Biff8Sst.h"
#include "platform/xls/CellRows.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vrm {

// The most rows one sheet holds.
inline constexpr int kBiff8MaxRows = 65536;

struct SheetRows {
    QString name;
    QList<QStringList> rows;  // row by row, cells from column A; every cell a text
};

// The Workbook stream of a new workbook with these sheets (at least one), every cell a text
// cell. A sheet of more than kBiff8MaxRows rows is a Failure (the caller splits first).
QByteArray writeWorkbook(const QList<SheetRows>& sheets);

// A sheet of a new workbook whose rows are kept as cells: those of each range in turn.
struct CellSheet {
    QString name;
    QList<CellRowRange> parts;
};
// As writeWorkbook above, the cells' texts in `strings` (each cell's index into them).
QByteArray writeWorkbook(const QList<CellSheet>& sheets, const biff8::SstBuilder& strings);
// The same bytes handed to `sink` a piece at a time (a row block of cells at most), never
// held whole: the places the stream's first records give of later ones are worked out from
// the rows beforehand.
void writeWorkbook(const QList<CellSheet>& sheets, const biff8::SstBuilder& strings,
                   const std::function<void(QByteArrayView)>& sink);

// A workbook read for appending rows to one of its sheets. Reading it is reading outside
// input: every length, count and offset is checked, and a damaged, encrypted or pre-BIFF8
// workbook is a Failure, never a crash.
class Biff8Template {
public:
    // Reads the Workbook stream of a template.
    static Biff8Template parse(const QByteArray& workbookStream);

    QStringList sheetNames() const;
    // The sheet's index by name without regard to case, -1 when there is none.
    int sheetIndex(const QString& name) const;
    // The highest row (0-based) holding a value in the sheet, -1 when none does (formatted
    // empty cells are no value).
    int lastUsedRow(int sheet) const;

    // The Workbook stream with the rows appended to the sheet after its last used row, cell c
    // of a row going to column firstColumn + c. Rows that do not fit the sheet continue on new
    // sheets named after it with 2, 3, ... appended ("REPORT2"), from their first row.
    // Everything else of the template is kept.
    QByteArray appendRows(int sheet, const QList<QStringList>& rows, int firstColumn) const;

    // The template's string table, for the texts of rows to append.
    biff8::SstBuilder strings() const;
    // As appendRows above for rows kept as cells, their texts in `strings`: the template's
    // table (strings()) with the new texts added.
    QByteArray appendRows(int sheet, const CellRows& rows, const biff8::SstBuilder& strings) const;
    // The same bytes handed to `sink` a piece at a time (a row block of cells at most, or a
    // sheet of the template as it was), never held whole: the places the stream's first records
    // give of later ones are worked out beforehand, the sheet that takes the rows by writing
    // its cell table once without keeping it.
    void appendRows(int sheet, const CellRows& rows, const biff8::SstBuilder& strings,
                    const std::function<void(QByteArrayView)>& sink) const;

private:
    Biff8Template() = default;
    struct Data;
    std::shared_ptr<const Data> m_data;
};

}  // namespace vrm
