#pragma once
// Site options kept in the table xxPARAM of the main database.

#include "db/Dialect.h"

#include <QString>

namespace vrm {

class AdoConnection;

// Reads one parameter: true when it has a non-empty value. When a row is found its value
// (null read as "") is written to `value`, else `value` stays as the caller set it.
// Failures are logged quietly and answer false.
bool getParamValue(AdoConnection& connection, const DialectRow& dialect, const QString& name, QString& value);

}  // namespace vrm
