#pragma once
// Older databases of the suite lack matorder.MatNo and matorder.MatPrice, which the reports
// need: at every start the program adds a missing column, fills it for the head office's own
// orders from the material list, and notes the outcome in the suite's activity-log table.

#include <QString>

namespace vrm {

// Probes both columns, adds and fills what is missing; never reports a failure.
void UpdateDB();

// Fills MatNo of the head-office order lines from matlist.
void UpdateMatNo();

// Fills MatPrice of the head-office order lines from matlist (a null price gives 0).
void UpdateMatPrice();

// Inserts one row into xxAPLOG; a failure is logged quietly.
void WriteAPLog(const QString& progID, const QString& actionID, const QString& message);

}  // namespace vrm
