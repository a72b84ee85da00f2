#pragma once
// The grid control of the windows: it shows a row store (platform/grid/GridRows: rows and
// columns of text cells, fixed rows and columns, a value per row, a per-row selected flag,
// outline nodes that collapse and expand, cell colours) and turns the mouse and key gestures
// of a list into calls on it: list-box multi-selection, +/- boxes of outline nodes, scrolling,
// column widths fitted to contents, and redrawing that can be switched off while a large list
// is loaded. Only the rows in view are painted.
//
// Rows and columns count from 0; the fixed rows are the first rows, the fixed columns the
// first columns. Sizes are in twips. A row or column index outside the grid is a Failure
// (code 9), as the program's grids have always raised it.

#include "platform/grid/GridRows.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <QVariant>

#include <vector>

namespace vrm {

class Grid : public QAbstractScrollArea, private GridRows::Listener {
    Q_OBJECT
public:
    using SelectionMode = GridRows::SelectionMode;

    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Shape. Growing adds empty rows or columns; shrinking drops them with their contents.
    int Rows() const { return m_rows.rows(); }
    void setRows(int rows) { m_rows.setRows(rows); }
    int Cols() const { return m_rows.cols(); }
    void setCols(int cols);
    // Header rows and columns: drawn as headers, never selected, never scrolled away.
    int FixedRows() const { return m_rows.fixedRows(); }
    void setFixedRows(int rows) { m_rows.setFixedRows(rows); }  // grows Rows when needed
    int FixedCols() const { return m_rows.fixedCols(); }
    void setFixedCols(int cols) { m_rows.setFixedCols(cols); }  // grows Cols when needed

    // Cell text.
    QString TextMatrix(int row, int col) const { return m_rows.text(row, col); }
    void setTextMatrix(int row, int col, const QString& text) { m_rows.setText(row, col, text); }
    // Adds a row (at the end, or before `row`) whose cells are the parts of the text between
    // tabs; parts beyond the last column are dropped.
    void AddItem(const QString& text, int row = -1) { m_rows.addItem(text, row); }
    // Removes a row below the fixed rows.
    void RemoveItem(int row) { m_rows.removeItem(row); }
    // Empties every cell, row value and colour; rows, columns and their settings stay.
    void Clear() { m_rows.clear(); }

    // A value of the caller's own per row.
    QVariant RowData(int row) const { return m_rows.data(row); }
    void setRowData(int row, const QVariant& data) { m_rows.setData(row, data); }

    // Selection.
    SelectionMode selectionMode() const { return m_rows.selectionMode(); }
    void setSelectionMode(SelectionMode mode) { m_rows.setSelectionMode(mode); }
    bool IsSelected(int row) const { return m_rows.isSelected(row); }
    void setSelected(int row, bool selected) { m_rows.setSelected(row, selected); }  // fixed rows stay unselected
    // How many rows are selected, and the i-th of them in row order.
    int SelectedRows() const { return m_rows.selectedCount(); }
    int SelectedRow(int index) const { return m_rows.selectedRow(index); }
    // Whether selected rows are drawn highlighted (a window may colour them itself).
    bool Highlight() const { return m_highlight; }
    void setHighlight(bool on);

    // The current cell (-1 when there is none).
    int Row() const { return m_rows.row(); }
    void setRow(int row) { m_rows.setRow(row); }
    int Col() const { return m_rows.col(); }
    void setCol(int col) { m_rows.setCol(col); }

    // Outline. A node row (IsSubtotal) at level L owns the rows after it up to the next node
    // whose level is L or less; ordinary rows always belong to the node above them.
    bool IsSubtotal(int row) const { return m_rows.isNode(row); }
    void setIsSubtotal(int row, bool node) { m_rows.setNode(row, node); }
    int RowOutlineLevel(int row) const { return m_rows.level(row); }
    void setRowOutlineLevel(int row, int level) { m_rows.setLevel(row, level); }
    // A collapsed node hides the rows it owns; clicking its +/- box toggles it.
    bool IsCollapsed(int row) const { return m_rows.isCollapsed(row); }
    void setCollapsed(int row, bool collapsed) { m_rows.setCollapsed(row, collapsed); }
    // Whether the outline column shows the +/- boxes and indents the rows by level.
    bool OutlineBar() const { return m_outlineBar; }
    void setOutlineBar(bool on);
    int OutlineCol() const { return m_outlineCol; }
    void setOutlineCol(int col);
    // A row hidden by the program (apart from collapsed nodes).
    bool RowHidden(int row) const { return m_rows.isHidden(row); }
    void setRowHidden(int row, bool hidden) { m_rows.setHidden(row, hidden); }
    // The node's +/- box in viewport coordinates; empty when it is not drawn or not in view.
    QRect outlineButtonRect(int row) const;
    // Whether the row is on the list at all: not hidden and under no collapsed node.
    bool RowIsShown(int row) const { return m_rows.isShown(row); }

    // Colours; an invalid colour means the grid's own. A cell's colour wins over its row's;
    // setting a row's colour drops the own colours of its cells.
    QColor CellBackColor(int row, int col) const { return m_rows.cellBackColor(row, col); }
    void setCellBackColor(int row, int col, const QColor& color) { m_rows.setCellBackColor(row, col, color); }
    QColor CellForeColor(int row, int col) const { return m_rows.cellForeColor(row, col); }
    void setCellForeColor(int row, int col, const QColor& color) { m_rows.setCellForeColor(row, col, color); }
    void setRowBackColor(int row, const QColor& color) { m_rows.setRowBackColor(row, color); }
    void setRowForeColor(int row, const QColor& color) { m_rows.setRowForeColor(row, color); }
    // The grid's background colour for cells below the fixed rows.
    QColor BackColor() const;

    // Columns, widths in twips.
    int ColWidth(int col) const { return m_rows.colWidth(col); }
    void setColWidth(int col, int twips) { m_rows.setColWidth(col, twips); }
    Qt::Alignment ColAlignment(int col) const { return m_rows.colAlignment(col); }
    void setColAlignment(int col, Qt::Alignment alignment) { m_rows.setColAlignment(col, alignment); }
    bool ColHidden(int col) const { return m_rows.isColHidden(col); }
    void setColHidden(int col, bool hidden) { m_rows.setColHidden(col, hidden); }
    // Fits the widths of the columns fromCol to toCol (fromCol alone when toCol is -1) to the
    // widest text of any row, hidden rows included.
    void AutoSize(int fromCol, int toCol = -1);

    // Row heights in twips: the default follows the font; a row may have its own.
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips) { m_rows.setRowHeight(row, twips); }  // -1: back to the default
    int DefaultRowHeight() const;
    void setDefaultRowHeight(int twips);  // -1: from the font

    // Off: nothing is painted or laid out until it is switched on again, which draws once.
    bool Redraw() const { return m_redraw; }
    void setRedraw(bool on);

    // The first row below the fixed rows in view (-1 when none is shown).
    int TopRow() const;
    void setTopRow(int row);
    // Scrolls so that the cell is in view.
    void ShowCell(int row, int col);

    // The row and the column under the last mouse event; each is -1 beyond the cells
    // (below the last row, right of the last column).
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }

    // The cell's rectangle in viewport coordinates; empty when it is not in view.
    QRect cellRect(int row, int col) const;
    // The column (x) and row (y) at a viewport point, each -1 beyond the cells.
    QPoint cellAt(const QPoint& viewportPos) const;

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    void rowColChanged();
    void keyPressed(int key);
    void selectionChanged();
    // A node was collapsed or expanded by the user.
    void outlineToggled(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct PaintContext;
    struct CellLook;

    // What the row store tells of its changes.
    void rowsChanged() override;      // the list of shown rows or their heights changed
    void colsChanged() override;      // column widths changed
    void contentsChanged() override;  // repaint
    void selectedRowsChanged() override;
    void currentCellChanged() override;

    // Layout of what is in view in pixels, rebuilt lazily after a change.
    void refresh();  // repaint when redrawing is on
    void scheduleRelayout();
    void ensureLayout() const;
    void ensureColumns() const;
    void updateScrollBars();
    int rowPixels(int row) const;
    int defaultRowPixels() const;
    int fixedRowsHeight() const;
    int fixedColsWidth() const;
    int pageRows() const;
    int outlineIndent(int row) const;
    QRect outlineBoxRect(int row, const QRect& cell) const;

    // Painting, step by step.
    PaintContext paintContext() const;
    int paintFixedRows(QPainter& p, const PaintContext& c) const;
    void paintScrollingRows(QPainter& p, const PaintContext& c, int top) const;
    void paintRow(QPainter& p, const PaintContext& c, int row, int y) const;
    void paintCell(QPainter& p, const PaintContext& c, int row, int col, const QRect& rect) const;
    CellLook cellLook(const PaintContext& c, int row, int col) const;
    void paintOutlineBox(QPainter& p, const QRect& box, const QColor& pen, bool collapsed) const;

    // Gestures.
    void moveBy(int key, Qt::KeyboardModifiers modifiers);
    void moveColumn(int step);
    void toggleNode(int row);
    void trackMouse(const QPoint& pos);

    GridRows m_rows;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    bool m_releaseIsNoClick = false;  // the press was on a +/- box, or it was a double click
    bool m_dragSelecting = false;
    bool m_highlight = true;
    bool m_outlineBar = false;
    int m_outlineCol = 0;
    bool m_redraw = true;
    int m_defaultRowHeight = -1;  // twips; -1: from the font
    bool m_relayoutPosted = false;

    // Layout caches.
    mutable bool m_rowsDirty = true;
    mutable bool m_colsDirty = true;
    mutable std::vector<int> m_shownTop;  // pixel offset of each shown row, one more at the end
    mutable std::vector<int> m_colLeft;   // pixel offset of each column, one more at the end
};

}  // namespace vrm
