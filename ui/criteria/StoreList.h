#pragma once
// The store grid of the criteria page and the routine that fills any grid from SQL text.

#include "core/Calendar.h"
#include "db/Session.h"

#include <QString>

namespace vrm {

class Grid;

// Prepares the store grid: header row alone, five columns, multi-selection list mode.
void SetUpStoreGrid(Grid& grid);

// Chooses every row below the header, zone rows and the stores of a collapsed zone too, as a
// list's "select all" does: what Ctrl+A in the store grid and a click on its header do.
void SelectEveryStore(Grid& grid);

// Fills the store grid from the session's table store: an outline of zones with their stores when there
// are two zones or more, a flat list otherwise; stores of zone 'XXX' or without zone are left out.
// Each row's value is its kind (db/StoreRowKind).
void LoadStoreList(Grid& grid, const Session& session);

// Fills a grid with one row per record of the SQL text on the session's database (each row's data is 9); answers
// whether a record was loaded. Date fields are shown in the display form of `dates`, except
// FILEDATE and UPDDATE, which are shown as they come.
bool LoadFG(Grid& grid, const Session& session, const QString& pvSQL, const DateFormat& dates, bool append = false);

}  // namespace vrm
