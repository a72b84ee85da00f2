#pragma once
// What a grid holds, without a window: rows and columns of text cells, fixed (header) rows and
// columns, a value per row, the selection (a flag per row, the current cell, the anchor of a
// list-box range), outline nodes that collapse and expand, rows hidden by the program, cell
// colours, column settings and row heights. The grid control (platform/widgets/Grid) paints it
// and turns mouse and key gestures into calls on it; everything here is data, nothing pixels.
//
// Rows and columns count from 0; the fixed rows are the first rows, the fixed columns the
// first columns. Sizes are in twips. A row or column index outside the grid is a Failure
// (code 9), as the program's grids have always raised it.
//
// Cells are kept per row as one string with the cells back to back (the tab-separated row
// text that addItem takes is stored as it comes), so a grid of 100,000 rows stays small.

#include <QColor>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <vector>

namespace vrm {

class GridRows {
public:
    enum class SelectionMode {
        SingleRow,  // the current row is the one selected row
        ListBox,    // each row has its own flag, set with the multi-select list gestures
    };

    // Told of every change as it happens, in the order the changes are made.
    class Listener {
    public:
        virtual ~Listener() = default;
        // Which rows are on the list, their outline depth or their heights changed.
        virtual void rowsChanged() {}
        // Column widths or hidden columns changed.
        virtual void colsChanged() {}
        // Something else that shows changed: a cell, a colour, an alignment, the selection.
        virtual void contentsChanged() {}
        // Rows were selected or unselected.
        virtual void selectedRowsChanged() {}
        // The current row or column moved.
        virtual void currentCellChanged() {}
    };

    static constexpr int kDefaultColWidth = 960;  // twips

    GridRows();
    ~GridRows();
    GridRows(const GridRows&) = delete;
    GridRows& operator=(const GridRows&) = delete;

    // One listener at most; nullptr for none.
    void setListener(Listener* listener) { m_listener = listener; }

    // A Failure (code 9) naming `what` when the index is not a row or a column.
    void checkRow(int row) const;
    void checkCol(int col) const;

    // Shape. Growing adds empty rows or columns; shrinking drops them with their contents.
    int rows() const;
    void setRows(int rows);
    int cols() const { return m_cols; }
    void setCols(int cols);
    // Header rows and columns: never selected, not part of the outline.
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);  // grows the rows when needed
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);  // grows the columns when needed

    // Cell text.
    QString text(int row, int col) const;
    // The cell's text without a copy, valid until the grid changes.
    QStringView textView(int row, int col) const;
    void setText(int row, int col, const QString& text);
    // Adds a row (at the end, or before `row`) whose cells are the parts of the text between
    // tabs; parts beyond the last column are dropped. A row put among the fixed rows is one.
    void addItem(const QString& text, int row = -1);
    // Removes a row below the fixed rows.
    void removeItem(int row);
    // Empties every cell, row value and colour; rows, columns and their settings stay.
    void clear();

    // A value of the caller's own per row.
    QVariant data(int row) const;
    void setData(int row, const QVariant& data);

    // Selection.
    SelectionMode selectionMode() const { return m_selectionMode; }
    void setSelectionMode(SelectionMode mode);
    bool isSelected(int row) const;
    // Fixed rows stay unselected; in single-row mode selecting a row makes it current.
    void setSelected(int row, bool selected);
    // How many rows are selected, and the i-th of them in row order.
    int selectedCount() const;
    int selectedRow(int index) const;
    // The current cell (-1 when there is none).
    int row() const { return m_row; }
    int col() const { return m_col; }
    void setRow(int row);  // -1 or a row
    void setCol(int col);  // -1 or a column
    void setCurrent(int row, int col);  // unchecked: the caller knows the cell

    // The list-box gestures. The anchor is the row a range starts from (-1 for none).
    int anchor() const { return m_anchor; }
    void setAnchor(int row) { m_anchor = row; }
    // The row alone selected.
    void selectOnly(int row);
    // The rows from `from` to `to` that are on the list selected; the others unselected
    // unless `keepOthers`. Rows under a collapsed node keep what they had.
    void selectRange(int from, int to, bool keepOthers);
    // The range from the anchor to the row; without an anchor it starts at the current row,
    // or at the row itself when there is no current row either.
    void extendSelection(int row, bool keepOthers);

    // Outline. A node row at level L owns the rows after it up to the next node whose level
    // is L or less; ordinary rows always belong to the node above them.
    bool isNode(int row) const;
    void setNode(int row, bool node);
    int level(int row) const;
    void setLevel(int row, int level);  // 0 to 1000
    // A collapsed node hides the rows it owns. Collapsing the node of the current row makes
    // the node current.
    bool isCollapsed(int row) const;
    void setCollapsed(int row, bool collapsed);
    // A row hidden by the program (apart from collapsed nodes).
    bool isHidden(int row) const;
    void setHidden(int row, bool hidden);
    // Whether the row is on the list at all: not hidden and under no collapsed node.
    bool isShown(int row) const;
    // The rows below the fixed rows that are on the list, in order, and the fixed rows not
    // hidden; both valid until the grid changes.
    const std::vector<int>& shownRows() const;
    const std::vector<int>& shownFixedRows() const;
    // The row's index in shownRows(), -1 when it is not there.
    int shownIndexOf(int row) const;
    // How far a row below the fixed rows is indented: a node's level, one more than its
    // node's level for an ordinary row (0 for rows before any node).
    int depth(int row) const;

    // Colours; an invalid colour means the grid's own. A cell's colour wins over its row's;
    // setting a row's colour drops the own colours of its cells.
    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& color);
    QColor cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor& color);
    void setRowBackColor(int row, const QColor& color);
    void setRowForeColor(int row, const QColor& color);

    // Columns, widths in twips.
    int colWidth(int col) const;
    void setColWidth(int col, int twips);  // -1: the default width
    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);  // centred vertically unless told
    bool isColHidden(int col) const;
    void setColHidden(int col, bool hidden);

    // A row's own height in twips, -1 when it has the grid's default.
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);  // -1: back to the default

private:
    struct RowRecord;
    struct ColRecord;

    RowRecord& rowAt(int row);
    const RowRecord& rowAt(int row) const;
    bool setFlag(int row, bool selected);
    bool clearFlags(int except = -1);
    void outlineChanged();
    void ensureShown() const;

    void notifyRows() const;
    void notifyCols() const;
    void notifyContents() const;
    void notifySelection() const;
    void notifyCurrent() const;

    Listener* m_listener = nullptr;
    std::vector<RowRecord> m_rows;
    std::vector<ColRecord> m_colInfo;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_row = -1;
    int m_col = -1;
    int m_anchor = -1;
    SelectionMode m_selectionMode = SelectionMode::SingleRow;

    // Which rows are on the list, rebuilt when asked for after an outline change.
    mutable bool m_shownDirty = true;
    mutable std::vector<int> m_shown;
    mutable std::vector<int> m_fixedShown;
    mutable std::vector<qint16> m_depth;  // of every row
};

}  // namespace vrm
