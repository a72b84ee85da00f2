#pragma once
// Connections through Qt SQL drivers: QSQLITE, QPSQL and QODBC.

#include "platform/sql/AdoConnection.h"

namespace vrm {

// The Qt SQL backend for a provider; a provider without one here is a Failure.
std::unique_ptr<ConnectionBackend> makeQtSqlBackend(const QString& provider, const ConnectionString& cs);

// Whether the file starts with SQLite's header.
bool isSqliteFile(const QString& path);

}  // namespace vrm
