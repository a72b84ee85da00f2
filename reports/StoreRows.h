#pragma once
// The stores a report can be asked for, as the store grid of the main window lists them, and
// the options the window keeps for its user: one source for the window and the batch command.

#include "reports/ReportCriteria.h"

#include <QList>
#include <QString>

namespace vrm {

struct StoreListRow {
    QString id;  // the store ID, or on a zone row the zone code
    QString compNo;
    QString name;
    StoreRowKind kind = StoreRowKind::Store;
};

// The rows of the store grid from the table store: when there are two zones or more, each
// zone row followed by its stores; otherwise the stores alone. Stores of zone 'XXX' are left
// out. `outline` tells which form it is. Reads through the shared connection.
QList<StoreListRow> storeListRows(bool* outline = nullptr);

// The store rows of the criteria, none selected.
QList<StoreRow> unselected(const QList<StoreListRow>& rows);

// The site's order-number filter: the parameter ShiftMatRpt upper-cased, "N" when it is missing.
QString readShiftMatRpt();

// An option box of the window ("chkNoPrintQty0", "chkPriceP2") as the user last left it.
bool storedOption(const QString& key);
void storeOption(const QString& key, bool ticked);

}  // namespace vrm
