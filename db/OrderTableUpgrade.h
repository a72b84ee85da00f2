#pragma once
// Older databases of the suite lack matorder.MatNo and matorder.MatPrice, which the reports
// need: a start that finds a column missing adds it, fills the head office's own order lines
// from the material list, and notes the outcome in the suite's activity-log table. A column
// that is there is never written, so an up-to-date database costs two probes and its lines
// without a number or price stay so.

#include "core/Site.h"
#include "db/Session.h"

#include <QString>
#include <QStringList>

namespace vrm {

// Probes both columns of the session's database and adds a missing one and fills it, in one transaction each. Answers the
// columns the order table still lacks ("MatNo", "MatPrice"): those it could not add, each shown
// and logged in the engine's words. Throws no failure, except a lock another program holds on
// the order table past the wait.
QStringList UpdateDB(const Site& site, const Session& session);

// A column it adds is filled from matlist for every head-office order line: MatNo, and MatPrice
// (a null list price gives 0). A column that could not be added (a database the program may only
// read) or a failed fill is logged and shown under "fmVRM604_UpdateMatNo" or
// "fmVRM604_UpdateMatPrice", the fill once its column has been taken back. Without an order table
// nothing is added or shown and nothing is answered as lacking.

// Inserts one row into xxAPLOG, from the session's user at the site's workstation and program; a
// failure is logged quietly.
void WriteAPLog(const Site& site, const Session& session, const QString& actionID, const QString& message);

}  // namespace vrm
