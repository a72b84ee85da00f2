/*
 * Fills the criteria page's store grid and loads the results of any SQL text into a grid, each
 * load wrapped in Guard under a label so that a failure is reported there. LoadStoreList turns
 * storeListRows into either an outline of zone subtotal rows with their stores or a flat
 * three-column list, and tags every row with storeRowData of its kind. LoadFG writes one
 * tab-separated line per record, then closes the record set and turns drawing back on whatever
 * happened. Both loaders keep the single fixed header row that SetUpStoreGrid gives the grid.
 */
#include "ui/criteria/StoreList.h"
#include "ui/criteria/CriteriaLabels.h"

#include "db/Dates.h"
#include "platform/sql/AdoConnection.h"
#include "db/Dialect.h"
#include "db/StoreRowKind.h"
#include "platform/widgets/Grid.h"
#include "db/StoreQueries.h"
#include "reports/StoreRows.h"
#include "core/Failure.h"

#include <QMetaType>

namespace vrm {
namespace {

// True only for date and date-time variants; a date held as text or a number goes through
// fieldText unchanged.
bool isDateValue(const QVariant& v) {
    const int type = v.typeId();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

}  // namespace

// One fixed header row and no fixed column, so row 0 is the header and store rows start at 1; only
// column 0 gets a caption.
void SetUpStoreGrid(Grid& grid) {
    grid.setCols(5);
    grid.setRows(1);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setTextMatrix(0, 0, QStringLiteral("分店名"));
    grid.setSelectionMode(Grid::SelectionMode::ListBox);
}

// Starting at FixedRows leaves the header unselected; a grid with only the header gets nothing
// selected.
void SelectEveryStore(Grid& grid) {
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row) grid.setSelected(row, true);
}

void LoadStoreList(Grid& grid, const Session& session) {
    Guard(kLoadStoreListLabel, [&] {
        // Drops every data row but keeps the header, so a reload replaces the old list instead of
        // adding to it.
        grid.setRows(grid.FixedRows());
        bool outline = false;
        const QList<StoreListRow> rows = storeListRows(session.database(), &outline);
        // storeListRows reports through outline whether the rows form zones with stores; only then
        // is the outline bar on and zone rows marked as subtotals.
        if (outline) {
            grid.setOutlineBar(true);
            for (const StoreListRow& row : rows) {
                if (row.kind == StoreRowKind::Zone) {
                    grid.AddItem(row.id);
                    // The zone row just added is the last one, Rows() - 1; marking it a subtotal
                    // lets the outline bar group the store rows that follow.
                    grid.setIsSubtotal(grid.Rows() - 1, true);
                } else {
                    grid.AddItem(row.id + u'\t' + row.compNo + u'\t' + row.name);
                }
                grid.setRowData(grid.Rows() - 1, storeRowData(row.kind));
            }
        } else if (!rows.isEmpty()) {
            // The flat list in three columns, as the grid loader fills it.
            grid.setCols(3);
            for (const StoreListRow& row : rows) {
                grid.AddItem(row.id + u'\t' + row.compNo + u'\t' + row.name);
                grid.setRowData(grid.Rows() - 1, storeRowData(row.kind));
            }
            // Row 1 is the first row below the header.
            grid.setRow(1);
        }
        // Sizes columns 0 to 2 to their contents, also when no row was loaded.
        grid.AutoSize(0, 2);
    });
}

bool LoadFG(Grid& grid, const Session& session, const QString& pvSQL, const DateFormat& dates, bool append) {
    bool result = false;
    RecordSet rs;
    // The label carries the SQL text, so a logged failure names the statement.
    Guard(kLoadGridLabel + pvSQL, [&] {
        rs = session.database().execute(pvSQL);
        grid.setRedraw(false);
        // Without append the old rows go and the header stays; with append the new rows follow the
        // existing ones.
        if (!append) grid.setRows(grid.FixedRows());
        // An empty result leaves the column count as it was and returns false.
        if (rs.isEOF()) return;
        // The grid takes the record's field count, e.g. a three-field SELECT gives three columns.
        grid.setCols(rs.fieldCount());
        for (; !rs.isEOF(); rs.MoveNext()) {
            QString line;
            for (int f = 0; f < rs.fieldCount(); ++f) {
                const QVariant v = rs.value(f);
                const QString name = rs.fieldName(f).toUpper();
                // Field names are compared upper-cased, so "FileDate" is also shown as it comes.
                if (isDateValue(v) && name != u"FILEDATE" && name != u"UPDDATE")
                    line += DBDateDisp(v, dates);
                else
                    line += fieldText(v);
                // Every field, the last one too, is followed by a tab.
                line += u'\t';
            }
            grid.AddItem(line);
            grid.setRowData(grid.Rows() - 1, 9);
            result = true;
        }
    });
    // The record set is closed and the grid drawn again whatever happened.
    SkipOnFailure([&] { rs.Close(); });
    SkipOnFailure([&] { grid.setRedraw(true); });
    SkipOnFailure([&] {
        // Rows() > 1 means there is a row below the single header to make current.
        if (grid.Rows() > 1) grid.setRow(1);
    });
    return result;
}

}  // namespace vrm
