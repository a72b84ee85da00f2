/*
 * Keeps rows of cells in blocks of up to 64K cells and 64K rows. Rows are appended to an open
 * block in memory; before a row would overflow it, the block goes to the spill file as three
 * arrays and is recorded by its first row, file offset and sizes. Reading a row finds its block by
 * binary search over those records and reads a spilled block back into a single cached block, so a
 * returned Row points into storage that the next read of another block overwrites. Counting cells
 * uses the recorded sizes for blocks wholly inside the range.
 */
#include "platform/xls/CellRows.h"

#include <algorithm>

namespace vrm {

namespace {

template <class T>
QByteArrayView bytesOf(const std::vector<T>& v) {
    return QByteArrayView(reinterpret_cast<const char*>(v.data()), qsizetype(v.size() * sizeof(T)));
}

// Reads n elements from `offset` and moves `offset` past them, so successive calls walk the arrays
// in the order the spill wrote them.
template <class T>
void readInto(const SpillFile& spill, quint64& offset, std::vector<T>& v, size_t n) {
    v.resize(n);
    const qsizetype size = qsizetype(n * sizeof(T));
    spill.read(offset, reinterpret_cast<char*>(v.data()), size);
    offset += quint64(size);
}

}  // namespace

void CellRows::Block::clear() {
    counts.clear();
    columns.clear();
    strings.clear();
    starts.clear();
}

CellRows::CellRows() = default;
CellRows::~CellRows() = default;
CellRows::CellRows(CellRows&&) noexcept = default;
CellRows& CellRows::operator=(CellRows&&) noexcept = default;

void CellRows::append(const Cell* cells, int count) {
    Q_ASSERT(count >= 0 && count <= 256);
    // Spilling before the row is added keeps every row in one block.
    if (m_open.columns.size() + size_t(count) > kBlockCells || m_open.counts.size() >= kBlockRows) spillOpenBlock();
    for (int i = 0; i < count; ++i) {
        Q_ASSERT(cells[i].column >= 0 && cells[i].column <= 255 && (i == 0 || cells[i].column > cells[i - 1].column));
        m_open.columns.push_back(quint8(cells[i].column));
        m_open.strings.push_back(cells[i].string);
    }
    m_open.counts.push_back(quint16(count));
    // The columns were just pushed, so this is the row's first cell within the block.
    m_open.starts.push_back(quint32(m_open.columns.size() - size_t(count)));
    ++m_rowCount;
    m_cells += count;
}

// The block goes to the file as its row counts, columns and string indices, one after the other.
void CellRows::spillOpenBlock() {
    // An empty open block writes nothing, and the spill file is only made at the first non-empty
    // spill.
    if (m_open.counts.empty()) return;
    if (!m_spill) m_spill = std::make_unique<SpillFile>();
    const quint64 offset = m_spill->append(bytesOf(m_open.counts));
    m_spill->append(bytesOf(m_open.columns));
    m_spill->append(bytesOf(m_open.strings));
    m_spilled.push_back({m_openFirstRow, offset, quint32(m_open.counts.size()), quint32(m_open.columns.size())});
    m_openFirstRow += qsizetype(m_open.counts.size());
    m_open.clear();
}

const CellRows::Block& CellRows::blockOf(qsizetype i, qsizetype& firstRow) const {
    if (i >= m_openFirstRow) {
        firstRow = m_openFirstRow;
        return m_open;
    }
    // Blocks are recorded in ascending firstRow, so the block before the first one starting after
    // i holds i; rows past the open block's start never reach here.
    const auto after = std::upper_bound(m_spilled.cbegin(), m_spilled.cend(), i,
                                        [](qsizetype row, const Spilled& s) { return row < s.firstRow; });
    const qsizetype k = qsizetype(after - m_spilled.cbegin()) - 1;
    const Spilled& s = m_spilled[size_t(k)];
    firstRow = s.firstRow;
    if (k != m_readBlock) {
        // Cleared first so that a read that throws leaves no block marked as cached.
        m_readBlock = -1;
        quint64 offset = s.offset;
        readInto(*m_spill, offset, m_read.counts, s.rows);
        readInto(*m_spill, offset, m_read.columns, s.cells);
        readInto(*m_spill, offset, m_read.strings, s.cells);
        // Starts are not spilled but rebuilt from counts: counts 3, 0, 2 give starts 0, 3, 3.
        m_read.starts.resize(s.rows);
        quint32 at = 0;
        for (quint32 r = 0; r < s.rows; ++r) {
            m_read.starts[r] = at;
            at += m_read.counts[r];
        }
        m_readBlock = k;
    }
    return m_read;
}

CellRows::Row CellRows::row(qsizetype i) const {
    qsizetype firstRow = 0;
    const Block& block = blockOf(i, firstRow);
    const size_t r = size_t(i - firstRow);
    const int count = block.counts[r];
    // An empty row returns null pointers rather than pointing into the block.
    if (count == 0) return {};
    const quint32 start = block.starts[r];
    return {block.columns.data() + start, block.strings.data() + start, count};
}

qsizetype CellRows::cellCount(qsizetype first, qsizetype count) const {
    qsizetype cells = 0;
    qsizetype i = first;
    const qsizetype end = first + count;
    // Whole spilled blocks are counted without reading them back.
    for (const Spilled& s : m_spilled) {
        const qsizetype blockEnd = s.firstRow + qsizetype(s.rows);
        if (blockEnd <= i) continue;
        if (s.firstRow >= end) break;
        if (s.firstRow >= i && blockEnd <= end) {
            cells += s.cells;
            i = blockEnd;
        } else {
            // A block partly in range is counted row by row, reading it back; with blocks [0,100)
            // and [100,200), rows 50 to 149 read both.
            for (; i < std::min(end, blockEnd); ++i) cells += row(i).count;
        }
    }
    // Rows still left lie in the open block.
    for (; i < end; ++i) cells += row(i).count;
    return cells;
}

}  // namespace vrm
