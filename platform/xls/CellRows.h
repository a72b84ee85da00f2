#pragma once
// Rows of text cells as the workbook driver keeps them until the workbook is written: of each
// cell only its column and the index of its text in the shared string table, empty cells not
// at all. A month-end export is 100,000 rows of 35 cells; as strings they took 245 MB, kept
// this way 5 bytes a cell.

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
    // A row's cells in ascending columns.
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

    qsizetype size() const { return qsizetype(m_rows.size()); }
    Row row(qsizetype i) const;
    // The cells of rows [first, first + count).
    qsizetype cellCount(qsizetype first, qsizetype count) const;
    qsizetype cellCount() const { return m_cells; }

private:
    // Cells are stored in blocks that never move (a growing array would hold its old and
    // new copy at once); a row never straddles two blocks.
    static constexpr int kBlockCells = 1 << 16;
    struct Block;
    struct RowAt {
        quint32 block;
        quint16 offset;  // of the first cell in the block
        quint16 count;
    };
    std::vector<std::unique_ptr<Block>> m_blocks;
    int m_used = kBlockCells;  // cells taken in the last block
    std::vector<RowAt> m_rows;
    qsizetype m_cells = 0;
};

// Rows [first, first + count) of a CellRows.
struct CellRowRange {
    const CellRows* rows = nullptr;
    qsizetype first = 0;
    qsizetype count = 0;
};

}  // namespace vrm
