#pragma once
// The grid control of the windows: rows and columns of text cells, fixed (header) rows and
// columns, a value per row, a per-row selected flag with list-box multi-selection, outline
// nodes that collapse and expand, cell colours, column widths fitted to contents, and
// redrawing that can be switched off while a large list is loaded.
//
// Rows and columns count from 0; the fixed rows are the first rows, the fixed columns the
// first columns. Sizes are in twips. A row or column index outside the grid is a Failure
// (code 9), as the program's grids have always raised it.
//
// Cells are kept per row as one string with the cells back to back (the tab-separated row
// text that AddItem takes is stored as it comes), so a grid of 100,000 rows stays small;
// only the rows in view are painted.

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <QVariant>

#include <vector>

namespace vrm {

class Grid : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class SelectionMode {
        SingleRow,  // the current row is the one selected row
        ListBox,    // each row has its own flag, set with the multi-select list gestures
    };

    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Shape. Growing adds empty rows or columns; shrinking drops them with their contents.
    int Rows() const;
    void setRows(int rows);
    int Cols() const { return m_cols; }
    void setCols(int cols);
    // Header rows and columns: drawn as headers, never selected, never scrolled away.
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);  // grows Rows when needed
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);  // grows Cols when needed

    // Cell text.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // Adds a row (at the end, or before `row`) whose cells are the parts of the text between
    // tabs; parts beyond the last column are dropped.
    void AddItem(const QString& text, int row = -1);
    // Removes a row below the fixed rows.
    void RemoveItem(int row);
    // Empties every cell, row value and colour; rows, columns and their settings stay.
    void Clear();

    // A value of the caller's own per row.
    QVariant RowData(int row) const;
    void setRowData(int row, const QVariant& data);

    // Selection.
    SelectionMode selectionMode() const { return m_selectionMode; }
    void setSelectionMode(SelectionMode mode);
    bool IsSelected(int row) const;
    void setSelected(int row, bool selected);  // fixed rows stay unselected
    // How many rows are selected, and the i-th of them in row order.
    int SelectedRows() const;
    int SelectedRow(int index) const;
    // Whether selected rows are drawn highlighted (a window may colour them itself).
    bool Highlight() const { return m_highlight; }
    void setHighlight(bool on);

    // The current cell (-1 when there is none).
    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);

    // Outline. A node row (IsSubtotal) at level L owns the rows after it up to the next node
    // whose level is L or less; ordinary rows always belong to the node above them.
    bool IsSubtotal(int row) const;
    void setIsSubtotal(int row, bool node);
    int RowOutlineLevel(int row) const;
    void setRowOutlineLevel(int row, int level);
    // A collapsed node hides the rows it owns; clicking its +/- box toggles it.
    bool IsCollapsed(int row) const;
    void setCollapsed(int row, bool collapsed);
    // Whether the outline column shows the +/- boxes and indents the rows by level.
    bool OutlineBar() const { return m_outlineBar; }
    void setOutlineBar(bool on);
    int OutlineCol() const { return m_outlineCol; }
    void setOutlineCol(int col);
    // A row hidden by the program (apart from collapsed nodes).
    bool RowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    // The node's +/- box in viewport coordinates; empty when it is not drawn or not in view.
    QRect outlineButtonRect(int row) const;
    // Whether the row is on the list at all: not hidden and under no collapsed node.
    bool RowIsShown(int row) const;

    // Colours; an invalid colour means the grid's own. A cell's colour wins over its row's;
    // setting a row's colour drops the own colours of its cells.
    QColor CellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& color);
    QColor CellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor& color);
    void setRowBackColor(int row, const QColor& color);
    void setRowForeColor(int row, const QColor& color);
    // The grid's background colour for cells below the fixed rows.
    QColor BackColor() const;

    // Columns, widths in twips.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    Qt::Alignment ColAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);
    bool ColHidden(int col) const;
    void setColHidden(int col, bool hidden);
    // Fits the widths of the columns fromCol to toCol (fromCol alone when toCol is -1) to the
    // widest text of any row, hidden rows included.
    void AutoSize(int fromCol, int toCol = -1);

    // Row heights in twips: the default follows the font; a row may have its own.
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);  // -1: back to the default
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
    struct RowRecord;
    struct ColRecord;

    void checkRow(int row) const;
    void checkCol(int col) const;
    RowRecord& rowAt(int row);
    const RowRecord& rowAt(int row) const;

    // Layout of what is in view, rebuilt lazily after a change.
    void rowsChanged();  // the list of shown rows or their heights changed
    void colsChanged();  // column widths changed
    void refresh();      // repaint when redrawing is on
    void scheduleRelayout();
    void ensureLayout() const;
    void ensureColumns() const;
    void updateScrollBars();
    int rowPixels(int row) const;
    int defaultRowPixels() const;
    int fixedRowsHeight() const;
    int fixedColsWidth() const;
    int pageRows() const;
    int shownIndexOf(int row) const;  // index among the shown scrollable rows, -1 if not shown
    int outlineIndent(int row) const;
    QRect outlineBoxRect(int row, const QRect& cell) const;

    // Selection steps of the gestures.
    void setCurrent(int row, int col);
    void selectOnly(int row);
    void selectRange(int from, int to, bool keepOthers);
    bool setFlag(int row, bool selected);
    bool clearFlags(int except = -1);
    void moveBy(int key, Qt::KeyboardModifiers modifiers);
    void toggleNode(int row);
    void trackMouse(const QPoint& pos);

    std::vector<RowRecord> m_rows;
    std::vector<ColRecord> m_colInfo;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_row = -1;
    int m_col = -1;
    int m_anchor = -1;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    int m_pressRow = -1;
    bool m_dragSelecting = false;
    SelectionMode m_selectionMode = SelectionMode::SingleRow;
    bool m_highlight = true;
    bool m_outlineBar = false;
    int m_outlineCol = 0;
    bool m_redraw = true;
    int m_defaultRowHeight = -1;  // twips; -1: from the font
    bool m_relayoutPosted = false;

    // Layout caches.
    mutable bool m_rowsDirty = true;
    mutable bool m_colsDirty = true;
    mutable std::vector<int> m_shown;       // scrollable rows on the list, in order
    mutable std::vector<int> m_shownTop;    // pixel offset of each, one more at the end
    mutable std::vector<int> m_fixedShown;  // fixed rows not hidden
    mutable std::vector<qint16> m_depth;    // outline depth of every row
    mutable std::vector<int> m_colLeft;     // pixel offset of each column, one more at the end
};

}  // namespace vrm
