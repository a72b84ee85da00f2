/*
 * Keeps the rows, cells, selection, outline and colours of a grid as plain data, and tells an
 * optional listener about each change through one of five notifications. Each row packs its cells
 * into one string with end offsets and gets colour storage only once a colour is set; column
 * widths, alignments and hiding are kept per column. The list of rows on show is built lazily:
 * changes to the row count, fixed rows, nodes, levels, collapsing or hiding mark it dirty, and
 * ensureShown rebuilds it, with each row's depth, on the next query. The current cell, the range
 * anchor and the fixed-row count are kept in step as rows are added, removed or resized.
 */
#include "platform/grid/GridRows.h"

#include "platform/base/Failure.h"

#include <algorithm>

namespace vrm {
namespace {

constexpr int kSubscriptOutOfRange = 9;

// The message is the generic text of that code, then the property name and the index, as in
// "<text> Row 12".
[[noreturn]] void outOfRange(const char* what, int index) {
    throw Failure(kSubscriptOutOfRange,
                  Failure::genericText(kSubscriptOutOfRange) + u' ' + QString::fromLatin1(what) + u' ' +
                      QString::number(index));
}

}  // namespace

// Per-column settings; m_colInfo holds one of these per column and is resized along with the
// column count.
struct GridRows::ColRecord {
    int width = -1;  // twips; -1: the default width
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool hidden = false;
};

struct GridRows::RowRecord {
    struct Colours {
        QColor back, fore;                       // the row's
        std::vector<QColor> cellBack, cellFore;  // the cells' own, by column
    };

    // The cells back to back with one separator between them: cell i runs from the end of
    // cell i-1 plus one to ends[i]. Text added as a tab-separated line is kept as it is.
    QString text;
    // ends[i] is the offset just past cell i: for "a\tbc" ends is {1, 4}, so cell 1 starts at 2
    // and reads "bc".
    std::vector<quint32> ends;
    QVariant data;
    // Null until a colour is set, so a row without colours costs only the pointer.
    std::unique_ptr<Colours> colours;
    int height = -1;  // twips; -1: the grid's default
    int level = 0;
    bool selected = false;
    bool hidden = false;
    bool node = false;
    bool collapsed = false;

    int cellCount() const { return static_cast<int>(ends.size()); }
    int cellStart(int i) const { return i == 0 ? 0 : static_cast<int>(ends[i - 1]) + 1; }
    QStringView cell(int i) const {
        // A cell past the stored ones reads as empty, so a row need not hold every column.
        if (i >= cellCount()) return {};
        const int start = cellStart(i);
        return QStringView(text).mid(start, static_cast<int>(ends[i]) - start);
    }

    void setTabbed(const QString& line, int maxCells) {
        ends.clear();
        text.clear();
        if (maxCells <= 0) return;
        qsizetype from = 0;
        // At most maxCells cells are taken: with maxCells 2, "a\tb\tc" gives ends {1, 3} and text
        // "a\tb", and the rest is dropped.
        while (cellCount() < maxCells) {
            const qsizetype tab = line.indexOf(u'\t', from);
            if (tab < 0) {
                ends.push_back(static_cast<quint32>(line.size()));
                break;
            }
            ends.push_back(static_cast<quint32>(tab));
            from = tab + 1;
        }
        // ends cannot be empty here because maxCells is positive and the loop pushes at least
        // once.
        text = ends.back() == static_cast<quint32>(line.size()) ? line : line.left(ends.back());
    }

    void setCell(int i, const QString& value) {
        if (i >= cellCount()) {
            // Setting a cell past the end pads with empty cells: on "a" (ends {1}), setCell(2,
            // "x") gives "a\t\tx" with ends {1, 2, 4}.
            for (int k = cellCount(); k <= i; ++k) {
                if (k > 0) text += u'\t';
                if (k == i) text += value;
                ends.push_back(static_cast<quint32>(text.size()));
            }
            return;
        }
        const int start = cellStart(i);
        const int oldLength = static_cast<int>(ends[i]) - start;
        text.replace(start, oldLength, value);
        // Cell i and every later end shift by the change in length: replacing "ab" with "xyz" adds
        // 1 to each end from i on.
        const qint64 delta = value.size() - oldLength;
        for (size_t k = static_cast<size_t>(i); k < ends.size(); ++k)
            ends[k] = static_cast<quint32>(static_cast<qint64>(ends[k]) + delta);
    }

    void truncateCells(int count) {
        if (count >= cellCount()) return;
        if (count <= 0) {
            text.clear();
            ends.clear();
        } else {
            // Cutting at the end of the last kept cell also drops the separator after it.
            text.truncate(ends[static_cast<size_t>(count) - 1]);
            ends.resize(static_cast<size_t>(count));
        }
        if (colours) {
            // Only cell colours past the kept cells are dropped; the row's own colours stay.
            if (colours->cellBack.size() > static_cast<size_t>(count)) colours->cellBack.resize(static_cast<size_t>(count));
            if (colours->cellFore.size() > static_cast<size_t>(count)) colours->cellFore.resize(static_cast<size_t>(count));
        }
    }

    Colours& ownColours() {
        if (!colours) colours = std::make_unique<Colours>();
        return *colours;
    }

    // A colour of the cell: its own, else the row's, else invalid.
    static QColor colourOf(const std::vector<QColor>& cells, const QColor& row, int col) {
        // An invalid cell colour, such as a slot left empty by a resize, falls back to the row
        // colour.
        if (static_cast<size_t>(col) < cells.size() && cells[static_cast<size_t>(col)].isValid())
            return cells[static_cast<size_t>(col)];
        return row;
    }
};

GridRows::GridRows() = default;
GridRows::~GridRows() = default;

void GridRows::notifyRows() const {
    if (m_listener) m_listener->rowsChanged();
}

void GridRows::notifyCols() const {
    if (m_listener) m_listener->colsChanged();
}

void GridRows::notifyContents() const {
    if (m_listener) m_listener->contentsChanged();
}

void GridRows::notifySelection() const {
    if (m_listener) m_listener->selectedRowsChanged();
}

void GridRows::notifyCurrent() const {
    if (m_listener) m_listener->currentCellChanged();
}

// The rows on the list changed: rebuilt when next asked for.
void GridRows::outlineChanged() {
    m_shownDirty = true;
    notifyRows();
}

// ---- shape -------------------------------------------------------------------------------

void GridRows::checkRow(int row) const {
    if (row < 0 || row >= rows()) outOfRange("Row", row);
}

void GridRows::checkCol(int col) const {
    if (col < 0 || col >= m_cols) outOfRange("Col", col);
}

GridRows::RowRecord& GridRows::rowAt(int row) {
    checkRow(row);
    return m_rows[static_cast<size_t>(row)];
}

const GridRows::RowRecord& GridRows::rowAt(int row) const {
    checkRow(row);
    return m_rows[static_cast<size_t>(row)];
}

int GridRows::rows() const { return static_cast<int>(m_rows.size()); }

void GridRows::setRows(int rows) {
    if (rows < 0) outOfRange("Rows", rows);
    if (rows == this->rows()) return;
    bool selectionLost = false;
    const bool shrinking = rows < this->rows();
    if (shrinking) {
        // A selected row about to be removed means the selection changes, even though no kept
        // row's flag does.
        for (size_t r = static_cast<size_t>(rows); r < m_rows.size(); ++r) selectionLost |= m_rows[r].selected;
        m_rows.erase(m_rows.begin() + rows, m_rows.end());
        // Neither the fixed rows nor the anchor may point past the new end.
        m_fixedRows = std::min(m_fixedRows, rows);
        if (m_anchor >= rows) m_anchor = -1;
    } else {
        m_rows.resize(static_cast<size_t>(rows));
    }
    outlineChanged();
    if (shrinking && m_row >= rows) {
        // The current row moves to the new last row, or to none when only fixed rows remain; in
        // single-row mode that row becomes the selected one.
        m_row = rows > m_fixedRows ? rows - 1 : -1;
        if (m_selectionMode == SelectionMode::SingleRow && m_row >= 0) selectionLost |= setFlag(m_row, true);
        notifyCurrent();
    }
    if (selectionLost) notifySelection();
}

void GridRows::setCols(int cols) {
    if (cols < 0) outOfRange("Cols", cols);
    if (cols == m_cols) return;
    // Shrinking cuts the stored cells and cell colours; growing touches no row, since missing
    // cells read as empty.
    if (cols < m_cols)
        for (RowRecord& r : m_rows) r.truncateCells(cols);
    m_cols = cols;
    m_colInfo.resize(static_cast<size_t>(cols));
    m_fixedCols = std::min(m_fixedCols, cols);
    notifyCols();
    if (m_col >= cols) {
        // The current column moves to the new last column, or to none when only fixed columns
        // remain.
        m_col = cols > m_fixedCols ? cols - 1 : -1;
        notifyCurrent();
    }
}

void GridRows::setFixedRows(int rows) {
    if (rows < 0) outOfRange("FixedRows", rows);
    // Asking for more fixed rows than exist first grows the grid to that many rows.
    if (rows > this->rows()) setRows(rows);
    m_fixedRows = rows;
    bool lost = false;
    // Fixed rows are never selected, so their flags are cleared here; setFlag forces false for
    // them in any case.
    for (int r = 0; r < rows; ++r) lost |= setFlag(r, false);
    // An anchor inside the fixed rows is dropped, so the next extendSelection picks a new one.
    if (m_anchor < rows) m_anchor = -1;
    outlineChanged();
    if (lost) notifySelection();
}

void GridRows::setFixedCols(int cols) {
    if (cols < 0) outOfRange("FixedCols", cols);
    if (cols > m_cols) setCols(cols);
    m_fixedCols = cols;
    notifyCols();
}

// ---- cells -------------------------------------------------------------------------------

QString GridRows::text(int row, int col) const { return textView(row, col).toString(); }

QStringView GridRows::textView(int row, int col) const {
    checkCol(col);
    return rowAt(row).cell(col);
}

void GridRows::setText(int row, int col, const QString& text) {
    checkCol(col);
    RowRecord& r = rowAt(row);
    // Writing empty text past the stored cells changes nothing, so no padding is added and no
    // notification is sent.
    if (col >= r.cellCount() && text.isEmpty()) return;
    r.setCell(col, text);
    notifyContents();
}

void GridRows::addItem(const QString& text, int row) {
    if (row == -1) row = rows();
    if (row < 0 || row > rows()) outOfRange("Row", row);
    RowRecord record;
    // The text is split at tabs into at most m_cols cells; with no columns the row gets no cells.
    record.setTabbed(text, m_cols);
    m_rows.insert(m_rows.begin() + row, std::move(record));
    // A row inserted inside the fixed area enlarges it, and the current row and anchor move down
    // with the rows they pointed at.
    if (row < m_fixedRows) ++m_fixedRows;
    if (m_row >= row) ++m_row;
    if (m_anchor >= row) ++m_anchor;
    outlineChanged();
}

void GridRows::removeItem(int row) {
    checkRow(row);
    // Fixed rows cannot be removed this way; the Failure carries only its code.
    if (row < m_fixedRows) throw Failure(ErrCode::InvalidCall);
    bool selection = m_rows[static_cast<size_t>(row)].selected;
    m_rows.erase(m_rows.begin() + row);
    if (m_anchor == row) m_anchor = -1;
    else if (m_anchor > row) --m_anchor;
    outlineChanged();
    if (m_row > row) {
        --m_row;
    } else if (m_row == row) {
        // The row that moved up into the place becomes current, as in a list box.
        m_row = std::min(row, rows() - 1);
        // When no row remains below, the one above becomes current, unless it is a fixed row.
        if (m_row < m_fixedRows) m_row = -1;
        if (m_selectionMode == SelectionMode::SingleRow && m_row >= 0) selection |= setFlag(m_row, true);
        notifyCurrent();
    }
    if (selection) notifySelection();
}

// Cell text, row data and colours are cleared, but the rows, their flags, heights and outline
// stay, so the shown list is not rebuilt.
void GridRows::clear() {
    for (RowRecord& r : m_rows) {
        r.text.clear();
        r.ends.clear();
        r.data = QVariant();
        r.colours.reset();
    }
    notifyContents();
}

QVariant GridRows::data(int row) const { return rowAt(row).data; }

void GridRows::setData(int row, const QVariant& data) { rowAt(row).data = data; }

// ---- selection ---------------------------------------------------------------------------

bool GridRows::setFlag(int row, bool selected) {
    // The row must exist, since this does no bounds check; callers check it first. Asking to
    // select a fixed row reports a change only if it was selected.
    RowRecord& r = m_rows[static_cast<size_t>(row)];
    if (row < m_fixedRows) selected = false;
    if (r.selected == selected) return false;
    r.selected = selected;
    return true;
}

// The row given by except keeps its flag; the result tells whether any other flag changed.
bool GridRows::clearFlags(int except) {
    bool changed = false;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (static_cast<int>(r) == except || !m_rows[r].selected) continue;
        m_rows[r].selected = false;
        changed = true;
    }
    return changed;
}

void GridRows::setSelectionMode(SelectionMode mode) {
    if (mode == m_selectionMode) return;
    m_selectionMode = mode;
    if (mode == SelectionMode::SingleRow) {
        // Entering single-row mode leaves only the current row selected, and only if it is not a
        // fixed row.
        bool changed = clearFlags(m_row);
        if (m_row >= m_fixedRows) changed |= setFlag(m_row, true);
        notifyContents();
        if (changed) notifySelection();
    }
}

bool GridRows::isSelected(int row) const { return rowAt(row).selected; }

void GridRows::setSelected(int row, bool selected) {
    checkRow(row);
    // In single-row mode, selecting a row moves the current row there, which selects it and
    // deselects the others.
    if (m_selectionMode == SelectionMode::SingleRow && selected && row >= m_fixedRows) {
        setCurrent(row, m_col);
        return;
    }
    if (setFlag(row, selected)) {
        notifyContents();
        notifySelection();
    }
}

int GridRows::selectedCount() const {
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const RowRecord& r) { return r.selected; }));
}

int GridRows::selectedRow(int index) const {
    int seen = 0;
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].selected && seen++ == index) return static_cast<int>(r);
    // An index at or past the selected count throws.
    outOfRange("SelectedRow", index);
}

void GridRows::setRow(int row) {
    // -1 is allowed and means there is no current row.
    if (row < -1 || row >= rows()) outOfRange("Row", row);
    setCurrent(row, m_col);
}

void GridRows::setCol(int col) {
    if (col < -1 || col >= m_cols) outOfRange("Col", col);
    setCurrent(m_row, col);
}

void GridRows::setCurrent(int row, int col) {
    if (row == m_row && col == m_col) return;
    const bool rowMoved = row != m_row;
    bool selection = false;
    // Single-row mode ties the selection to the current row; moving only the column leaves the
    // flags alone.
    if (rowMoved && m_selectionMode == SelectionMode::SingleRow) {
        selection = clearFlags();
        if (row >= m_fixedRows) selection |= setFlag(row, true);
    }
    m_row = row;
    m_col = col;
    // The notifications go out in this order: contents, then selection, then current cell.
    notifyContents();
    if (selection) notifySelection();
    notifyCurrent();
}

void GridRows::selectOnly(int row) {
    bool changed = clearFlags(row);
    changed |= setFlag(row, true);
    if (changed) {
        notifyContents();
        notifySelection();
    }
}

void GridRows::selectRange(int from, int to, bool keepOthers) {
    // The shown list is brought up to date first, since only rows on it get selected.
    ensureShown();
    if (from > to) std::swap(from, to);
    bool changed = false;
    if (!keepOthers) {
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const int row = static_cast<int>(r);
            if (m_rows[r].selected && (row < from || row > to)) {
                m_rows[r].selected = false;
                changed = true;
            }
        }
    }
    // Only the rows on the list: a collapsed node keeps what its rows had.
    for (auto it = std::lower_bound(m_shown.begin(), m_shown.end(), from); it != m_shown.end() && *it <= to; ++it)
        changed |= setFlag(*it, true);
    if (changed) {
        notifyContents();
        notifySelection();
    }
}

void GridRows::extendSelection(int row, bool keepOthers) {
    // Without a usable anchor, the current row becomes the anchor if it is not fixed, else the
    // target row does; the anchor then stays for later extensions.
    if (m_anchor < m_fixedRows) m_anchor = m_row >= m_fixedRows ? m_row : row;
    selectRange(m_anchor, row, keepOthers);
}

// ---- outline -----------------------------------------------------------------------------

bool GridRows::isNode(int row) const { return rowAt(row).node; }

void GridRows::setNode(int row, bool node) {
    RowRecord& r = rowAt(row);
    if (r.node == node) return;
    r.node = node;
    outlineChanged();
}

int GridRows::level(int row) const { return rowAt(row).level; }

void GridRows::setLevel(int row, int level) {
    RowRecord& r = rowAt(row);
    // Levels are kept between 0 and 1000, so a depth of at most 1001 fits the qint16 that
    // ensureShown stores.
    level = std::clamp(level, 0, 1000);
    if (r.level == level) return;
    r.level = level;
    outlineChanged();
}

bool GridRows::isCollapsed(int row) const { return rowAt(row).collapsed; }

void GridRows::setCollapsed(int row, bool collapsed) {
    RowRecord& r = rowAt(row);
    if (r.collapsed == collapsed) return;
    r.collapsed = collapsed;
    // Collapsing a row that is not a node is recorded, but it changes the shown list only once the
    // row becomes a node.
    if (!r.node) return;
    outlineChanged();
    // The current row does not stay out of sight: the node takes its place.
    if (collapsed && m_row > row && !isShown(m_row) && isShown(row)) setCurrent(row, m_col);
}

bool GridRows::isHidden(int row) const { return rowAt(row).hidden; }

void GridRows::setHidden(int row, bool hidden) {
    RowRecord& r = rowAt(row);
    if (r.hidden == hidden) return;
    r.hidden = hidden;
    outlineChanged();
}

bool GridRows::isShown(int row) const {
    checkRow(row);
    ensureShown();
    // Fixed rows are never in m_shown and count as shown unless hidden; m_shown is built in row
    // order, which the binary search needs.
    if (row < m_fixedRows) return !m_rows[static_cast<size_t>(row)].hidden;
    return std::binary_search(m_shown.begin(), m_shown.end(), row);
}

const std::vector<int>& GridRows::shownRows() const {
    ensureShown();
    return m_shown;
}

const std::vector<int>& GridRows::shownFixedRows() const {
    ensureShown();
    return m_fixedShown;
}

int GridRows::shownIndexOf(int row) const {
    ensureShown();
    const auto it = std::lower_bound(m_shown.begin(), m_shown.end(), row);
    // The position among the shown rows, or -1 for a fixed row, a hidden row or a row inside a
    // collapsed node.
    return it != m_shown.end() && *it == row ? static_cast<int>(it - m_shown.begin()) : -1;
}

int GridRows::depth(int row) const {
    checkRow(row);
    ensureShown();
    // A node's depth is its level; any other row sits one deeper than the nearest node above it,
    // or at 0 before the first node.
    return m_depth[static_cast<size_t>(row)];
}

// This runs from const queries, so the lists it rebuilds and the dirty flag must be mutable.
void GridRows::ensureShown() const {
    if (!m_shownDirty) return;
    m_shownDirty = false;
    m_shown.clear();
    m_fixedShown.clear();
    m_depth.assign(m_rows.size(), 0);
    bool hiding = false;
    int hidingLevel = 0;
    int nodeLevel = -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const RowRecord& r = m_rows[i];
        const int row = static_cast<int>(i);
        if (row < m_fixedRows) {
            if (!r.hidden) m_fixedShown.push_back(row);
            continue;
        }
        if (r.node) {
            // A collapsed node hides the rows after it until a node at its level or above; a plain
            // row never ends the hiding. Example: a collapsed node at level 0, a row, a node at
            // level 1, then a node at level 0: the row and the level-1 node are hidden, and the
            // second level-0 node is shown.
            if (hiding && r.level <= hidingLevel) hiding = false;
            nodeLevel = r.level;
            m_depth[i] = static_cast<qint16>(r.level);
        } else {
            m_depth[i] = static_cast<qint16>(nodeLevel + 1);
        }
        // A collapsed node is itself shown; only what follows it is hidden. A hidden node still
        // takes part in the outline.
        if (!hiding && !r.hidden) m_shown.push_back(row);
        if (r.node && !hiding && r.collapsed) {
            // A collapsed node inside an already hidden stretch leaves hidingLevel unchanged,
            // since hiding is on already.
            hiding = true;
            hidingLevel = r.level;
        }
    }
}

// ---- colours -----------------------------------------------------------------------------

QColor GridRows::cellBackColor(int row, int col) const {
    checkCol(col);
    const RowRecord& r = rowAt(row);
    // A row without colours reads as an invalid colour for every cell.
    return r.colours ? RowRecord::colourOf(r.colours->cellBack, r.colours->back, col) : QColor();
}

QColor GridRows::cellForeColor(int row, int col) const {
    checkCol(col);
    const RowRecord& r = rowAt(row);
    return r.colours ? RowRecord::colourOf(r.colours->cellFore, r.colours->fore, col) : QColor();
}

void GridRows::setCellBackColor(int row, int col, const QColor& color) {
    checkCol(col);
    auto& cells = rowAt(row).ownColours().cellBack;
    // The per-cell vector grows on demand, and the new slots hold invalid colours that fall back
    // to the row colour.
    if (cells.size() <= static_cast<size_t>(col)) cells.resize(static_cast<size_t>(col) + 1);
    cells[static_cast<size_t>(col)] = color;
    notifyContents();
}

void GridRows::setCellForeColor(int row, int col, const QColor& color) {
    checkCol(col);
    auto& cells = rowAt(row).ownColours().cellFore;
    if (cells.size() <= static_cast<size_t>(col)) cells.resize(static_cast<size_t>(col) + 1);
    cells[static_cast<size_t>(col)] = color;
    notifyContents();
}

void GridRows::setRowBackColor(int row, const QColor& color) {
    auto& c = rowAt(row).ownColours();
    c.back = color;
    // Setting a row colour drops every cell's own colour of that kind in that row.
    c.cellBack.clear();
    notifyContents();
}

void GridRows::setRowForeColor(int row, const QColor& color) {
    auto& c = rowAt(row).ownColours();
    c.fore = color;
    c.cellFore.clear();
    notifyContents();
}

// ---- columns and row heights -------------------------------------------------------------

int GridRows::colWidth(int col) const {
    checkCol(col);
    const int w = m_colInfo[static_cast<size_t>(col)].width;
    // A stored -1 stands for the default width, kDefaultColWidth.
    return w >= 0 ? w : kDefaultColWidth;
}

void GridRows::setColWidth(int col, int twips) {
    checkCol(col);
    // Any value below -1 is stored as -1, the default width.
    m_colInfo[static_cast<size_t>(col)].width = std::max(twips, -1);
    notifyCols();
}

Qt::Alignment GridRows::colAlignment(int col) const {
    checkCol(col);
    return m_colInfo[static_cast<size_t>(col)].alignment;
}

void GridRows::setColAlignment(int col, Qt::Alignment alignment) {
    checkCol(col);
    // An alignment without a vertical part is centred vertically, like the default alignment.
    if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
    m_colInfo[static_cast<size_t>(col)].alignment = alignment;
    notifyContents();
}

bool GridRows::isColHidden(int col) const {
    checkCol(col);
    return m_colInfo[static_cast<size_t>(col)].hidden;
}

void GridRows::setColHidden(int col, bool hidden) {
    checkCol(col);
    m_colInfo[static_cast<size_t>(col)].hidden = hidden;
    notifyCols();
}

int GridRows::rowHeight(int row) const { return rowAt(row).height; }

void GridRows::setRowHeight(int row, int twips) {
    // Heights below -1 become -1, the grid's default; rowHeight returns the stored value, -1
    // included.
    rowAt(row).height = std::max(twips, -1);
    notifyRows();
}

}  // namespace vrm
