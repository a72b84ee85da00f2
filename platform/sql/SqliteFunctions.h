#pragma once
// Functions that the program's SQL, written for SQL Server and PostgreSQL, needs on SQLite.

#include <QString>

class QSqlDatabase;

namespace vrm {

// Registers left(text, n), getdate() and an exact sum(x) on an open SQLite connection; getdate()
// answers the local time as text "YYYY/MM/DD HH:MM:SS", the form dates are stored in; sum adds
// decimals exactly, as the server engines' numeric sums do, where SQLite's own adds doubles.
void registerSqliteFunctions(QSqlDatabase& db);

// The statement as SQLite can run it: SQLite reads "left" only as the join keyword, so a call
// left(...) outside quotes becomes a call of the registered function vrm_left(...).
QString sqliteStatement(const QString& sql);

}  // namespace vrm
