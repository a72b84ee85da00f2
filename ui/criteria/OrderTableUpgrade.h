#pragma once
// Older databases of the suite lack matorder.MatNo and matorder.MatPrice, which the reports
// need: a start that finds a column missing adds it, fills the head office's own order lines
// from the material list, and notes the outcome in the suite's activity-log table. A column
// that is there is never written, so an up-to-date database costs two probes and its lines
// without a number or price stay so.

#include <QString>

namespace vrm {

// Probes both columns and adds a missing one and fills it, in one transaction each; reports no
// failure, except a lock another program holds on the order table past the wait, which is
// thrown.
void UpdateDB();

// A column it adds is filled from matlist for every head-office order line: MatNo, and MatPrice
// (a null list price gives 0). A failed fill is logged and shown under "fmVRM604_UpdateMatNo" or
// "fmVRM604_UpdateMatPrice" once its column has been taken back.

// Inserts one row into xxAPLOG; a failure is logged quietly.
void WriteAPLog(const QString& progID, const QString& actionID, const QString& message);

}  // namespace vrm
