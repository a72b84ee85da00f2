// Rows appended to a worksheet of a template: its cell table rebuilt with the new rows,
// everything else kept as it was.

#include "platform/xls/Biff8Sheet.h"
#include "platform/base/Failure.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace vrm::biff8 {

namespace {

// A cell record of the template, kept as it is.
struct KeptCell {
    qsizetype pos;
    qsizetype size;
    quint16 type;
    CellSpan span;
    bool dependent;
};

// What the template has of one row of the cell table.
struct RowGroup {
    QByteArray rowData;  // its ROW record's data, empty when it had none
    QList<KeptCell> cells;
};

// The sheet's records outside the cell table, in order, with the places where the rebuilt
// records go.
struct Piece {
    enum Kind { Verbatim, Index, Dimensions, Table };
    Kind kind;
    qsizetype pos = 0;
    qsizetype size = 0;
    quint16 type = 0;
    int depth = 0;  // 1 for the sheet's own records, more inside embedded charts
};

// Records that follow the cell table: without cells, the table goes before the first of them.
bool followsCellTable(const Piece& p) {
    if (p.depth != 1) return false;
    switch (p.type) {
    case Rec::MsoDrawing:
    case Rec::Obj:
    case Rec::Txo:
    case Rec::Note:
    case Rec::Window2:
    case Rec::Bof:
    case Rec::Eof:
        return true;
    default:
        return false;
    }
}

// What the sheet's head tells of the records after it: learnt by writing the sheet once.
struct SheetLayout {
    quint64 size = 0;
    TableExtent extent;
    QList<quint32> dbCells;
    qsizetype defColWidthPos = 0;  // the stream position of DEFCOLWIDTH, 0 when there is none

    bool operator==(const SheetLayout& o) const {
        return size == o.size && extent.firstRow == o.extent.firstRow && extent.endRow == o.extent.endRow &&
               extent.firstCol == o.extent.firstCol && extent.endCol == o.extent.endCol && dbCells == o.dbCells &&
               defColWidthPos == o.defColWidthPos;
    }
};

}  // namespace

class SheetWithRows::Rebuilder {
public:
    Rebuilder(const QByteArray& stream, quint16 rowHeight, const AppendedRows& rows)
        : m_stream(stream), m_rowHeight(rowHeight), m_new(rows) {}

    void read(qsizetype start, qsizetype end, QList<QByteArray>* columnRecords);
    // Writes the substream from stream position `start`, its bytes handed to `drain`. With
    // `known` (what writing it before learnt) INDEX and DIMENSIONS go out complete; without,
    // they go out as placeholders. Answers what was written.
    SheetLayout write(QByteArray& out, quint64 start, const CellTableWriter::Drain& drain, const SheetLayout* known);

    quint64 planned = 0;  // where plan() put the sheet
    SheetLayout layout;   // what writing it there gave

private:
    void readTableRecord(const Record& r, TableRole role);
    void markTable();
    void placeMissingPieces();
    int blockCount() const;
    // The template's rows and the new ones with cells, in row order: a row of both comes once,
    // with both.
    template <class Visit>
    void eachRow(Visit&& visit) const {
        auto group = m_groups.cbegin();
        qsizetype i = 0;
        const CellRowRange& added = m_new.rows;
        while (group != m_groups.cend() || i < added.count) {
            const CellRows::Row cells = i < added.count ? added.rows->row(added.first + i) : CellRows::Row{};
            if (i < added.count && cells.count == 0) {
                ++i;
                continue;
            }
            const int newRow = i < added.count ? m_new.firstRow + int(i) : std::numeric_limits<int>::max();
            if (group != m_groups.cend() && group->first < newRow) {
                visit(group->first, &group->second, nullptr);
                ++group;
            } else if (group != m_groups.cend() && group->first == newRow) {
                visit(newRow, &group->second, &cells);
                ++group;
                ++i;
            } else {
                visit(newRow, nullptr, &cells);
                ++i;
            }
        }
    }
    void writeTable(CellTableWriter& table);
    void writeKept(CellTableWriter& table, int row, const RowGroup& group);
    void writeNew(CellTableWriter& table, int row, const CellRows::Row& cells);
    void writeMerged(CellTableWriter& table, int row, const RowGroup& group, const CellRows::Row& cells);
    const char* at(qsizetype pos) const { return m_stream.constData() + pos; }

    const QByteArray& m_stream;
    quint16 m_rowHeight;
    const AppendedRows& m_new;
    std::map<int, RowGroup> m_groups;
    QList<Piece> m_pieces;
    bool m_haveTable = false;
    int m_lastCellRow = -1;
};

void SheetWithRows::Rebuilder::read(qsizetype start, qsizetype end, QList<QByteArray>* columnRecords) {
    RecordReader in(m_stream, start, nullptr);
    int depth = 0;
    bool afterTableRecord = false;
    while (in.pos() < end) {
        const Record r = in.next();
        const int recordDepth = depth;
        if (r.type == Rec::Bof) ++depth;
        if (r.type == Rec::Eof) --depth;
        TableRole role = recordDepth == 1 ? tableRole(r.type) : TableRole::None;
        if (recordDepth == 1 && r.type == Rec::Continue && afterTableRecord) role = TableRole::Dependent;
        afterTableRecord = role != TableRole::None;
        if (role != TableRole::None) {
            readTableRecord(r, role);
            continue;
        }
        Piece::Kind kind = Piece::Verbatim;
        if (recordDepth == 1 && r.type == Rec::Index) kind = Piece::Index;
        if (recordDepth == 1 && r.type == Rec::Dimensions) kind = Piece::Dimensions;
        if (recordDepth == 1 && (r.type == Rec::DefColWidth || r.type == Rec::ColInfo) && columnRecords)
            columnRecords->append(m_stream.mid(r.pos, r.size()));
        m_pieces.append(Piece{kind, r.pos, r.size(), r.type, recordDepth});
    }
    placeMissingPieces();
}

void SheetWithRows::Rebuilder::markTable() {
    if (m_haveTable) return;
    m_haveTable = true;
    m_pieces.append(Piece{Piece::Table});
}

void SheetWithRows::Rebuilder::readTableRecord(const Record& r, TableRole role) {
    markTable();
    switch (role) {
    case TableRole::Row: {
        RowGroup& group = m_groups[getU16(at(r.dataPos()))];
        if (group.rowData.isEmpty()) group.rowData = m_stream.mid(r.dataPos(), r.length);
        break;
    }
    case TableRole::Cell: {
        // Checked when the template was read.
        const CellSpan span = readCellSpan(at(r.dataPos()), r, std::numeric_limits<quint32>::max());
        m_groups[span.row].cells.append(KeptCell{r.pos, r.size(), r.type, span, false});
        m_lastCellRow = span.row;
        break;
    }
    case TableRole::Dependent:
        if (m_lastCellRow >= 0)
            m_groups[m_lastCellRow].cells.append(KeptCell{r.pos, r.size(), r.type, {}, true});
        else  // nothing to belong to: kept where it stands
            m_pieces.append(Piece{Piece::Verbatim, r.pos, r.size(), r.type, 1});
        break;
    case TableRole::DbCell:  // rebuilt
    case TableRole::None:
        break;
    }
}

void SheetWithRows::Rebuilder::placeMissingPieces() {
    qsizetype table = -1;
    for (qsizetype i = 0; i < m_pieces.size() && table < 0; ++i)
        if (m_pieces[i].kind == Piece::Table) table = i;
    if (table < 0) {
        table = m_pieces.size() - 1;  // the sheet's EOF
        for (qsizetype i = 1; i < m_pieces.size(); ++i)
            if (followsCellTable(m_pieces[i])) {
                table = i;
                break;
            }
        m_pieces.insert(table, Piece{Piece::Table});
    }
    const bool haveDimensions =
        std::any_of(m_pieces.cbegin(), m_pieces.cend(), [](const Piece& p) { return p.kind == Piece::Dimensions; });
    if (!haveDimensions) m_pieces.insert(table, Piece{Piece::Dimensions});
}

int SheetWithRows::Rebuilder::blockCount() const {
    RowBlockCounter blocks;
    eachRow([&](int row, const RowGroup*, const CellRows::Row*) { blocks.add(row); });
    return blocks.count();
}

SheetLayout SheetWithRows::Rebuilder::write(QByteArray& out, quint64 start, const CellTableWriter::Drain& drain,
                                            const SheetLayout* known) {
    Q_ASSERT(out.isEmpty());
    SheetLayout written;
    const CellTableWriter::Drain counted = [&](QByteArray& bytes) {
        written.size += quint64(bytes.size());
        drain(bytes);
    };
    bool haveIndex = false;
    bool haveDimensions = false;
    CellTableWriter table(out, m_rowHeight, start, counted);
    for (const Piece& p : m_pieces) {
        switch (p.kind) {
        case Piece::Verbatim:
            if (p.depth == 1 && p.type == Rec::DefColWidth)
                written.defColWidthPos = qsizetype(start + written.size + quint64(out.size()));
            out.append(at(p.pos), p.size);
            break;
        case Piece::Index:
            if (haveIndex) break;
            haveIndex = true;
            if (known) {
                const qsizetype index = putIndexPlaceholder(out, int(known->dbCells.size()));
                patchIndex(out, index, known->extent, known->defColWidthPos, known->dbCells);
            } else {
                putIndexPlaceholder(out, blockCount());
            }
            break;
        case Piece::Dimensions:
            if (haveDimensions) break;
            haveDimensions = true;
            if (known) patchDimensions(out, putDimensionsPlaceholder(out), known->extent);
            else putDimensionsPlaceholder(out);
            break;
        case Piece::Table:
            writeTable(table);
            break;
        }
    }
    counted(out);
    out.resize(0);
    written.extent = table.extent();
    written.dbCells = table.dbCells();
    return written;
}

void SheetWithRows::Rebuilder::writeTable(CellTableWriter& table) {
    eachRow([&](int row, const RowGroup* kept, const CellRows::Row* added) {
        if (kept && added) writeMerged(table, row, *kept, *added);
        else if (kept) writeKept(table, row, *kept);
        else writeNew(table, row, *added);
    });
    table.finish();
}

void SheetWithRows::Rebuilder::writeKept(CellTableWriter& table, int row, const RowGroup& group) {
    // A kept ROW record keeps its columns; one made for cells that had none gets theirs.
    table.beginRow(row, group.rowData, group.rowData.isEmpty());
    for (const KeptCell& cell : group.cells) {
        if (cell.dependent)
            table.addDependent(at(cell.pos), cell.size);
        else
            table.addRecord(at(cell.pos), cell.size, cell.span);
    }
}

void SheetWithRows::Rebuilder::writeNew(CellTableWriter& table, int row, const CellRows::Row& cells) {
    table.beginRow(row);
    table.addLabelSsts(cells, m_new.textXf);
}

// A new row where the template has formatted empty cells (a prepared area with borders, say):
// the text cells take the places and the formats of the empty cells they fall on.
void SheetWithRows::Rebuilder::writeMerged(CellTableWriter& table, int row, const RowGroup& group, const CellRows::Row& cells) {
    constexpr int kNone = -1;
    std::array<int, kMaxColumn + 1> blankXf;
    blankXf.fill(kNone);
    QList<const KeptCell*> others;
    for (const KeptCell& cell : group.cells) {
        const char* data = at(cell.pos + 4);
        if (cell.type == Rec::Blank) {
            blankXf[cell.span.firstCol] = getU16(data + 4);
        } else if (cell.type == Rec::MulBlank) {
            for (int col = cell.span.firstCol; col <= cell.span.lastCol; ++col)
                blankXf[col] = getU16(data + 4 + 2 * (col - cell.span.firstCol));
        } else {
            others.append(&cell);
        }
    }
    table.beginRow(row, group.rowData, true);
    std::array<quint16, kMaxColumn + 1> run;
    int runStart = 0;
    int runLength = 0;
    const auto flushRun = [&] {
        if (runLength > 0) table.addBlanks(runStart, run.data(), runLength);
        runLength = 0;
    };
    int next = 0;  // the row's next new cell
    for (int col = 0; col <= kMaxColumn; ++col) {
        if (next < cells.count && cells.columns[next] == col) {
            flushRun();
            const quint16 xf = blankXf[col] != kNone ? quint16(blankXf[col]) : m_new.textXf;
            table.addLabelSst(col, xf, cells.strings[next++]);
        } else if (blankXf[col] != kNone) {
            if (runLength == 0) runStart = col;
            run[runLength++] = quint16(blankXf[col]);
        } else {
            flushRun();
        }
    }
    flushRun();
    for (const KeptCell* cell : others) {
        if (cell->dependent)
            table.addDependent(at(cell->pos), cell->size);
        else
            table.addRecord(at(cell->pos), cell->size, cell->span);
    }
}

SheetWithRows::SheetWithRows(const QByteArray& stream, qsizetype start, qsizetype end, quint16 rowHeight,
                             const AppendedRows& rows, QList<QByteArray>* columnRecords)
    : m_rebuilder(std::make_unique<Rebuilder>(stream, rowHeight, rows)) {
    m_rebuilder->read(start, end, columnRecords);
}

SheetWithRows::~SheetWithRows() = default;

quint64 SheetWithRows::plan(quint64 at) {
    QByteArray scratch;
    m_rebuilder->planned = at;
    m_rebuilder->layout = m_rebuilder->write(scratch, at, [](QByteArray&) {}, nullptr);
    return m_rebuilder->layout.size;
}

void SheetWithRows::write(QByteArray& out, const CellTableWriter::Drain& drain) {
    const SheetLayout& known = m_rebuilder->layout;
    if (!(m_rebuilder->write(out, m_rebuilder->planned, drain, &known) == known))
        throw Failure(ErrCode::Internal, QStringLiteral("工作表的儲存格位置與預先算出的不同"));
}

}  // namespace vrm::biff8
