#pragma once
// Rows of text cells as the workbook driver keeps them until the workbook is written: of each
// cell only its column and the index of its text in the shared string table, empty cells not
// at all. A month-end export of 2,000 stores is a million rows of 35 cells; kept this way they
// are 5 bytes a cell, and only the block being filled stays in memory: finished blocks go to a
// temporary file (platform/base/SpillFile) and are read back, one at a time, when the workbook
// is written.

#include "platform/base/SpillFile.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace vrm {

class CellRows {
public:
    struct Cell {
        int column;
        quint32 string;
    };
    // A row's cells in ascending columns. The pointers hold until the next call of row() on
    // the same CellRows.
    struct Row {
        const quint8* columns = nullptr;
        const quint32* strings = nullptr;
        int count = 0;
    };

    CellRows();
    ~CellRows();
    CellRows(CellRows&&) noexcept;
    CellRows& operator=(CellRows&&) noexcept;

    // Adds a row of cells (columns 0 to 255, ascending); a row without cells is an empty row.
    void append(const Cell* cells, int count);

    qsizetype size() const { return m_rowCount; }
    // Row i. Reading rows in ascending order reads each block once.
    Row row(qsizetype i) const;
    // The cells of rows [first, first + count).
    qsizetype cellCount(qsizetype first, qsizetype count) const;
    qsizetype cellCount() const { return m_cells; }

private:
    // A block holds up to kBlockCells cells and kBlockRows rows; a row never straddles two.
    static constexpr int kBlockCells = 1 << 16;
    static constexpr int kBlockRows = 1 << 16;
    struct Block {
        std::vector<quint16> counts;  // each row's cells
        std::vector<quint8> columns;
        std::vector<quint32> strings;
        std::vector<quint32> starts;  // each row's first cell, made when read back
        void clear();
    };
    struct Spilled {
        qsizetype firstRow;
        quint64 offset;
        quint32 rows;
        quint32 cells;
    };
    void spillOpenBlock();
    // The block holding row i, read back when it is a spilled one.
    const Block& blockOf(qsizetype i, qsizetype& firstRow) const;

    std::unique_ptr<SpillFile> m_spill;
    std::vector<Spilled> m_spilled;  // one entry per 64K cells
    Block m_open;                    // the block being filled
    qsizetype m_openFirstRow = 0;
    qsizetype m_rowCount = 0;
    qsizetype m_cells = 0;
    // The spilled block last read back.
    mutable Block m_read;
    mutable qsizetype m_readBlock = -1;
};

// Rows [first, first + count) of a CellRows.
struct CellRowRange {
    const CellRows* rows = nullptr;
    qsizetype first = 0;
    qsizetype count = 0;
};

}  // namespace vrm
