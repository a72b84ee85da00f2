#pragma once
// Functions that the program's SQL, written for SQL Server and PostgreSQL, needs on SQLite.

#include <QString>

class QSqlDatabase;

namespace vrm {

// Registers left(text, n) and getdate() on an open SQLite connection; getdate() answers the
// local time as text "YYYY/MM/DD HH:MM:SS", the form dates are stored in.
void registerSqliteFunctions(QSqlDatabase& db);

// The statement as SQLite can run it: SQLite reads "left" only as the join keyword, so a call
// left(...) outside quotes becomes a call of the registered function vrm_left(...).
QString sqliteStatement(const QString& sql);

}  // namespace vrm
