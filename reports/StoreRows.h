#pragma once
// The stores a report can be asked for, as the store grid of the main window lists them, and
// the options the window keeps for its user: one source for the window and the batch command.
// The rows themselves come from db/StoreQueries.

#include "db/Session.h"
#include "db/StoreQueries.h"
#include "reports/ReportCriteria.h"

#include <QList>
#include <QString>

namespace vrm {

// The store rows of the criteria, none selected.
QList<StoreRow> unselected(const QList<StoreListRow>& rows);

// The site's order-number filter: the parameter ShiftMatRpt of the session's database
// upper-cased, "N" when it is missing.
QString readShiftMatRpt(const Session& session);

// An option box of the window ("chkNoPrintQty0", "chkPriceP2") as the user last left it,
// kept under the program's name (Site::programName).
bool storedOption(const QString& programName, const QString& key);
void storeOption(const QString& programName, const QString& key, bool ticked);

}  // namespace vrm
