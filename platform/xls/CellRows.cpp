#include "platform/xls/CellRows.h"

namespace vrm {

struct CellRows::Block {
    quint32 strings[kBlockCells];
    quint8 columns[kBlockCells];
};

CellRows::CellRows() = default;
CellRows::~CellRows() = default;
CellRows::CellRows(CellRows&&) noexcept = default;
CellRows& CellRows::operator=(CellRows&&) noexcept = default;

void CellRows::append(const Cell* cells, int count) {
    Q_ASSERT(count >= 0 && count <= 256);
    if (count == 0) {
        m_rows.push_back(RowAt{0, 0, 0});
        return;
    }
    if (m_used + count > kBlockCells) {
        // Not value-initialised: only the cells written are ever touched.
        m_blocks.push_back(std::unique_ptr<Block>(new Block));
        m_used = 0;
    }
    Block& block = *m_blocks.back();
    for (int i = 0; i < count; ++i) {
        Q_ASSERT(cells[i].column >= 0 && cells[i].column <= 255 && (i == 0 || cells[i].column > cells[i - 1].column));
        block.columns[m_used + i] = quint8(cells[i].column);
        block.strings[m_used + i] = cells[i].string;
    }
    m_rows.push_back(RowAt{quint32(m_blocks.size() - 1), quint16(m_used), quint16(count)});
    m_used += count;
    m_cells += count;
}

CellRows::Row CellRows::row(qsizetype i) const {
    const RowAt& at = m_rows[size_t(i)];
    if (at.count == 0) return {};
    const Block& block = *m_blocks[at.block];
    return {block.columns + at.offset, block.strings + at.offset, at.count};
}

qsizetype CellRows::cellCount(qsizetype first, qsizetype count) const {
    qsizetype cells = 0;
    for (qsizetype i = first; i < first + count; ++i) cells += m_rows[size_t(i)].count;
    return cells;
}

}  // namespace vrm
