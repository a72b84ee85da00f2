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

// Sets MatNo of every head-office order line from matlist; answers whether it ran to its end
// (a failure is logged and shown under its label).
bool UpdateMatNo();

// Sets MatPrice of every head-office order line from matlist (a null list price gives 0);
// answers as UpdateMatNo does.
bool UpdateMatPrice();

// Inserts one row into xxAPLOG; a failure is logged quietly.
void WriteAPLog(const QString& progID, const QString& actionID, const QString& message);

}  // namespace vrm
