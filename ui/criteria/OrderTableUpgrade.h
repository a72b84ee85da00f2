#pragma once
// Older databases of the suite lack matorder.MatNo and matorder.MatPrice, which the reports
// need: at every start the program adds a missing column, fills the head office's own order
// lines that have no value yet from the material list (all of them when the column is new),
// and notes an added column in the suite's activity-log table.

#include <QString>

namespace vrm {

// Probes both columns, adds and fills what is missing; reports no failure, except a lock
// another program holds on the order table past the wait, which is thrown.
void UpdateDB();

// Fills MatNo of the head-office order lines that have none from matlist; answers whether it
// ran to its end (a failure is logged and shown under its label).
bool UpdateMatNo();

// Fills MatPrice of the head-office order lines that have none from matlist (a null list
// price gives 0); answers as UpdateMatNo does.
bool UpdateMatPrice();

// Inserts one row into xxAPLOG; a failure is logged quietly.
void WriteAPLog(const QString& progID, const QString& actionID, const QString& message);

}  // namespace vrm
