#pragma once
// Worksheets of a BIFF8 workbook: the cell table in row blocks with their DBCELL offsets,
// the INDEX and DIMENSIONS records that describe it, and whole new worksheets of text cells.

#include "platform/xls/Biff8Records.h"
#include "platform/xls/Biff8Sst.h"
#include "platform/xls/CellRows.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

namespace vrm::biff8 {

// The rows and columns that hold cells: the first and one past the last, all 0 when none do.
struct TableExtent {
    int firstRow = 0;
    int endRow = 0;
    int firstCol = 0;
    int endCol = 0;
};

// Counts the row blocks of rows given in ascending order (a block is 32 rows, aligned).
class RowBlockCounter {
public:
    void add(int row) {
        if (row / kRowBlock != m_last) {
            m_last = row / kRowBlock;
            ++m_count;
        }
    }
    int count() const { return m_count; }

private:
    int m_last = -1;
    int m_count = 0;
};

// Writes a cell table at the end of the stream: rows in ascending order, grouped in blocks
// of 32 rows, each block its ROW records, then their cells, then a DBCELL with the offsets
// Excel uses to find the cells.
class CellTableWriter {
public:
    // Hands on the bytes written so far and empties them.
    using Drain = std::function<void(QByteArray&)>;
    // out[0] is at stream position outAt. With a drain, each finished row block is handed on,
    // so that a table of any size passes through a buffer of one block.
    CellTableWriter(QByteArray& out, quint16 rowHeight, quint64 outAt = 0, Drain drain = {});

    // Starts a row. rowData: the 16 bytes of a ROW record kept from a template, or empty for
    // a new row of the default height. fitColumns: the ROW record's columns become those of
    // the cells written (a kept ROW without new cells keeps its own).
    void beginRow(int row, const QByteArray& rowData = {}, bool fitColumns = true);
    // A whole cell record (header included) of the current row.
    void addRecord(const char* record, qsizetype size, const CellSpan& span);
    void addLabelSst(int col, quint16 xf, quint32 sst);
    // The cells of a row as LABELSST records, all of one format.
    void addLabelSsts(const CellRows::Row& cells, quint16 xf);
    // Formatted empty cells from firstCol on, one XF each (BLANK, or MULBLANK for several).
    void addBlanks(int firstCol, const quint16* xfs, int count);
    // A whole record that belongs to the cell before it (the string of a formula, say).
    void addDependent(const char* record, qsizetype size) { m_cells.append(record, size); }
    void finish();

    // Where each DBCELL record went in the stream.
    const QList<quint32>& dbCells() const { return m_dbCells; }
    TableExtent extent() const;

private:
    struct PendingRow {
        int row;
        QByteArray data;
        bool fit;
        qsizetype cellsAt;
        int firstCol;
        int lastCol;
    };
    void widen(int firstCol, int lastCol);
    void flushBlock();

    quint64 position() const { return m_outAt + quint64(m_out.size()); }

    QByteArray& m_out;
    quint64 m_outAt;
    Drain m_drain;
    QByteArray m_defaultRow;
    QByteArray m_cells;  // the current block's cell records
    QList<PendingRow> m_rows;
    int m_block = -1;
    QList<quint32> m_dbCells;
    int m_firstRow = kMaxRow + 1, m_lastRow = -1, m_firstCol = kMaxColumn + 1, m_lastCol = -1;
};

// An INDEX record for that many row blocks, to be filled in by patchIndex; answers where it is.
qsizetype putIndexPlaceholder(QByteArray& out, int blocks);
// Fills in the INDEX record at `at`: rows, the stream position of DEFCOLWIDTH (0 when there
// is none) and of each DBCELL.
void patchIndex(QByteArray& out, qsizetype at, const TableExtent& extent, qsizetype defColWidthPos,
                const QList<quint32>& dbCells);
qsizetype putDimensionsPlaceholder(QByteArray& out);
void patchDimensions(QByteArray& out, qsizetype at, const TableExtent& extent);

void putBof(QByteArray& out, quint16 substreamType);
void putEof(QByteArray& out);

// A new worksheet of text cells.
struct NewSheet {
    QList<CellRowRange> parts;  // the sheet's rows: those of each range in turn, from row 0
    quint16 textXf = 0;
    quint16 rowHeight = 0x00FF;
    bool selected = false;
    QList<QByteArray> columnRecords;  // whole DEFCOLWIDTH and COLINFO records; none: a default width
};
// Appends the worksheet substream.
void writeNewSheet(QByteArray& out, const NewSheet& sheet);

// Where the records of a new sheet's cell table go, worked out from its rows before it is
// written: its size, extent and the DBCELL positions from the table's start.
struct CellTablePlan {
    TableExtent extent;
    QList<quint32> dbCells;
    quint64 size = 0;
};
CellTablePlan planCellTable(const QList<CellRowRange>& parts);
// The size of the worksheet substream writeNewSheet writes for the sheet with that plan.
quint64 newSheetSize(const NewSheet& sheet, const CellTablePlan& plan);
// As writeNewSheet, the substream starting at stream position `at`, handed to `drain` a row
// block at a time (out is a buffer, empty after). The plan is planCellTable's for its rows.
void writeNewSheet(QByteArray& out, const NewSheet& sheet, const CellTablePlan& plan, quint64 at,
                   const CellTableWriter::Drain& drain);

// The data of the XF record of text cells.
QByteArray textCellXf();

// Checks that every row fits a sheet from firstColumn on and no text is longer than a cell
// holds; cannotWrite() otherwise, as a silently cut report would mislead.
void checkRowsFit(const QList<QStringList>& rows, int firstColumn);
// Checks that a text fits a cell, as checkRowsFit does.
void checkCellText(QStringView text);
// Checks that a column is one of a sheet's, as checkRowsFit does.
void checkColumn(int column);
// Rows of texts as cells from firstColumn on, their texts added to the table in order (empty
// cells are no cells). The rows must fit (checkRowsFit).
CellRows toCellRows(const QList<QStringList>& rows, int firstColumn, SstBuilder& strings);

inline constexpr int kMaxSheetName = 31;
// Checks a new sheet's name as Excel would (1 to 31 characters, none of :\/?*[], no
// apostrophe first or last, not one of `taken` regardless of case); cannotWrite() otherwise.
void checkSheetName(const QString& name, const QStringList& taken);

// A BOUNDSHEET record of a visible worksheet; answers where the sheet's stream position goes,
// filled in when the sheet is written.
qsizetype putBoundSheet(QByteArray& out, const QString& name);

// New rows of text cells for a template's worksheet.
struct AppendedRows {
    CellRowRange rows;  // those that go to this sheet
    int firstRow = 0;   // the sheet row of the first of them
    quint16 textXf = 0;
};
// The worksheet substream stream[start, end) of a template with the rows added to its cell
// table: every other record kept, ROW records merged, the cell table, DIMENSIONS and INDEX
// rebuilt. A new cell that falls on a formatted empty cell (BLANK, MULBLANK) takes its place
// and keeps its format.
class SheetWithRows {
public:
    // columnRecords receives the sheet's DEFCOLWIDTH and COLINFO records, for sheets that
    // continue it. The stream and the rows must outlive this.
    SheetWithRows(const QByteArray& stream, qsizetype start, qsizetype end, quint16 rowHeight, const AppendedRows& rows,
                  QList<QByteArray>* columnRecords);
    ~SheetWithRows();
    SheetWithRows(const SheetWithRows&) = delete;
    SheetWithRows& operator=(const SheetWithRows&) = delete;

    // The substream's size when it starts at stream position `at`: it is written once without
    // keeping its bytes, to learn where the records of its cell table go.
    quint64 plan(quint64 at);
    // Writes the substream at the position plan() was given, handed to `drain` a row block at
    // a time (out is a buffer, empty before and after).
    void write(QByteArray& out, const CellTableWriter::Drain& drain);

private:
    class Rebuilder;
    std::unique_ptr<Rebuilder> m_rebuilder;
};

}  // namespace vrm::biff8
