#pragma once
// Functions that the program's SQL, written for SQL Server and PostgreSQL, needs on SQLite.

#include <QString>

class QSqlDatabase;

namespace vrm {

// Registers left(text, n), getdate(), an exact sum(x) and an exact product on an open SQLite
// connection; getdate() answers the local time as text "YYYY/MM/DD HH:MM:SS", the form dates
// are stored in; sum adds decimals exactly, as the server engines' numeric sums do, where
// SQLite's own adds doubles. Both refuse text that is no number, as a typed column would.
void registerSqliteFunctions(QSqlDatabase& db);

// The statement as SQLite can run it: SQLite reads "left" only as the join keyword, so a call
// left(...) outside quotes becomes a call of the registered function vrm_left(...); and a sum of
// the product of two columns, sum(Qty * matprice), takes the exact product vrm_times(Qty ,
// matprice), which refuses text where SQLite's * would read '1,585' as 1.
QString sqliteStatement(const QString& sql);

}  // namespace vrm
