/*
 * A hand-drawn scrollable grid over the row store m_rows, which calls back here when rows,
 * columns, contents, selection or the current cell change. A change to rows or columns only marks
 * a cache dirty and posts one relayout. ensureLayout and ensureColumns rebuild the caches on
 * demand before anything measures or paints: m_shownTop holds the pixel tops of the shown
 * scrolling rows, and m_colLeft holds the column edges. The vertical scroll bar counts shown rows,
 * while the horizontal one counts pixels past the fixed columns. With m_redraw off, relayout and
 * painting wait until setRedraw(true).
 */
#include "platform/widgets/Grid.h"

#include "platform/base/Twips.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace vrm {
namespace {

constexpr int kIndent = 12;    // pixels per outline level
// Together with kIndent this sets where text starts in the outline column: depth times 12 plus 14
// pixels.
constexpr int kBoxArea = 14;   // pixels kept for the +/- box in the outline column
constexpr int kBoxSize = 9;
constexpr int kTextLeft = 3;   // pixels between a cell's left edge and its text
constexpr int kTextRight = 3;  // and between the text and the right edge
// Opaque light grey, used for the lines of cells that are not headers.
constexpr QRgb kGridLine = 0xffc0c0c0;

}  // namespace

// What every cell of one paint needs of the widget.
struct Grid::PaintContext {
    QPalette palette;
    int width = 0;  // the viewport's
    int height = 0;
    int fixedWidth = 0;  // of the fixed columns, which do not scroll
    int hOffset = 0;     // how far the other columns are scrolled
    bool focused = false;
};

// How a cell is drawn: a header or not, its colours.
struct Grid::CellLook {
    bool header = false;
    QColor back, fore;
};

Grid::Grid(QWidget* parent) : QAbstractScrollArea(parent) {
    // Without the listener, the store's changes would never reach rowsChanged, colsChanged and the
    // other handlers below.
    m_rows.setListener(this);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setMouseTracking(true);
    // The vertical bar's value is an index into the shown rows, so one step is one row.
    verticalScrollBar()->setSingleStep(1);
    // The horizontal bar counts pixels, so one step moves 20 of them.
    horizontalScrollBar()->setSingleStep(20);
}

Grid::~Grid() = default;

// ---- what the row store tells --------------------------------------------------------------

void Grid::rowsChanged() {
    // Only marks the row offsets stale. They are rebuilt on the next use, after the posted
    // relayout has run.
    m_rowsDirty = true;
    scheduleRelayout();
}

void Grid::colsChanged() {
    m_colsDirty = true;
    scheduleRelayout();
}

// Text or colours changed while sizes stayed the same, so a repaint is enough.
void Grid::contentsChanged() { refresh(); }

void Grid::selectedRowsChanged() { Q_EMIT selectionChanged(); }

void Grid::currentCellChanged() { Q_EMIT rowColChanged(); }

// ---- settings of the control ---------------------------------------------------------------

void Grid::setCols(int cols) {
    // The outline column goes back to the first when its column is dropped.
    if (cols >= 0 && m_outlineCol >= cols) m_outlineCol = 0;
    m_rows.setCols(cols);
}

void Grid::setHighlight(bool on) {
    m_highlight = on;
    refresh();
}

void Grid::setOutlineBar(bool on) {
    // Setting the same value again does not repaint.
    if (on == m_outlineBar) return;
    m_outlineBar = on;
    refresh();
}

void Grid::setOutlineCol(int col) {
    m_rows.checkCol(col);
    m_outlineCol = col;
    refresh();
}

QColor Grid::BackColor() const { return viewport()->palette().color(QPalette::Base); }

void Grid::AutoSize(int fromCol, int toCol) {
    // A toCol of -1 sizes just the one column fromCol.
    if (toCol == -1) toCol = fromCol;
    m_rows.checkCol(fromCol);
    m_rows.checkCol(toCol);
    if (fromCol > toCol) std::swap(fromCol, toCol);
    const QFontMetrics fm = fontMetrics();
    for (int c = fromCol; c <= toCol; ++c) {
        // Every row is measured, even hidden or collapsed ones. Outline indent is added only below
        // the fixed rows, where the box is drawn.
        const bool outline = m_outlineBar && c == m_outlineCol;
        int widest = 0;
        for (int r = 0; r < Rows(); ++r) {
            const QStringView cell = m_rows.textView(r, c);
            int w = cell.isEmpty() ? 0 : fm.horizontalAdvance(QString::fromRawData(cell.data(), cell.size()));
            if (outline && r >= FixedRows()) w += outlineIndent(r);
            widest = std::max(widest, w);
        }
        // Example: the widest text is 50 px at outline depth 1, so 50 + 12 + 14 = 76, plus 3 + 3 +
        // 2 gives 84 px, stored in twips.
        m_rows.setColWidth(c, pixelsToTwips(widest + kTextLeft + kTextRight + 2));
    }
}

int Grid::DefaultRowHeight() const {
    // A negative stored height means the default comes from the font: its line height plus 4
    // pixels, in twips.
    return m_defaultRowHeight >= 0 ? m_defaultRowHeight : pixelsToTwips(fontMetrics().height() + 4);
}

void Grid::setDefaultRowHeight(int twips) {
    // Any negative value collapses to -1, which means the height follows the font.
    m_defaultRowHeight = std::max(twips, -1);
    rowsChanged();
}

int Grid::RowHeight(int row) const {
    const int h = m_rows.rowHeight(row);
    // A negative height stored for a row means that row uses the default height.
    return h >= 0 ? h : DefaultRowHeight();
}

int Grid::defaultRowPixels() const { return twipsToPixels(DefaultRowHeight()); }

int Grid::rowPixels(int row) const {
    const int h = m_rows.rowHeight(row);
    return h >= 0 ? twipsToPixels(h) : defaultRowPixels();
}

// ---- layout ------------------------------------------------------------------------------

void Grid::refresh() {
    if (m_redraw) viewport()->update();
}

// Many changes in a row (a list being loaded) lay out and draw once, when control returns
// to the event loop.
void Grid::scheduleRelayout() {
    // Nothing is posted while redraw is off, because setRedraw(true) lays out itself. A relayout
    // already pending also covers this change.
    if (!m_redraw || m_relayoutPosted) return;
    m_relayoutPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_relayoutPosted = false;
            // Redraw may have been switched off between posting and running.
            if (!m_redraw) return;
            updateScrollBars();
            viewport()->update();
        },
        Qt::QueuedConnection);
}

// The pixel offset of every row on the list below the fixed rows.
void Grid::ensureLayout() const {
    if (!m_rowsDirty) return;
    m_rowsDirty = false;
    const std::vector<int>& shown = m_rows.shownRows();
    // Holds one entry per shown row plus a final total. Row heights 20, 20 and 30 give {0, 20, 40,
    // 70}.
    m_shownTop.clear();
    m_shownTop.reserve(shown.size() + 1);
    const int defaultHeight = defaultRowPixels();
    int y = 0;
    for (int row : shown) {
        m_shownTop.push_back(y);
        const int h = m_rows.rowHeight(row);
        y += h >= 0 ? twipsToPixels(h) : defaultHeight;
    }
    m_shownTop.push_back(y);
}

void Grid::ensureColumns() const {
    if (!m_colsDirty) return;
    m_colsDirty = false;
    // Holds Cols()+1 edges, and hidden columns count zero width. Widths 50, hidden and 80 give {0,
    // 50, 50, 130}.
    m_colLeft.assign(static_cast<size_t>(Cols()) + 1, 0);
    for (int c = 0; c < Cols(); ++c) {
        const int w = m_rows.isColHidden(c) ? 0 : twipsToPixels(m_rows.colWidth(c));
        m_colLeft[static_cast<size_t>(c) + 1] = m_colLeft[static_cast<size_t>(c)] + w;
    }
}

int Grid::fixedRowsHeight() const {
    int h = 0;
    for (int r : m_rows.shownFixedRows()) h += rowPixels(r);
    return h;
}

int Grid::fixedColsWidth() const {
    ensureColumns();
    // The left edge of the first scrolling column, which is the total width of the fixed columns.
    return m_colLeft[static_cast<size_t>(FixedCols())];
}

int Grid::pageRows() const {
    // Counts rows of the default height only. A 300 px viewport with 20 px of fixed rows and 20 px
    // rows gives 14; the answer is never below 1.
    return std::max(1, (viewport()->height() - fixedRowsHeight()) / std::max(1, defaultRowPixels()));
}

void Grid::updateScrollBars() {
    ensureLayout();
    ensureColumns();
    const int n = static_cast<int>(m_rows.shownRows().size());
    const int available = std::max(0, viewport()->height() - fixedRowsHeight());
    const int total = m_shownTop.back();
    // The last row may come up to the bottom edge, no further.
    const int maxTop = total <= available
                           ? 0
                           : static_cast<int>(std::lower_bound(m_shownTop.begin(), m_shownTop.end(), total - available) -
                                              m_shownTop.begin());
    // Also kept within the shown rows; with none shown, the range is 0 to 0.
    verticalScrollBar()->setRange(0, std::min(maxTop, std::max(0, n - 1)));
    verticalScrollBar()->setPageStep(pageRows());
    const int fixedW = fixedColsWidth();
    // The horizontal range is the scrolling columns' width beyond what fits next to the fixed
    // columns.
    const int scrollWidth = m_colLeft.back() - fixedW;
    const int availableWidth = std::max(0, viewport()->width() - fixedW);
    horizontalScrollBar()->setRange(0, std::max(0, scrollWidth - availableWidth));
    horizontalScrollBar()->setPageStep(std::max(1, availableWidth));
}

void Grid::setRedraw(bool on) {
    if (on == m_redraw) return;
    m_redraw = on;
    if (!on) {
        // While off, painting stops, and refresh and scheduleRelayout do nothing either.
        setUpdatesEnabled(false);
        return;
    }
    updateScrollBars();
    setUpdatesEnabled(true);  // repaints the whole grid once
}

int Grid::TopRow() const {
    const std::vector<int>& shown = m_rows.shownRows();
    if (shown.empty()) return -1;
    // The value is clamped to the last shown index, in case rows went away before the range was
    // updated. The answer is a row number, not an index.
    return shown[static_cast<size_t>(std::min<int>(verticalScrollBar()->value(), static_cast<int>(shown.size()) - 1))];
}

void Grid::setTopRow(int row) {
    m_rows.checkRow(row);
    updateScrollBars();
    const std::vector<int>& shown = m_rows.shownRows();
    // shownRows is searched as an ascending list, so a row that is not shown scrolls to the next
    // shown row after it, or to the last one.
    const auto it = std::lower_bound(shown.begin(), shown.end(), row);
    verticalScrollBar()->setValue(static_cast<int>(std::min(it, shown.end() - 1) - shown.begin()));
}

void Grid::ShowCell(int row, int col) {
    m_rows.checkRow(row);
    updateScrollBars();
    // Fixed and hidden rows have no index on the list and cause no vertical scrolling.
    const int index = m_rows.shownIndexOf(row);
    if (index >= 0) {
        QScrollBar* v = verticalScrollBar();
        const int available = std::max(0, viewport()->height() - fixedRowsHeight());
        if (index < v->value()) {
            v->setValue(index);
        } else if (m_shownTop[static_cast<size_t>(index) + 1] - m_shownTop[static_cast<size_t>(v->value())] > available) {
            // The smallest top at which the row's bottom edge still fits. Tops {0, 20, 40, 70}
            // with 50 px available, for index 2: 70 - 50 = 20, so the top becomes index 1.
            const int wanted = m_shownTop[static_cast<size_t>(index) + 1] - available;
            const auto it = std::lower_bound(m_shownTop.begin(), m_shownTop.end(), wanted);
            // Capped at the row itself, so a row taller than the area still shows its top.
            v->setValue(std::min(index, static_cast<int>(it - m_shownTop.begin())));
        }
    }
    // Fixed columns never scroll, so only scrolling columns are brought into view.
    if (col >= FixedCols() && col < Cols()) {
        QScrollBar* h = horizontalScrollBar();
        const int fixedW = fixedColsWidth();
        const int left = m_colLeft[static_cast<size_t>(col)] - fixedW;
        const int right = m_colLeft[static_cast<size_t>(col) + 1] - fixedW;
        const int available = std::max(0, viewport()->width() - fixedW);
        if (left < h->value()) h->setValue(left);
        else if (right > h->value() + available) h->setValue(std::min(left, right - available));
    }
}

// Answers the cell's rectangle in viewport pixels, or an empty rectangle when the cell is out of
// view or hidden.
QRect Grid::cellRect(int row, int col) const {
    m_rows.checkRow(row);
    m_rows.checkCol(col);
    ensureLayout();
    ensureColumns();
    int y = 0;
    if (row < FixedRows()) {
        const std::vector<int>& fixedShown = m_rows.shownFixedRows();
        const auto it = std::find(fixedShown.begin(), fixedShown.end(), row);
        if (it == fixedShown.end()) return {};
        for (auto f = fixedShown.begin(); f != it; ++f) y += rowPixels(*f);
    } else {
        const int index = m_rows.shownIndexOf(row);
        const int top = verticalScrollBar()->value();
        // A hidden row has index -1 and falls here as well, since the top is never negative.
        if (index < top) return {};
        y = fixedRowsHeight() + m_shownTop[static_cast<size_t>(index)] - m_shownTop[static_cast<size_t>(top)];
        if (y >= viewport()->height()) return {};
    }
    const int fixedW = fixedColsWidth();
    int x = m_colLeft[static_cast<size_t>(col)];
    const int w = m_colLeft[static_cast<size_t>(col) + 1] - x;
    if (col >= FixedCols()) {
        x -= horizontalScrollBar()->value();
        // A column that is only partly covered by the fixed columns keeps its full rectangle,
        // including the part under them.
        if (x + w <= fixedW || x >= viewport()->width()) return {};
    }
    // A hidden column has zero width.
    if (w <= 0) return {};
    return QRect(x, y, w, rowPixels(row));
}

// Answers (column, row), with -1 for each part that misses.
QPoint Grid::cellAt(const QPoint& pos) const {
    ensureLayout();
    ensureColumns();
    int row = -1;
    const int fixedH = fixedRowsHeight();
    if (pos.y() >= 0 && pos.y() < viewport()->height()) {
        const std::vector<int>& shown = m_rows.shownRows();
        if (pos.y() < fixedH) {
            int y = 0;
            for (int r : m_rows.shownFixedRows()) {
                y += rowPixels(r);
                if (pos.y() < y) {
                    row = r;
                    break;
                }
            }
        } else if (!shown.empty()) {
            const int top = verticalScrollBar()->value();
            // Turns the position into list coordinates. With tops {0, 20, 40, 70}, top index 1, 20
            // px of fixed rows and y 45: 45 - 20 + 20 = 45, so upper_bound finds 70 and the index
            // is 2.
            const int y = pos.y() - fixedH + m_shownTop[static_cast<size_t>(top)];
            const auto it = std::upper_bound(m_shownTop.begin(), m_shownTop.end(), y);
            const int index = static_cast<int>(it - m_shownTop.begin()) - 1;
            // A point below the last row yields an index equal to the number of rows and finds no
            // row.
            if (index >= 0 && index < static_cast<int>(shown.size())) row = shown[static_cast<size_t>(index)];
        }
    }
    int col = -1;
    if (pos.x() >= 0 && pos.x() < viewport()->width()) {
        const int fixedW = fixedColsWidth();
        const int x = pos.x() < fixedW ? pos.x() : pos.x() + horizontalScrollBar()->value();
        // Over the fixed columns, only their edges are searched; further right, only the scrolling
        // edges from the first scrolling column on.
        const auto begin = pos.x() < fixedW ? m_colLeft.begin() : m_colLeft.begin() + FixedCols();
        const auto end = pos.x() < fixedW ? m_colLeft.begin() + FixedCols() + 1 : m_colLeft.end();
        const auto it = std::upper_bound(begin, end, x);
        const int index = static_cast<int>(it - m_colLeft.begin()) - 1;
        // End means the point is right of the last column's edge, so no column is hit.
        if (it != m_colLeft.end() && index >= 0 && index < Cols()) col = index;
    }
    return {col, row};
}

// ---- outline -----------------------------------------------------------------------------

QRect Grid::outlineButtonRect(int row) const {
    // The box exists only for node rows below the fixed rows, in an outline column that is there
    // and in view.
    if (!m_outlineBar || !m_rows.isNode(row) || row < FixedRows() || m_outlineCol >= Cols()) return {};
    const QRect cell = cellRect(row, m_outlineCol);
    return cell.isEmpty() ? QRect() : outlineBoxRect(row, cell);
}

int Grid::outlineIndent(int row) const { return m_rows.depth(row) * kIndent + kBoxArea; }

QRect Grid::outlineBoxRect(int row, const QRect& cell) const {
    // The box sits 2 px inside the cell plus 12 px per depth, and is centred vertically.
    const int x = cell.left() + 2 + m_rows.depth(row) * kIndent;
    return QRect(x, cell.center().y() - kBoxSize / 2, kBoxSize, kBoxSize);
}

void Grid::toggleNode(int row) {
    m_rows.setCollapsed(row, !m_rows.isCollapsed(row));
    Q_EMIT outlineToggled(row);
}

// ---- painting ----------------------------------------------------------------------------

void Grid::paintEvent(QPaintEvent*) {
    if (!m_redraw) return;
    ensureLayout();
    ensureColumns();
    QPainter p(viewport());
    const PaintContext c = paintContext();
    const int top = paintFixedRows(p, c);
    paintScrollingRows(p, c, top);
}

Grid::PaintContext Grid::paintContext() const {
    PaintContext c;
    // The widget's palette is used, not the viewport's.
    c.palette = palette();
    c.width = viewport()->width();
    c.height = viewport()->height();
    c.fixedWidth = fixedColsWidth();
    c.hOffset = horizontalScrollBar()->value();
    c.focused = hasFocus();
    return c;
}

// The fixed rows from the top; answers where the rows below them start.
int Grid::paintFixedRows(QPainter& p, const PaintContext& c) const {
    int y = 0;
    for (int row : m_rows.shownFixedRows()) {
        // Fixed rows below the bottom edge are skipped.
        if (y >= c.height) break;
        paintRow(p, c, row, y);
        y += rowPixels(row);
    }
    return y;
}

// The rows on the list from the scroll position down to the bottom edge, below the fixed rows.
void Grid::paintScrollingRows(QPainter& p, const PaintContext& c, int top) const {
    // Limits the scrolling rows to the area below the fixed rows.
    p.setClipRect(QRect(0, top, c.width, std::max(0, c.height - top)));
    const std::vector<int>& shown = m_rows.shownRows();
    int y = top;
    for (size_t i = static_cast<size_t>(verticalScrollBar()->value()); i < shown.size() && y < c.height; ++i) {
        paintRow(p, c, shown[i], y);
        y += rowPixels(shown[i]);
    }
}

// The scrolling columns in view first, then the fixed columns over their left edge.
void Grid::paintRow(QPainter& p, const PaintContext& c, int row, int y) const {
    const int h = rowPixels(row);
    if (h <= 0) return;
    const auto width = [&](int col) {
        return m_colLeft[static_cast<size_t>(col) + 1] - m_colLeft[static_cast<size_t>(col)];
    };
    p.save();
    p.setClipRect(QRect(c.fixedWidth, y, std::max(0, c.width - c.fixedWidth), h));
    // Finds the first scrolling column whose right edge passes the left side of the visible area.
    // With edges {0, 50, 130, 200}, one fixed column and offset 30, the search value 80 finds 130,
    // so column 1 is drawn at x 20.
    const auto first = std::upper_bound(m_colLeft.begin() + FixedCols(), m_colLeft.end(), c.hOffset + c.fixedWidth);
    for (int col = std::max(FixedCols(), static_cast<int>(first - m_colLeft.begin()) - 1); col < Cols(); ++col) {
        const int x = m_colLeft[static_cast<size_t>(col)] - c.hOffset;
        // Columns starting beyond the right edge end the loop, since the edges only grow.
        if (x >= c.width) break;
        if (width(col) > 0) paintCell(p, c, row, col, QRect(x, y, width(col), h));
    }
    p.restore();
    // The fixed columns are drawn after restore, without the clip, so they cover any scrolled cell
    // sliding under them.
    for (int col = 0; col < FixedCols(); ++col)
        if (width(col) > 0) paintCell(p, c, row, col, QRect(m_colLeft[static_cast<size_t>(col)], y, width(col), h));
}

// A cell: background and grid lines, the outline box and indent, the text, the focus frame.
void Grid::paintCell(QPainter& p, const PaintContext& c, int row, int col, const QRect& rect) const {
    const CellLook look = cellLook(c, row, col);
    p.fillRect(rect, look.back);
    p.setPen(look.header ? c.palette.color(QPalette::Mid) : QColor(kGridLine));
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    QRect textRect = rect.adjusted(kTextLeft, 0, -kTextRight, 0);
    if (m_outlineBar && col == m_outlineCol && !look.header) {
        if (m_rows.isNode(row)) paintOutlineBox(p, outlineBoxRect(row, rect), look.fore, m_rows.isCollapsed(row));
        // With an outline, text starts after the indent: at depth 1, 26 px from the cell's left
        // edge.
        textRect.setLeft(rect.left() + outlineIndent(row));
    }
    const QStringView text = m_rows.textView(row, col);
    if (!text.isEmpty()) {
        p.setPen(look.fore);
        p.drawText(textRect, static_cast<int>(m_rows.colAlignment(col)) | Qt::TextSingleLine,
                   QString::fromRawData(text.data(), text.size()));
    }
    // The dotted frame marks the current cell only while the grid has focus, which is why focus
    // changes repaint.
    if (c.focused && row == Row() && col == Col()) {
        p.setPen(QPen(look.fore, 1, Qt::DotLine));
        p.drawRect(rect.adjusted(1, 1, -2, -2));
    }
}

// Headers in the button colours; other cells in the base colours or their own, selected rows
// highlighted over everything when the grid highlights them.
Grid::CellLook Grid::cellLook(const PaintContext& c, int row, int col) const {
    const QPalette& pal = c.palette;
    CellLook look;
    look.header = row < FixedRows() || col < FixedCols();
    // Selection highlight overrides the cell's own colours but never applies to header cells.
    if (!look.header && m_highlight && m_rows.isSelected(row)) {
        look.back = pal.color(QPalette::Highlight);
        look.fore = pal.color(QPalette::HighlightedText);
        return look;
    }
    const QColor ownBack = m_rows.cellBackColor(row, col);
    const QColor ownFore = m_rows.cellForeColor(row, col);
    // An invalid colour means the cell has none of its own.
    look.back = ownBack.isValid() ? ownBack : pal.color(look.header ? QPalette::Button : QPalette::Base);
    look.fore = ownFore.isValid() ? ownFore : pal.color(look.header ? QPalette::ButtonText : QPalette::Text);
    return look;
}

// A square with a minus, and the plus's upright when the node is collapsed.
void Grid::paintOutlineBox(QPainter& p, const QRect& box, const QColor& pen, bool collapsed) const {
    p.setPen(pen);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    const int mid = box.top() + box.height() / 2;
    p.drawLine(box.left() + 2, mid, box.right() - 2, mid);
    if (collapsed) {
        const int centre = box.left() + box.width() / 2;
        p.drawLine(centre, box.top() + 2, centre, box.bottom() - 2);
    }
}

void Grid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_redraw) updateScrollBars();
}

// The grid paints from the scroll bar values and does not scroll pixels, so a scroll is a full
// repaint.
void Grid::scrollContentsBy(int, int) { refresh(); }

void Grid::changeEvent(QEvent* event) {
    // The default row height follows the font, so the row offsets must be rebuilt.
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

// The list-box rules: a click selects the row alone; with Ctrl it toggles the row; with Shift
// it selects the rows from the anchor (keeping the others with Ctrl too).
void Grid::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    trackMouse(pos);
    // Each press clears both flags, so a leftover state from an earlier gesture cannot leak into
    // this one.
    m_releaseIsNoClick = false;
    m_dragSelecting = false;
    if (event->button() != Qt::LeftButton) return;
    const int row = m_mouseRow;
    const int col = m_mouseCol;
    // A miss gives row -1, which falls below the fixed rows as well.
    if (row < FixedRows()) return;  // outside the rows, or a header: nothing to select
    if (outlineButtonRect(row).contains(pos)) {
        // A box click only folds or unfolds the node. Its release does not emit clicked.
        m_releaseIsNoClick = true;
        toggleNode(row);
        return;
    }
    // A click on a fixed column moves the current row but keeps the current column.
    const int newCol = col >= FixedCols() ? col : Col();
    if (selectionMode() == SelectionMode::ListBox) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        if (mods.testFlag(Qt::ShiftModifier)) {
            m_rows.extendSelection(row, mods.testFlag(Qt::ControlModifier));
        } else if (mods.testFlag(Qt::ControlModifier)) {
            m_rows.setSelected(row, !m_rows.isSelected(row));
            m_rows.setAnchor(row);
        } else {
            m_rows.selectOnly(row);
            m_rows.setAnchor(row);
            // Only a plain click starts a drag selection; Shift and Ctrl clicks do not.
            m_dragSelecting = true;
        }
    }
    m_rows.setCurrent(row, newCol);
    ShowCell(row, newCol);
}

void Grid::mouseMoveEvent(QMouseEvent* event) {
    trackMouse(event->position().toPoint());
    if (!m_dragSelecting || !(event->buttons() & Qt::LeftButton)) return;
    const int row = m_mouseRow;
    // Moves within the same row, or onto headers, change nothing.
    if (row < FixedRows() || row == Row()) return;
    // The rows between the anchor and the row under the mouse are selected.
    if (selectionMode() == SelectionMode::ListBox) m_rows.selectRange(m_rows.anchor(), row, false);
    m_rows.setCurrent(row, m_mouseCol >= FixedCols() ? m_mouseCol : Col());
    ShowCell(row, Col());
}

void Grid::mouseReleaseEvent(QMouseEvent* event) {
    trackMouse(event->position().toPoint());
    m_dragSelecting = false;
    // clicked fires on a left release, except after an outline box press or a double click.
    const bool click = event->button() == Qt::LeftButton && !m_releaseIsNoClick;
    m_releaseIsNoClick = false;
    if (click) Q_EMIT clicked();
}

void Grid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    trackMouse(pos);
    m_releaseIsNoClick = true;  // the release that follows is no click of its own
    if (event->button() != Qt::LeftButton) return;
    const int row = m_mouseRow;
    if (row >= FixedRows() && outlineButtonRect(row).contains(pos)) {
        toggleNode(row);
        return;
    }
    Q_EMIT doubleClicked();
}

void Grid::keyPressEvent(QKeyEvent* event) {
    // Every key is reported before it is handled, including keys ignored below.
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
        moveColumn(-1);
        return;
    case Qt::Key_Right:
        moveColumn(1);
        return;
    case Qt::Key_Space:
        // Selects the current row; with Ctrl it toggles it.
        if (selectionMode() == SelectionMode::ListBox && Row() >= FixedRows()) {
            const int row = Row();
            m_rows.setAnchor(row);
            m_rows.setSelected(row, mods.testFlag(Qt::ControlModifier) ? !m_rows.isSelected(row) : true);
        }
        return;
    default:
        // An ignored key goes on to the parent widgets, so Enter can still reach a window's own
        // handling.
        event->ignore();
    }
}

// To the next column that is not hidden, left or right of the current one.
void Grid::moveColumn(int step) {
    // From a fixed column, the search starts at the first scrolling column. Otherwise it starts
    // one step past the current column. Hidden columns are skipped, and nothing moves when the
    // edge is reached.
    const int from = Col() < FixedCols() ? FixedCols() : Col() + step;
    for (int c = from; c >= FixedCols() && c < Cols(); c += step) {
        if (m_rows.isColHidden(c)) continue;
        m_rows.setCurrent(Row(), c);
        // With no current row, only the column changes and nothing scrolls.
        if (Row() >= 0) ShowCell(Row(), c);
        break;
    }
}

// The list-box rules: a move selects the new row alone; with Shift the rows from the anchor;
// with Ctrl only the current row moves.
void Grid::moveBy(int key, Qt::KeyboardModifiers mods) {
    const std::vector<int>& shown = m_rows.shownRows();
    if (shown.empty()) return;
    const int last = static_cast<int>(shown.size()) - 1;
    int index = m_rows.shownIndexOf(Row());
    if (index < 0) {
        // Without a current row on the list, End goes to the last shown row and every other key
        // goes to the first.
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
        // Steps past either end stop at the first or the last shown row.
        index = std::clamp(index, 0, last);
    }
    const int row = shown[static_cast<size_t>(index)];
    if (selectionMode() == SelectionMode::ListBox && !mods.testFlag(Qt::ControlModifier)) {
        if (mods.testFlag(Qt::ShiftModifier)) {
            m_rows.extendSelection(row, false);
        } else {
            m_rows.selectOnly(row);
            m_rows.setAnchor(row);
        }
    }
    // A scrolling column is kept. Otherwise the first scrolling column is used, or -1 when there
    // is none.
    const int col = Col() >= FixedCols() ? Col() : (FixedCols() < Cols() ? FixedCols() : -1);
    m_rows.setCurrent(row, col);
    ShowCell(row, col);
}

}  // namespace vrm
