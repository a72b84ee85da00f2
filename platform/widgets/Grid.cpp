#include "platform/widgets/Grid.h"

#include "platform/base/Twips.h"
#include "platform/base/Failure.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace vrm {
namespace {

constexpr int kDefaultColWidth = 960;  // twips
constexpr int kIndent = 12;            // pixels per outline level
constexpr int kBoxArea = 14;           // pixels kept for the +/- box in the outline column
constexpr int kBoxSize = 9;
constexpr int kTextLeft = 3;   // pixels between a cell's left edge and its text
constexpr int kTextRight = 3;  // and between the text and the right edge
constexpr int kSubscriptOutOfRange = 9;

[[noreturn]] void outOfRange(const char* what, int index) {
    throw Failure(kSubscriptOutOfRange,
                  Failure::genericText(kSubscriptOutOfRange) + u' ' + QString::fromLatin1(what) + u' ' +
                      QString::number(index));
}

}  // namespace

struct Grid::ColRecord {
    int width = -1;  // twips; -1: the default width
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool hidden = false;
};

struct Grid::RowRecord {
    struct Colours {
        QColor back, fore;                    // the row's
        std::vector<QColor> cellBack, cellFore;  // the cells' own, by column
    };

    // The cells back to back with one separator between them: cell i runs from the end of
    // cell i-1 plus one to ends[i]. Text added as a tab-separated line is kept as it is.
    QString text;
    std::vector<quint32> ends;
    QVariant data;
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
        if (i >= cellCount()) return {};
        const int start = cellStart(i);
        return QStringView(text).mid(start, static_cast<int>(ends[i]) - start);
    }

    void setTabbed(const QString& line, int maxCells) {
        ends.clear();
        text.clear();
        if (maxCells <= 0) return;
        qsizetype from = 0;
        while (cellCount() < maxCells) {
            const qsizetype tab = line.indexOf(u'\t', from);
            if (tab < 0) {
                ends.push_back(static_cast<quint32>(line.size()));
                break;
            }
            ends.push_back(static_cast<quint32>(tab));
            from = tab + 1;
        }
        text = ends.back() == static_cast<quint32>(line.size()) ? line : line.left(ends.back());
    }

    void setCell(int i, const QString& value) {
        if (i >= cellCount()) {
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
            text.truncate(ends[static_cast<size_t>(count) - 1]);
            ends.resize(static_cast<size_t>(count));
        }
        if (colours) {
            if (colours->cellBack.size() > static_cast<size_t>(count)) colours->cellBack.resize(static_cast<size_t>(count));
            if (colours->cellFore.size() > static_cast<size_t>(count)) colours->cellFore.resize(static_cast<size_t>(count));
        }
    }

    Colours& ownColours() {
        if (!colours) colours = std::make_unique<Colours>();
        return *colours;
    }
};

Grid::Grid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
}

Grid::~Grid() = default;

// ---- shape -------------------------------------------------------------------------------

void Grid::checkRow(int row) const {
    if (row < 0 || row >= Rows()) outOfRange("Row", row);
}

void Grid::checkCol(int col) const {
    if (col < 0 || col >= m_cols) outOfRange("Col", col);
}

Grid::RowRecord& Grid::rowAt(int row) {
    checkRow(row);
    return m_rows[static_cast<size_t>(row)];
}

const Grid::RowRecord& Grid::rowAt(int row) const {
    checkRow(row);
    return m_rows[static_cast<size_t>(row)];
}

int Grid::Rows() const { return static_cast<int>(m_rows.size()); }

void Grid::setRows(int rows) {
    if (rows < 0) outOfRange("Rows", rows);
    if (rows == Rows()) return;
    bool selectionLost = false;
    if (rows < Rows()) {
        for (size_t r = static_cast<size_t>(rows); r < m_rows.size(); ++r) selectionLost |= m_rows[r].selected;
        m_rows.erase(m_rows.begin() + rows, m_rows.end());
        m_fixedRows = std::min(m_fixedRows, rows);
        if (m_anchor >= rows) m_anchor = -1;
        if (m_pressRow >= rows) m_pressRow = -1;
        if (m_row >= rows) {
            m_row = rows > m_fixedRows ? rows - 1 : -1;
            if (m_selectionMode == SelectionMode::SingleRow && m_row >= 0) selectionLost |= setFlag(m_row, true);
            Q_EMIT rowColChanged();
        }
    } else {
        m_rows.resize(static_cast<size_t>(rows));
    }
    rowsChanged();
    if (selectionLost) Q_EMIT selectionChanged();
}

void Grid::setCols(int cols) {
    if (cols < 0) outOfRange("Cols", cols);
    if (cols == m_cols) return;
    if (cols < m_cols)
        for (RowRecord& r : m_rows) r.truncateCells(cols);
    m_cols = cols;
    m_colInfo.resize(static_cast<size_t>(cols));
    m_fixedCols = std::min(m_fixedCols, cols);
    if (m_outlineCol >= cols) m_outlineCol = 0;
    if (m_col >= cols) {
        m_col = cols > m_fixedCols ? cols - 1 : -1;
        Q_EMIT rowColChanged();
    }
    colsChanged();
}

void Grid::setFixedRows(int rows) {
    if (rows < 0) outOfRange("FixedRows", rows);
    if (rows > Rows()) setRows(rows);
    m_fixedRows = rows;
    bool lost = false;
    for (int r = 0; r < rows; ++r) lost |= setFlag(r, false);
    if (m_anchor < rows) m_anchor = -1;
    rowsChanged();
    if (lost) Q_EMIT selectionChanged();
}

void Grid::setFixedCols(int cols) {
    if (cols < 0) outOfRange("FixedCols", cols);
    if (cols > m_cols) setCols(cols);
    m_fixedCols = cols;
    colsChanged();
}

// ---- cells -------------------------------------------------------------------------------

QString Grid::TextMatrix(int row, int col) const {
    checkCol(col);
    return rowAt(row).cell(col).toString();
}

void Grid::setTextMatrix(int row, int col, const QString& text) {
    checkCol(col);
    RowRecord& r = rowAt(row);
    if (col >= r.cellCount() && text.isEmpty()) return;
    r.setCell(col, text);
    refresh();
}

void Grid::AddItem(const QString& text, int row) {
    if (row == -1) row = Rows();
    if (row < 0 || row > Rows()) outOfRange("Row", row);
    RowRecord record;
    record.setTabbed(text, m_cols);
    m_rows.insert(m_rows.begin() + row, std::move(record));
    if (row < m_fixedRows) ++m_fixedRows;  // a row put among the headers is a header row
    if (m_row >= row) ++m_row;
    if (m_anchor >= row) ++m_anchor;
    rowsChanged();
}

void Grid::RemoveItem(int row) {
    checkRow(row);
    if (row < m_fixedRows) throw Failure(ErrCode::InvalidCall);
    const bool wasSelected = m_rows[static_cast<size_t>(row)].selected;
    m_rows.erase(m_rows.begin() + row);
    if (m_anchor == row) m_anchor = -1;
    else if (m_anchor > row) --m_anchor;
    bool selection = wasSelected;
    if (m_row > row) {
        --m_row;
    } else if (m_row == row) {
        // The row that moved up into the place becomes current, as in a list box.
        m_row = std::min(row, Rows() - 1);
        if (m_row < m_fixedRows) m_row = -1;
        if (m_selectionMode == SelectionMode::SingleRow && m_row >= 0) selection |= setFlag(m_row, true);
        Q_EMIT rowColChanged();
    }
    rowsChanged();
    if (selection) Q_EMIT selectionChanged();
}

void Grid::Clear() {
    for (RowRecord& r : m_rows) {
        r.text.clear();
        r.ends.clear();
        r.data = QVariant();
        r.colours.reset();
    }
    refresh();
}

QVariant Grid::RowData(int row) const { return rowAt(row).data; }

void Grid::setRowData(int row, const QVariant& data) { rowAt(row).data = data; }

// ---- selection ---------------------------------------------------------------------------

bool Grid::setFlag(int row, bool selected) {
    RowRecord& r = m_rows[static_cast<size_t>(row)];
    if (row < m_fixedRows) selected = false;
    if (r.selected == selected) return false;
    r.selected = selected;
    return true;
}

bool Grid::clearFlags(int except) {
    bool changed = false;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (static_cast<int>(r) == except || !m_rows[r].selected) continue;
        m_rows[r].selected = false;
        changed = true;
    }
    return changed;
}

void Grid::setSelectionMode(SelectionMode mode) {
    if (mode == m_selectionMode) return;
    m_selectionMode = mode;
    if (mode == SelectionMode::SingleRow) {
        bool changed = clearFlags(m_row);
        if (m_row >= m_fixedRows) changed |= setFlag(m_row, true);
        refresh();
        if (changed) Q_EMIT selectionChanged();
    }
}

bool Grid::IsSelected(int row) const { return rowAt(row).selected; }

void Grid::setSelected(int row, bool selected) {
    checkRow(row);
    if (m_selectionMode == SelectionMode::SingleRow && selected && row >= m_fixedRows) {
        setCurrent(row, m_col);
        return;
    }
    if (setFlag(row, selected)) {
        refresh();
        Q_EMIT selectionChanged();
    }
}

int Grid::SelectedRows() const {
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const RowRecord& r) { return r.selected; }));
}

int Grid::SelectedRow(int index) const {
    int seen = 0;
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].selected && seen++ == index) return static_cast<int>(r);
    outOfRange("SelectedRow", index);
}

void Grid::setHighlight(bool on) {
    m_highlight = on;
    refresh();
}

void Grid::setRow(int row) {
    if (row < -1 || row >= Rows()) outOfRange("Row", row);
    setCurrent(row, m_col);
}

void Grid::setCol(int col) {
    if (col < -1 || col >= m_cols) outOfRange("Col", col);
    setCurrent(m_row, col);
}

void Grid::setCurrent(int row, int col) {
    if (row == m_row && col == m_col) return;
    const bool rowMoved = row != m_row;
    bool selection = false;
    if (rowMoved && m_selectionMode == SelectionMode::SingleRow) {
        selection = clearFlags();
        if (row >= m_fixedRows) selection |= setFlag(row, true);
    }
    m_row = row;
    m_col = col;
    refresh();
    if (selection) Q_EMIT selectionChanged();
    Q_EMIT rowColChanged();
}

void Grid::selectOnly(int row) {
    bool changed = clearFlags(row);
    changed |= setFlag(row, true);
    if (changed) {
        refresh();
        Q_EMIT selectionChanged();
    }
}

void Grid::selectRange(int from, int to, bool keepOthers) {
    ensureLayout();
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
        refresh();
        Q_EMIT selectionChanged();
    }
}

// ---- outline -----------------------------------------------------------------------------

bool Grid::IsSubtotal(int row) const { return rowAt(row).node; }

void Grid::setIsSubtotal(int row, bool node) {
    RowRecord& r = rowAt(row);
    if (r.node == node) return;
    r.node = node;
    rowsChanged();
}

int Grid::RowOutlineLevel(int row) const { return rowAt(row).level; }

void Grid::setRowOutlineLevel(int row, int level) {
    RowRecord& r = rowAt(row);
    level = std::clamp(level, 0, 1000);
    if (r.level == level) return;
    r.level = level;
    rowsChanged();
}

bool Grid::IsCollapsed(int row) const { return rowAt(row).collapsed; }

void Grid::setCollapsed(int row, bool collapsed) {
    RowRecord& r = rowAt(row);
    if (r.collapsed == collapsed) return;
    r.collapsed = collapsed;
    if (!r.node) return;
    rowsChanged();
    // The current row does not stay out of sight: the node takes its place.
    if (collapsed && m_row > row && !RowIsShown(m_row) && RowIsShown(row)) setCurrent(row, m_col);
}

void Grid::toggleNode(int row) {
    setCollapsed(row, !IsCollapsed(row));
    Q_EMIT outlineToggled(row);
}

void Grid::setOutlineBar(bool on) {
    if (on == m_outlineBar) return;
    m_outlineBar = on;
    refresh();
}

void Grid::setOutlineCol(int col) {
    checkCol(col);
    m_outlineCol = col;
    refresh();
}

QRect Grid::outlineButtonRect(int row) const {
    if (!m_outlineBar || !rowAt(row).node || row < m_fixedRows || m_outlineCol >= m_cols) return {};
    const QRect cell = cellRect(row, m_outlineCol);
    return cell.isEmpty() ? QRect() : outlineBoxRect(row, cell);
}

bool Grid::RowHidden(int row) const { return rowAt(row).hidden; }

void Grid::setRowHidden(int row, bool hidden) {
    RowRecord& r = rowAt(row);
    if (r.hidden == hidden) return;
    r.hidden = hidden;
    rowsChanged();
}

bool Grid::RowIsShown(int row) const {
    checkRow(row);
    ensureLayout();
    if (row < m_fixedRows) return !m_rows[static_cast<size_t>(row)].hidden;
    return std::binary_search(m_shown.begin(), m_shown.end(), row);
}

// ---- colours -----------------------------------------------------------------------------

QColor Grid::CellBackColor(int row, int col) const {
    checkCol(col);
    const RowRecord& r = rowAt(row);
    if (!r.colours) return {};
    const auto& cells = r.colours->cellBack;
    if (static_cast<size_t>(col) < cells.size() && cells[static_cast<size_t>(col)].isValid())
        return cells[static_cast<size_t>(col)];
    return r.colours->back;
}

QColor Grid::CellForeColor(int row, int col) const {
    checkCol(col);
    const RowRecord& r = rowAt(row);
    if (!r.colours) return {};
    const auto& cells = r.colours->cellFore;
    if (static_cast<size_t>(col) < cells.size() && cells[static_cast<size_t>(col)].isValid())
        return cells[static_cast<size_t>(col)];
    return r.colours->fore;
}

void Grid::setCellBackColor(int row, int col, const QColor& color) {
    checkCol(col);
    auto& cells = rowAt(row).ownColours().cellBack;
    if (cells.size() <= static_cast<size_t>(col)) cells.resize(static_cast<size_t>(col) + 1);
    cells[static_cast<size_t>(col)] = color;
    refresh();
}

void Grid::setCellForeColor(int row, int col, const QColor& color) {
    checkCol(col);
    auto& cells = rowAt(row).ownColours().cellFore;
    if (cells.size() <= static_cast<size_t>(col)) cells.resize(static_cast<size_t>(col) + 1);
    cells[static_cast<size_t>(col)] = color;
    refresh();
}

void Grid::setRowBackColor(int row, const QColor& color) {
    auto& c = rowAt(row).ownColours();
    c.back = color;
    c.cellBack.clear();
    refresh();
}

void Grid::setRowForeColor(int row, const QColor& color) {
    auto& c = rowAt(row).ownColours();
    c.fore = color;
    c.cellFore.clear();
    refresh();
}

QColor Grid::BackColor() const { return viewport()->palette().color(QPalette::Base); }

// ---- columns and rows --------------------------------------------------------------------

int Grid::ColWidth(int col) const {
    checkCol(col);
    const int w = m_colInfo[static_cast<size_t>(col)].width;
    return w >= 0 ? w : kDefaultColWidth;
}

void Grid::setColWidth(int col, int twips) {
    checkCol(col);
    m_colInfo[static_cast<size_t>(col)].width = std::max(twips, -1);
    colsChanged();
}

Qt::Alignment Grid::ColAlignment(int col) const {
    checkCol(col);
    return m_colInfo[static_cast<size_t>(col)].alignment;
}

void Grid::setColAlignment(int col, Qt::Alignment alignment) {
    checkCol(col);
    if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
    m_colInfo[static_cast<size_t>(col)].alignment = alignment;
    refresh();
}

bool Grid::ColHidden(int col) const {
    checkCol(col);
    return m_colInfo[static_cast<size_t>(col)].hidden;
}

void Grid::setColHidden(int col, bool hidden) {
    checkCol(col);
    m_colInfo[static_cast<size_t>(col)].hidden = hidden;
    colsChanged();
}

void Grid::AutoSize(int fromCol, int toCol) {
    if (toCol == -1) toCol = fromCol;
    checkCol(fromCol);
    checkCol(toCol);
    if (fromCol > toCol) std::swap(fromCol, toCol);
    ensureLayout();
    const QFontMetrics fm = fontMetrics();
    for (int c = fromCol; c <= toCol; ++c) {
        const bool outline = m_outlineBar && c == m_outlineCol;
        int widest = 0;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const QStringView cell = m_rows[r].cell(c);
            int w = cell.isEmpty() ? 0 : fm.horizontalAdvance(QString::fromRawData(cell.data(), cell.size()));
            if (outline && static_cast<int>(r) >= m_fixedRows) w += m_depth[r] * kIndent + kBoxArea;
            widest = std::max(widest, w);
        }
        m_colInfo[static_cast<size_t>(c)].width = pixelsToTwips(widest + kTextLeft + kTextRight + 2);
    }
    colsChanged();
}

int Grid::DefaultRowHeight() const {
    return m_defaultRowHeight >= 0 ? m_defaultRowHeight : pixelsToTwips(fontMetrics().height() + 4);
}

void Grid::setDefaultRowHeight(int twips) {
    m_defaultRowHeight = std::max(twips, -1);
    rowsChanged();
}

int Grid::RowHeight(int row) const {
    const int h = rowAt(row).height;
    return h >= 0 ? h : DefaultRowHeight();
}

void Grid::setRowHeight(int row, int twips) {
    rowAt(row).height = std::max(twips, -1);
    rowsChanged();
}

int Grid::defaultRowPixels() const { return twipsToPixels(DefaultRowHeight()); }

int Grid::rowPixels(int row) const {
    const int h = m_rows[static_cast<size_t>(row)].height;
    return h >= 0 ? twipsToPixels(h) : defaultRowPixels();
}

// ---- layout ------------------------------------------------------------------------------

void Grid::rowsChanged() {
    m_rowsDirty = true;
    scheduleRelayout();
}

void Grid::colsChanged() {
    m_colsDirty = true;
    scheduleRelayout();
}

void Grid::refresh() {
    if (m_redraw) viewport()->update();
}

// Many changes in a row (a list being loaded) lay out and draw once, when control returns
// to the event loop.
void Grid::scheduleRelayout() {
    if (!m_redraw || m_relayoutPosted) return;
    m_relayoutPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_relayoutPosted = false;
            if (!m_redraw) return;
            updateScrollBars();
            viewport()->update();
        },
        Qt::QueuedConnection);
}

void Grid::ensureLayout() const {
    if (!m_rowsDirty) return;
    m_rowsDirty = false;
    m_shown.clear();
    m_shownTop.clear();
    m_fixedShown.clear();
    m_depth.assign(m_rows.size(), 0);
    const int defaultHeight = defaultRowPixels();
    int y = 0;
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
            if (hiding && r.level <= hidingLevel) hiding = false;
            nodeLevel = r.level;
            m_depth[i] = static_cast<qint16>(r.level);
        } else {
            m_depth[i] = static_cast<qint16>(nodeLevel + 1);
        }
        if (!hiding && !r.hidden) {
            m_shown.push_back(row);
            m_shownTop.push_back(y);
            y += r.height >= 0 ? twipsToPixels(r.height) : defaultHeight;
        }
        if (r.node && !hiding && r.collapsed) {
            hiding = true;
            hidingLevel = r.level;
        }
    }
    m_shownTop.push_back(y);
}

void Grid::ensureColumns() const {
    if (!m_colsDirty) return;
    m_colsDirty = false;
    m_colLeft.assign(static_cast<size_t>(m_cols) + 1, 0);
    for (size_t c = 0; c < static_cast<size_t>(m_cols); ++c) {
        const ColRecord& info = m_colInfo[c];
        const int w = info.hidden ? 0 : twipsToPixels(info.width >= 0 ? info.width : kDefaultColWidth);
        m_colLeft[c + 1] = m_colLeft[c] + w;
    }
}

int Grid::fixedRowsHeight() const {
    ensureLayout();
    int h = 0;
    for (int r : m_fixedShown) h += rowPixels(r);
    return h;
}

int Grid::fixedColsWidth() const {
    ensureColumns();
    return m_colLeft[static_cast<size_t>(m_fixedCols)];
}

int Grid::pageRows() const {
    return std::max(1, (viewport()->height() - fixedRowsHeight()) / std::max(1, defaultRowPixels()));
}

int Grid::shownIndexOf(int row) const {
    ensureLayout();
    const auto it = std::lower_bound(m_shown.begin(), m_shown.end(), row);
    return it != m_shown.end() && *it == row ? static_cast<int>(it - m_shown.begin()) : -1;
}

void Grid::updateScrollBars() {
    ensureLayout();
    ensureColumns();
    const int n = static_cast<int>(m_shown.size());
    const int available = std::max(0, viewport()->height() - fixedRowsHeight());
    const int total = m_shownTop.back();
    // The last row may come up to the bottom edge, no further.
    const int maxTop = total <= available
                           ? 0
                           : static_cast<int>(std::lower_bound(m_shownTop.begin(), m_shownTop.end(), total - available) -
                                              m_shownTop.begin());
    verticalScrollBar()->setRange(0, std::min(maxTop, std::max(0, n - 1)));
    verticalScrollBar()->setPageStep(pageRows());
    const int fixedW = fixedColsWidth();
    const int scrollWidth = m_colLeft.back() - fixedW;
    const int availableWidth = std::max(0, viewport()->width() - fixedW);
    horizontalScrollBar()->setRange(0, std::max(0, scrollWidth - availableWidth));
    horizontalScrollBar()->setPageStep(std::max(1, availableWidth));
}

void Grid::setRedraw(bool on) {
    if (on == m_redraw) return;
    m_redraw = on;
    if (!on) {
        setUpdatesEnabled(false);
        return;
    }
    updateScrollBars();
    setUpdatesEnabled(true);  // repaints the whole grid once
}

int Grid::TopRow() const {
    ensureLayout();
    if (m_shown.empty()) return -1;
    return m_shown[static_cast<size_t>(std::min<int>(verticalScrollBar()->value(), static_cast<int>(m_shown.size()) - 1))];
}

void Grid::setTopRow(int row) {
    checkRow(row);
    updateScrollBars();
    const auto it = std::lower_bound(m_shown.begin(), m_shown.end(), row);
    verticalScrollBar()->setValue(static_cast<int>(std::min(it, m_shown.end() - 1) - m_shown.begin()));
}

void Grid::ShowCell(int row, int col) {
    checkRow(row);
    updateScrollBars();
    const int index = shownIndexOf(row);
    if (index >= 0) {
        QScrollBar* v = verticalScrollBar();
        const int available = std::max(0, viewport()->height() - fixedRowsHeight());
        if (index < v->value()) {
            v->setValue(index);
        } else if (m_shownTop[static_cast<size_t>(index) + 1] - m_shownTop[static_cast<size_t>(v->value())] > available) {
            const int wanted = m_shownTop[static_cast<size_t>(index) + 1] - available;
            const auto it = std::lower_bound(m_shownTop.begin(), m_shownTop.end(), wanted);
            v->setValue(std::min(index, static_cast<int>(it - m_shownTop.begin())));
        }
    }
    if (col >= m_fixedCols && col < m_cols) {
        QScrollBar* h = horizontalScrollBar();
        const int fixedW = fixedColsWidth();
        const int left = m_colLeft[static_cast<size_t>(col)] - fixedW;
        const int right = m_colLeft[static_cast<size_t>(col) + 1] - fixedW;
        const int available = std::max(0, viewport()->width() - fixedW);
        if (left < h->value()) h->setValue(left);
        else if (right > h->value() + available) h->setValue(std::min(left, right - available));
    }
}

QRect Grid::cellRect(int row, int col) const {
    checkRow(row);
    checkCol(col);
    ensureLayout();
    ensureColumns();
    int y = 0;
    if (row < m_fixedRows) {
        const auto it = std::find(m_fixedShown.begin(), m_fixedShown.end(), row);
        if (it == m_fixedShown.end()) return {};
        for (auto f = m_fixedShown.begin(); f != it; ++f) y += rowPixels(*f);
    } else {
        const int index = shownIndexOf(row);
        const int top = verticalScrollBar()->value();
        if (index < top) return {};
        y = fixedRowsHeight() + m_shownTop[static_cast<size_t>(index)] - m_shownTop[static_cast<size_t>(top)];
        if (y >= viewport()->height()) return {};
    }
    const int fixedW = fixedColsWidth();
    int x = m_colLeft[static_cast<size_t>(col)];
    const int w = m_colLeft[static_cast<size_t>(col) + 1] - x;
    if (col >= m_fixedCols) {
        x -= horizontalScrollBar()->value();
        if (x + w <= fixedW || x >= viewport()->width()) return {};
    }
    if (w <= 0) return {};
    return QRect(x, y, w, rowPixels(row));
}

QPoint Grid::cellAt(const QPoint& pos) const {
    ensureLayout();
    ensureColumns();
    int row = -1;
    const int fixedH = fixedRowsHeight();
    if (pos.y() >= 0 && pos.y() < viewport()->height()) {
        if (pos.y() < fixedH) {
            int y = 0;
            for (int r : m_fixedShown) {
                y += rowPixels(r);
                if (pos.y() < y) {
                    row = r;
                    break;
                }
            }
        } else if (!m_shown.empty()) {
            const int top = verticalScrollBar()->value();
            const int y = pos.y() - fixedH + m_shownTop[static_cast<size_t>(top)];
            const auto it = std::upper_bound(m_shownTop.begin(), m_shownTop.end(), y);
            const int index = static_cast<int>(it - m_shownTop.begin()) - 1;
            if (index >= 0 && index < static_cast<int>(m_shown.size())) row = m_shown[static_cast<size_t>(index)];
        }
    }
    int col = -1;
    if (pos.x() >= 0 && pos.x() < viewport()->width()) {
        const int fixedW = fixedColsWidth();
        const int x = pos.x() < fixedW ? pos.x() : pos.x() + horizontalScrollBar()->value();
        const auto begin = pos.x() < fixedW ? m_colLeft.begin() : m_colLeft.begin() + m_fixedCols;
        const auto end = pos.x() < fixedW ? m_colLeft.begin() + m_fixedCols + 1 : m_colLeft.end();
        const auto it = std::upper_bound(begin, end, x);
        const int index = static_cast<int>(it - m_colLeft.begin()) - 1;
        if (it != m_colLeft.end() && index >= 0 && index < m_cols) col = index;
    }
    return {col, row};
}

int Grid::outlineIndent(int row) const {
    ensureLayout();
    return m_depth[static_cast<size_t>(row)] * kIndent + kBoxArea;
}

QRect Grid::outlineBoxRect(int row, const QRect& cell) const {
    const int x = cell.left() + 2 + m_depth[static_cast<size_t>(row)] * kIndent;
    return QRect(x, cell.center().y() - kBoxSize / 2, kBoxSize, kBoxSize);
}

// ---- painting ----------------------------------------------------------------------------

void Grid::paintEvent(QPaintEvent*) {
    if (!m_redraw) return;
    ensureLayout();
    ensureColumns();
    QPainter p(viewport());
    const QPalette& pal = palette();
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    const int fixedW = fixedColsWidth();
    const int hOffset = horizontalScrollBar()->value();
    const QColor gridLine(192, 192, 192);
    const bool focused = hasFocus();

    auto drawCell = [&](int row, int col, const QRect& rect) {
        const RowRecord& r = m_rows[static_cast<size_t>(row)];
        const bool header = row < m_fixedRows || col < m_fixedCols;
        const bool highlighted = !header && r.selected && m_highlight;
        QColor back = header ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
        QColor fore = header ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Text);
        if (r.colours) {
            const auto& cb = r.colours->cellBack;
            const auto& cf = r.colours->cellFore;
            const QColor ownBack = static_cast<size_t>(col) < cb.size() && cb[static_cast<size_t>(col)].isValid()
                                       ? cb[static_cast<size_t>(col)]
                                       : r.colours->back;
            const QColor ownFore = static_cast<size_t>(col) < cf.size() && cf[static_cast<size_t>(col)].isValid()
                                       ? cf[static_cast<size_t>(col)]
                                       : r.colours->fore;
            if (ownBack.isValid()) back = ownBack;
            if (ownFore.isValid()) fore = ownFore;
        }
        if (highlighted) {
            back = pal.color(QPalette::Highlight);
            fore = pal.color(QPalette::HighlightedText);
        }
        p.fillRect(rect, back);
        p.setPen(header ? pal.color(QPalette::Mid) : gridLine);
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        QRect textRect = rect.adjusted(kTextLeft, 0, -kTextRight, 0);
        if (m_outlineBar && col == m_outlineCol && !header) {
            if (r.node) {
                const QRect box = outlineBoxRect(row, rect);
                p.setPen(fore);
                p.drawRect(box.adjusted(0, 0, -1, -1));
                const int mid = box.top() + box.height() / 2;
                p.drawLine(box.left() + 2, mid, box.right() - 2, mid);
                if (r.collapsed) {
                    const int centre = box.left() + box.width() / 2;
                    p.drawLine(centre, box.top() + 2, centre, box.bottom() - 2);
                }
            }
            textRect.setLeft(rect.left() + outlineIndent(row));
        }
        const QStringView text = r.cell(col);
        if (!text.isEmpty()) {
            p.setPen(fore);
            p.drawText(textRect, static_cast<int>(m_colInfo[static_cast<size_t>(col)].alignment) | Qt::TextSingleLine,
                       QString::fromRawData(text.data(), text.size()));
        }
        if (focused && row == m_row && col == m_col) {
            p.setPen(QPen(fore, 1, Qt::DotLine));
            p.drawRect(rect.adjusted(1, 1, -2, -2));
        }
    };

    auto drawRow = [&](int row, int y) {
        const int h = rowPixels(row);
        if (h <= 0) return;
        // Scrolling columns first, then the fixed columns over their left edge.
        p.save();
        p.setClipRect(QRect(fixedW, y, std::max(0, vw - fixedW), h));
        auto first = std::upper_bound(m_colLeft.begin() + m_fixedCols, m_colLeft.end(), hOffset + fixedW);
        for (int c = std::max(m_fixedCols, static_cast<int>(first - m_colLeft.begin()) - 1); c < m_cols; ++c) {
            const int x = m_colLeft[static_cast<size_t>(c)] - hOffset;
            if (x >= vw) break;
            const int w = m_colLeft[static_cast<size_t>(c) + 1] - m_colLeft[static_cast<size_t>(c)];
            if (w > 0) drawCell(row, c, QRect(x, y, w, h));
        }
        p.restore();
        for (int c = 0; c < m_fixedCols; ++c) {
            const int w = m_colLeft[static_cast<size_t>(c) + 1] - m_colLeft[static_cast<size_t>(c)];
            if (w > 0) drawCell(row, c, QRect(m_colLeft[static_cast<size_t>(c)], y, w, h));
        }
    };

    int y = 0;
    for (int row : m_fixedShown) {
        if (y >= vh) return;
        drawRow(row, y);
        y += rowPixels(row);
    }
    p.setClipRect(QRect(0, y, vw, std::max(0, vh - y)));
    for (size_t i = static_cast<size_t>(verticalScrollBar()->value()); i < m_shown.size() && y < vh; ++i) {
        drawRow(m_shown[i], y);
        y += rowPixels(m_shown[i]);
    }
}

void Grid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_redraw) updateScrollBars();
}

void Grid::scrollContentsBy(int, int) { refresh(); }

void Grid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) rowsChanged();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) refresh();
    QAbstractScrollArea::changeEvent(event);
}

void Grid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    refresh();
}

void Grid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    refresh();
}

// ---- mouse and keyboard ------------------------------------------------------------------

void Grid::trackMouse(const QPoint& pos) {
    const QPoint cell = cellAt(pos);
    m_mouseRow = cell.y();
    m_mouseCol = cell.x();
}

void Grid::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    trackMouse(pos);
    m_pressRow = -1;
    m_dragSelecting = false;
    if (event->button() != Qt::LeftButton) return;
    const int row = m_mouseRow;
    const int col = m_mouseCol;
    m_pressRow = row;
    if (row < m_fixedRows) return;  // outside the rows, or a header: nothing to select
    if (outlineButtonRect(row).contains(pos)) {
        m_pressRow = -2;  // the box: no click of the grid
        toggleNode(row);
        return;
    }
    const int newCol = col >= m_fixedCols ? col : m_col;
    if (m_selectionMode == SelectionMode::ListBox) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        if (mods.testFlag(Qt::ShiftModifier)) {
            if (m_anchor < m_fixedRows) m_anchor = m_row >= m_fixedRows ? m_row : row;
            selectRange(m_anchor, row, mods.testFlag(Qt::ControlModifier));
        } else if (mods.testFlag(Qt::ControlModifier)) {
            if (setFlag(row, !m_rows[static_cast<size_t>(row)].selected)) {
                refresh();
                Q_EMIT selectionChanged();
            }
            m_anchor = row;
        } else {
            selectOnly(row);
            m_anchor = row;
            m_dragSelecting = true;
        }
    }
    setCurrent(row, newCol);
    ShowCell(row, newCol);
}

void Grid::mouseMoveEvent(QMouseEvent* event) {
    trackMouse(event->position().toPoint());
    if (!m_dragSelecting || !(event->buttons() & Qt::LeftButton)) return;
    const int row = m_mouseRow;
    if (row < m_fixedRows || row == m_row) return;
    if (m_selectionMode == SelectionMode::ListBox) selectRange(m_anchor, row, false);
    setCurrent(row, m_mouseCol >= m_fixedCols ? m_mouseCol : m_col);
    ShowCell(row, m_col);
}

void Grid::mouseReleaseEvent(QMouseEvent* event) {
    trackMouse(event->position().toPoint());
    m_dragSelecting = false;
    const bool click = event->button() == Qt::LeftButton && m_pressRow != -2;
    m_pressRow = -1;
    if (click) Q_EMIT clicked();
}

void Grid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    trackMouse(pos);
    m_pressRow = -2;  // the release that follows is no click of its own
    if (event->button() != Qt::LeftButton) return;
    const int row = m_mouseRow;
    if (row >= m_fixedRows && outlineButtonRect(row).contains(pos)) {
        toggleNode(row);
        return;
    }
    Q_EMIT doubleClicked();
}

void Grid::keyPressEvent(QKeyEvent* event) {
    Q_EMIT keyPressed(event->key());
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        moveBy(event->key(), mods);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        const int from = m_col < m_fixedCols ? m_fixedCols : m_col + step;
        for (int c = from; c >= m_fixedCols && c < m_cols; c += step) {
            if (m_colInfo[static_cast<size_t>(c)].hidden) continue;
            setCurrent(m_row, c);
            if (m_row >= 0) ShowCell(m_row, c);
            break;
        }
        return;
    }
    case Qt::Key_Space:
        if (m_selectionMode == SelectionMode::ListBox && m_row >= m_fixedRows) {
            const bool on = mods.testFlag(Qt::ControlModifier) ? !m_rows[static_cast<size_t>(m_row)].selected : true;
            m_anchor = m_row;
            if (setFlag(m_row, on)) {
                refresh();
                Q_EMIT selectionChanged();
            }
        }
        return;
    default:
        event->ignore();
    }
}

// The list-box rules: a move selects the new row alone; with Shift the rows from the anchor;
// with Ctrl only the current row moves.
void Grid::moveBy(int key, Qt::KeyboardModifiers mods) {
    ensureLayout();
    if (m_shown.empty()) return;
    const int last = static_cast<int>(m_shown.size()) - 1;
    int index = shownIndexOf(m_row);
    if (index < 0) {
        index = key == Qt::Key_End ? last : 0;
    } else {
        switch (key) {
        case Qt::Key_Up: index -= 1; break;
        case Qt::Key_Down: index += 1; break;
        case Qt::Key_PageUp: index -= pageRows(); break;
        case Qt::Key_PageDown: index += pageRows(); break;
        case Qt::Key_Home: index = 0; break;
        case Qt::Key_End: index = last; break;
        default: break;
        }
        index = std::clamp(index, 0, last);
    }
    const int row = m_shown[static_cast<size_t>(index)];
    if (m_selectionMode == SelectionMode::ListBox && !mods.testFlag(Qt::ControlModifier)) {
        if (mods.testFlag(Qt::ShiftModifier)) {
            if (m_anchor < m_fixedRows) m_anchor = m_row >= m_fixedRows ? m_row : row;
            selectRange(m_anchor, row, false);
        } else {
            selectOnly(row);
            m_anchor = row;
        }
    }
    const int col = m_col >= m_fixedCols ? m_col : (m_fixedCols < m_cols ? m_fixedCols : -1);
    setCurrent(row, col);
    ShowCell(row, col);
}

}  // namespace vrm
