/*
 * Writes the worksheet parts of a BIFF8 stream. CellTableWriter collects rows and their cell
 * records for one block of kRowBlock rows. When a row of a later block begins, or finish() is
 * called, it emits that block's ROW records, the cell bytes and a DBCELL, and keeps the DBCELL's
 * stream position. writeNewSheet writes a head with INDEX and DIMENSIONS placeholders, then the
 * table, then patches both from the writer's extent and DBCELL list, then adds WINDOW2 and EOF.
 * The streaming overload works out positions in advance with planCellTable, so its head goes out
 * complete before any block is drained. The check helpers pass texts, columns and sheet names that
 * cannot be written to cannotWrite.
 */
#include "platform/xls/Biff8Sheet.h"
#include "platform/base/Failure.h"

#include <algorithm>

namespace vrm::biff8 {

namespace {

// Length of a ROW record's data. beginRow accepts template data only if it has at least this many
// bytes, and flushBlock copies exactly this many after a 4-byte header.
constexpr int kRowRecordData = 16;
constexpr quint16 kWsBoolDefault = 0x04C1;  // page breaks shown, outline summaries below and right
constexpr quint16 kWindow2Shown = 0x00B6;   // grid, headers, zeros, default grid colour, outline symbols
constexpr quint16 kWindow2Active = 0x0600;  // selected and the sheet on display
constexpr quint16 kDefaultColumnWidth = 8;  // characters

// The row and column fields are left zero here: flushBlock always overwrites the row, and
// overwrites the columns only when the row got cells.
QByteArray defaultRowData(quint16 height) {
    QByteArray d;
    putU16(d, 0);       // row
    putU16(d, 0);       // first column
    putU16(d, 0);       // last column + 1
    putU16(d, height);  // height in twips
    putU16(d, 0);
    putU16(d, 0);
    // Flags: the reserved bit that must be 1, and the default cell format 15.
    putU8(d, 0x00);
    putU8(d, 0x01);
    putU16(d, 0x000F);
    return d;
}

}  // namespace

// m_outAt is the stream position of m_out[0], so m_outAt plus an offset in m_out gives a stream
// position. The default row is built once and shared by every row that has no template data.
CellTableWriter::CellTableWriter(QByteArray& out, quint16 rowHeight, quint64 outAt, Drain drain)
    : m_out(out), m_outAt(outAt), m_drain(std::move(drain)), m_defaultRow(defaultRowData(rowHeight)) {}

void CellTableWriter::beginRow(int row, const QByteArray& rowData, bool fitColumns) {
    // Rows must arrive in ascending order. With 32-row blocks, row 31 is in block 0 and row 32 in
    // block 1, so beginning row 32 flushes everything up to row 31. m_block starts at -1, and
    // flushBlock returns at once on an empty list, so the first row flushes nothing.
    if (row / kRowBlock != m_block) {
        flushBlock();
        m_block = row / kRowBlock;
    }
    // Template data shorter than 16 bytes is replaced by the default row, and such a row always
    // has its columns fitted. cellsAt marks where this row's cells start in m_cells. The column
    // span starts inverted so that the first widen sets both ends.
    const bool kept = rowData.size() >= kRowRecordData;
    m_rows.append(PendingRow{row, kept ? rowData.left(kRowRecordData) : m_defaultRow, fitColumns || !kept,
                             m_cells.size(), kMaxColumn + 1, -1});
}

// Grows the current row's span and the table's extent. A row that never gets a cell leaves the
// extent unchanged. A row must have been begun first.
void CellTableWriter::widen(int firstCol, int lastCol) {
    PendingRow& r = m_rows.last();
    r.firstCol = std::min(r.firstCol, firstCol);
    r.lastCol = std::max(r.lastCol, lastCol);
    m_firstRow = std::min(m_firstRow, r.row);
    m_lastRow = std::max(m_lastRow, r.row);
    m_firstCol = std::min(m_firstCol, firstCol);
    m_lastCol = std::max(m_lastCol, lastCol);
}

void CellTableWriter::addRecord(const char* record, qsizetype size, const CellSpan& span) {
    m_cells.append(record, size);
    widen(span.firstCol, span.lastCol);
}

// 14 bytes: type and length 10, then row, column, XF and a 32-bit SST index.
void CellTableWriter::addLabelSst(int col, quint16 xf, quint32 sst) {
    char record[14];
    qToLittleEndian<quint16>(Rec::LabelSst, record);
    qToLittleEndian<quint16>(10, record + 2);
    qToLittleEndian<quint16>(quint16(m_rows.last().row), record + 4);
    qToLittleEndian<quint16>(quint16(col), record + 6);
    qToLittleEndian<quint16>(xf, record + 8);
    qToLittleEndian<quint32>(sst, record + 10);
    m_cells.append(record, sizeof record);
    widen(col, col);
}

// Writes every record in place after a single resize. The columns must be ascending: the span is
// taken from the first and last entries, so columns 2, 5 and 9 widen to 2..9.
void CellTableWriter::addLabelSsts(const CellRows::Row& cells, quint16 xf) {
    if (cells.count == 0) return;
    constexpr int kSize = 14;
    const qsizetype at = m_cells.size();
    m_cells.resize(at + qsizetype(kSize) * cells.count);
    char* record = m_cells.data() + at;
    const quint16 row = quint16(m_rows.last().row);
    for (int i = 0; i < cells.count; ++i, record += kSize) {
        qToLittleEndian<quint16>(Rec::LabelSst, record);
        qToLittleEndian<quint16>(10, record + 2);
        qToLittleEndian<quint16>(row, record + 4);
        qToLittleEndian<quint16>(cells.columns[i], record + 6);
        qToLittleEndian<quint16>(xf, record + 8);
        qToLittleEndian<quint32>(cells.strings[i], record + 10);
    }
    widen(cells.columns[0], cells.columns[cells.count - 1]);
}

void CellTableWriter::addBlanks(int firstCol, const quint16* xfs, int count) {
    const quint16 row = quint16(m_rows.last().row);
    // A single cell becomes a 6-byte BLANK. Several become a MULBLANK of row, first column, one XF
    // each and last column. For example, 3 cells from column 4 give length 12 and last column 6.
    if (count == 1) {
        putU16(m_cells, Rec::Blank);
        putU16(m_cells, 6);
        putU16(m_cells, row);
        putU16(m_cells, quint16(firstCol));
        putU16(m_cells, xfs[0]);
    } else {
        putU16(m_cells, Rec::MulBlank);
        putU16(m_cells, quint16(6 + 2 * count));
        putU16(m_cells, row);
        putU16(m_cells, quint16(firstCol));
        for (int i = 0; i < count; ++i) putU16(m_cells, xfs[i]);
        putU16(m_cells, quint16(firstCol + count - 1));
    }
    widen(firstCol, firstCol + count - 1);
}

void CellTableWriter::finish() { flushBlock(); }

void CellTableWriter::flushBlock() {
    if (m_rows.isEmpty()) return;
    const qsizetype firstRowPos = m_out.size();
    // m_outAt is read before any draining, so every stream position in this block is outAt plus an
    // offset in m_out.
    const quint64 outAt = m_outAt;
    // The ROW records, written in place: a month-end export makes a million of them.
    constexpr qsizetype kRowRecord = 4 + kRowRecordData;
    m_out.resize(firstRowPos + kRowRecord * m_rows.size());
    char* record = m_out.data() + firstRowPos;
    for (const PendingRow& r : m_rows) {
        Q_ASSERT(r.data.size() == kRowRecordData);
        qToLittleEndian<quint16>(Rec::Row, record);
        qToLittleEndian<quint16>(kRowRecordData, record + 2);
        // The template bytes are copied first, then the row number is overwritten, so a kept ROW
        // keeps its height and flags.
        std::copy_n(r.data.constData(), kRowRecordData, record + 4);
        qToLittleEndian<quint16>(quint16(r.row), record + 4);
        // Only a fitted row with cells gets the first cell column and one past the last. A kept
        // ROW with fit false, or any row without cells, keeps the column fields it came with.
        if (r.fit && r.lastCol >= 0) {
            qToLittleEndian<quint16>(quint16(r.firstCol), record + 6);
            qToLittleEndian<quint16>(quint16(r.lastCol + 1), record + 8);
        }
        record += kRowRecord;
    }
    const qsizetype cellsPos = m_out.size();
    m_out.append(m_cells);

    // DBCELL: back to the first ROW, then from the end of the first ROW to the first cell
    // of each row, each from the one before (a row without cells points where the next
    // row's cells start).
    const qsizetype dbCellPos = m_out.size();
    // 8 bytes of header and back-offset, plus 2 bytes per row.
    m_out.resize(dbCellPos + 8 + 2 * m_rows.size());
    record = m_out.data() + dbCellPos;
    qToLittleEndian<quint16>(Rec::DbCell, record);
    qToLittleEndian<quint16>(quint16(4 + 2 * m_rows.size()), record + 2);
    qToLittleEndian<quint32>(quint32(dbCellPos - firstRowPos), record + 4);
    record += 8;
    // previous starts at the end of the first ROW record. With 3 rows of 20 bytes, the first
    // offset is 40 (the two remaining ROW records). Each later offset is the gap between
    // consecutive rows' cellsAt values, capped at 0xFFFF.
    qsizetype previous = firstRowPos + kRowRecord;
    for (const PendingRow& r : m_rows) {
        const qsizetype at = cellsPos + r.cellsAt;
        qToLittleEndian<quint16>(quint16(std::min<qsizetype>(at - previous, 0xFFFF)), record);
        record += 2;
        previous = at;
    }
    // Kept as a 32-bit stream position for INDEX.
    m_dbCells.append(quint32(outAt + quint64(dbCellPos)));
    // Emptied with their room kept for the next block (clear() would give it back).
    m_rows.clear();
    m_cells.resize(0);
    // Without a drain, every block stays in m_out. With one, m_outAt advances by the bytes handed
    // on before the buffer is emptied, so the next block's positions stay true.
    if (m_drain) {
        m_outAt += quint64(m_out.size());
        m_drain(m_out);
        m_out.resize(0);
    }
}

TableExtent CellTableWriter::extent() const {
    // No cell was ever added: every field is zero. Otherwise each end is one past the last row or
    // column.
    if (m_lastRow < 0) return {};
    return {m_firstRow, m_lastRow + 1, m_firstCol, m_lastCol + 1};
}

// 16 fixed bytes plus 4 per block, zero-filled. Answers the offset of the record header, which
// patchIndex expects.
qsizetype putIndexPlaceholder(QByteArray& out, int blocks) {
    const qsizetype at = out.size();
    putU16(out, Rec::Index);
    putU16(out, quint16(16 + 4 * blocks));
    out.append(16 + 4 * blocks, '\0');
    return at;
}

// The first field stays 0, then come the row range, the DEFCOLWIDTH position and each DBCELL
// position. The assert checks that the placeholder was sized for the same number of blocks.
void patchIndex(QByteArray& out, qsizetype at, const TableExtent& extent, qsizetype defColWidthPos,
                const QList<quint32>& dbCells) {
    const qsizetype data = at + 4;
    Q_ASSERT(getU16(out.constData() + at + 2) == 16 + 4 * dbCells.size());
    setU32(out, data, 0);
    setU32(out, data + 4, quint32(extent.firstRow));
    setU32(out, data + 8, quint32(extent.endRow));
    setU32(out, data + 12, quint32(defColWidthPos));
    for (qsizetype i = 0; i < dbCells.size(); ++i) setU32(out, data + 16 + 4 * i, dbCells[i]);
}

qsizetype putDimensionsPlaceholder(QByteArray& out) {
    const qsizetype at = out.size();
    putU16(out, Rec::Dimensions);
    putU16(out, 14);
    out.append(14, '\0');
    return at;
}

// Rows are 32-bit and columns 16-bit, with one reserved zero at the end.
void patchDimensions(QByteArray& out, qsizetype at, const TableExtent& extent) {
    const qsizetype data = at + 4;
    setU32(out, data, quint32(extent.firstRow));
    setU32(out, data + 4, quint32(extent.endRow));
    setU16(out, data + 8, quint16(extent.firstCol));
    setU16(out, data + 10, quint16(extent.endCol));
    setU16(out, data + 12, 0);
}

void putBof(QByteArray& out, quint16 substreamType) {
    putU16(out, Rec::Bof);
    putU16(out, 16);
    putU16(out, kBiff8Version);
    putU16(out, substreamType);
    putU16(out, 0x0DBB);  // build
    putU16(out, 0x07CC);  // year
    putU32(out, 0);       // file history
    putU32(out, 0x06);    // lowest version that saved it: BIFF8
}

void putEof(QByteArray& out) {
    putU16(out, Rec::Eof);
    putU16(out, 0);
}

QByteArray textCellXf() {
    QByteArray d;
    putU16(d, 0);       // font
    putU16(d, 49);      // number format "@": text, so that editing keeps a cell text
    putU16(d, 0x0001);  // a locked cell format whose parent is the Normal style
    putU8(d, 0x20);     // aligned at the bottom
    putU8(d, 0);        // no rotation
    putU8(d, 0);        // no indent
    putU8(d, 0x04);     // its own number format
    putU32(d, 0);       // no borders
    putU32(d, 0);
    putU16(d, 0x20C0);  // automatic pattern colours
    return d;
}

void checkCellText(QStringView text) {
    if (text.size() > kMaxCellText) cannotWrite(QStringLiteral("儲存格文字超過 %1 個字元").arg(kMaxCellText));
}

void checkColumn(int column) {
    if (column > kMaxColumn) cannotWrite(QStringLiteral("一列超過 %1 欄").arg(kMaxColumn + 1));
}

// Empty texts are skipped, so only the last non-empty column is checked. With firstColumn 250 and
// the last non-empty text at index 6, column 256 is checked.
void checkRowsFit(const QList<QStringList>& rows, int firstColumn) {
    for (const QStringList& row : rows) {
        qsizetype last = -1;
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (row[c].isEmpty()) continue;
            last = c;
            checkCellText(row[c]);
        }
        if (last >= 0) checkColumn(int(firstColumn + last));
    }
}

// row is scratch, cleared for each text row. A row of only empty texts is still appended with
// count 0, so later rows keep their index and their sheet row.
CellRows toCellRows(const QList<QStringList>& rows, int firstColumn, SstBuilder& strings) {
    CellRows cells;
    QList<CellRows::Cell> row;
    for (const QStringList& texts : rows) {
        row.clear();
        for (qsizetype c = 0; c < texts.size(); ++c)
            if (!texts[c].isEmpty()) row.append({firstColumn + int(c), strings.add(texts[c])});
        cells.append(row.constData(), int(row.size()));
    }
    return cells;
}

// Checks run in turn: length, then each character (control characters below 0x20 or any of the
// forbidden set), then apostrophes at either end, then a duplicate regardless of case.
void checkSheetName(const QString& name, const QStringList& taken) {
    static const QString kForbidden = QStringLiteral(":\\/?*[]");
    if (name.isEmpty() || name.size() > kMaxSheetName)
        cannotWrite(QStringLiteral("工作表名稱 \"%1\" 須為 1 到 %2 個字元").arg(name).arg(kMaxSheetName));
    for (const QChar c : name)
        if (kForbidden.contains(c) || c.unicode() < 0x20)
            cannotWrite(QStringLiteral("工作表名稱 \"%1\" 含有不能用的字元 %2").arg(name, QString(c)));
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        cannotWrite(QStringLiteral("工作表名稱 \"%1\" 不能以單引號開頭或結尾").arg(name));
    if (taken.contains(name, Qt::CaseInsensitive))
        cannotWrite(QStringLiteral("工作表名稱 \"%1\" 重複").arg(name));
}

// Answers the offset of the 32-bit position field, which is written as zero here.
qsizetype putBoundSheet(QByteArray& out, const QString& name) {
    const qsizetype start = beginRecord(out, Rec::BoundSheet);
    const qsizetype position = out.size();
    putU32(out, 0);
    putU8(out, 0);  // visible
    putU8(out, 0);  // worksheet
    putShortString(out, name);
    endRecord(out, start);
    return position;
}

namespace {

// Visits the rows of the ranges one after the other, with their row in the sheet.
template <class Visit>
void eachRow(const QList<CellRowRange>& parts, Visit&& visit) {
    // sheetRow carries across ranges, and rows without cells still advance it. A second range's
    // first row therefore follows the first range's last row.
    int sheetRow = 0;
    for (const CellRowRange& part : parts)
        for (qsizetype i = 0; i < part.count; ++i) visit(sheetRow++, part.rows->row(part.first + i));
}

}  // namespace

namespace {

// The records before the cell table; answers where INDEX, DEFCOLWIDTH and DIMENSIONS went.
struct SheetHead {
    qsizetype indexAt;
    qsizetype defColWidthPos;
    qsizetype dimensionsAt;
};
// defColWidthPos is an offset in out. It stays 0 when column records are given but none of them is
// a DEFCOLWIDTH.
SheetHead writeSheetHead(QByteArray& out, const NewSheet& sheet, int blocks) {
    SheetHead head{};
    putBof(out, kBofWorksheet);
    head.indexAt = putIndexPlaceholder(out, blocks);

    putU16(out, Rec::DefaultRowHeight);
    putU16(out, 4);
    putU16(out, 0);
    putU16(out, sheet.rowHeight);
    putU16(out, Rec::WsBool);
    putU16(out, 2);
    putU16(out, kWsBoolDefault);

    head.defColWidthPos = 0;
    // With no column records, a default-width DEFCOLWIDTH is written, so INDEX always has one to
    // point at in that case.
    if (sheet.columnRecords.isEmpty()) {
        head.defColWidthPos = out.size();
        putU16(out, Rec::DefColWidth);
        putU16(out, 2);
        putU16(out, kDefaultColumnWidth);
    }
    for (const QByteArray& record : sheet.columnRecords) {
        if (getU16(record.constData()) == Rec::DefColWidth) head.defColWidthPos = out.size();
        out.append(record);
    }
    head.dimensionsAt = putDimensionsPlaceholder(out);
    return head;
}

void writeSheetTable(CellTableWriter& table, const NewSheet& sheet) {
    eachRow(sheet.parts, [&](int row, const CellRows::Row& cells) {
        // Rows without cells get no ROW record. This matches the block count in writeNewSheet and
        // the sizes in planCellTable.
        if (cells.count == 0) return;
        table.beginRow(row);
        table.addLabelSsts(cells, sheet.textXf);
    });
    table.finish();
}

void writeSheetTail(QByteArray& out, const NewSheet& sheet) {
    putU16(out, Rec::Window2);
    putU16(out, 18);
    putU16(out, sheet.selected ? kWindow2Shown | kWindow2Active : kWindow2Shown);
    putU16(out, 0);     // top row
    putU16(out, 0);     // left column
    putU32(out, 0x40);  // grid line colour: the default
    putU16(out, 0);     // zoom of page break preview: default
    putU16(out, 0);     // zoom: default
    putU32(out, 0);
    putEof(out);
}

constexpr quint64 kRowRecordSize = 4 + kRowRecordData;
constexpr quint64 kLabelSstSize = 14;

}  // namespace

void writeNewSheet(QByteArray& out, const NewSheet& sheet) {
    // Blocks are counted before anything is written, because the INDEX record's length depends on
    // the count and INDEX comes before the table.
    RowBlockCounter blocks;
    eachRow(sheet.parts, [&](int row, const CellRows::Row& cells) {
        if (cells.count > 0) blocks.add(row);
    });
    const SheetHead head = writeSheetHead(out, sheet, blocks.count());
    // There is no drain, so the table builds up in out. Stream positions equal offsets in out
    // because outAt is 0.
    CellTableWriter table(out, sheet.rowHeight);
    writeSheetTable(table, sheet);
    patchIndex(out, head.indexAt, table.extent(), head.defColWidthPos, table.dbCells());
    patchDimensions(out, head.dimensionsAt, table.extent());
    writeSheetTail(out, sheet);
}

// Repeats flushBlock's arithmetic for LABELSST-only rows. For a block of 2 rows and 3 cells, the
// DBCELL sits at size + 40 + 42 = size + 82 and the block ends at size + 94.
CellTablePlan planCellTable(const QList<CellRowRange>& parts) {
    CellTablePlan plan;
    int firstCol = kMaxColumn + 1, lastCol = -1, firstRow = -1, lastRow = -1;
    int block = -1;
    quint64 rows = 0, cells = 0;  // of the current block
    const auto endBlock = [&] {
        if (rows == 0) return;
        const quint64 dbCell = plan.size + rows * kRowRecordSize + cells * kLabelSstSize;
        plan.dbCells.append(quint32(dbCell));
        plan.size = dbCell + 8 + 2 * rows;
        rows = cells = 0;
    };
    eachRow(parts, [&](int row, const CellRows::Row& r) {
        if (r.count == 0) return;
        if (row / kRowBlock != block) {
            endBlock();
            block = row / kRowBlock;
        }
        ++rows;
        cells += quint64(r.count);
        if (firstRow < 0) firstRow = row;
        lastRow = row;
        // Relies on each row's columns being ascending, as addLabelSsts does.
        firstCol = std::min<int>(firstCol, r.columns[0]);
        lastCol = std::max<int>(lastCol, r.columns[r.count - 1]);
    });
    endBlock();
    if (lastRow >= 0) plan.extent = {firstRow, lastRow + 1, firstCol, lastCol + 1};
    return plan;
}

// The head and tail are written into scratch buffers only to measure them, so their sizes match
// what writeNewSheet writes.
quint64 newSheetSize(const NewSheet& sheet, const CellTablePlan& plan) {
    QByteArray head;
    writeSheetHead(head, sheet, int(plan.dbCells.size()));
    QByteArray tail;
    writeSheetTail(tail, sheet);
    return quint64(head.size()) + plan.size + quint64(tail.size());
}

void writeNewSheet(QByteArray& out, const NewSheet& sheet, const CellTablePlan& plan, quint64 at,
                   const CellTableWriter::Drain& drain) {
    Q_ASSERT(out.isEmpty());
    const SheetHead head = writeSheetHead(out, sheet, int(plan.dbCells.size()));
    // The table's places are known before it is written: the head goes out complete.
    const quint64 tableAt = at + quint64(out.size());
    QList<quint32> dbCells;
    for (const quint32 offset : plan.dbCells) dbCells.append(quint32(tableAt + offset));
    // 0 means no DEFCOLWIDTH and stays 0. Any other value becomes a stream position.
    patchIndex(out, head.indexAt, plan.extent, head.defColWidthPos == 0 ? 0 : qsizetype(at) + head.defColWidthPos,
               dbCells);
    patchDimensions(out, head.dimensionsAt, plan.extent);
    drain(out);
    out.clear();
    CellTableWriter table(out, sheet.rowHeight, tableAt, drain);
    writeSheetTable(table, sheet);
    const TableExtent written = table.extent();
    // Blocks have already been drained before this check. A mismatch throws after the head
    // carrying the planned positions has been handed on.
    if (table.dbCells() != dbCells || written.firstRow != plan.extent.firstRow || written.endRow != plan.extent.endRow ||
        written.firstCol != plan.extent.firstCol || written.endCol != plan.extent.endCol)
        throw Failure(ErrCode::Internal, QStringLiteral("工作表的儲存格位置與預先算出的不同"));
    writeSheetTail(out, sheet);
    drain(out);
    out.clear();
}

}  // namespace vrm::biff8
