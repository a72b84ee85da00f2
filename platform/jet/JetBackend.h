#pragma once
// A read-only reader of Jet database files (Access 97 / Jet 3, Access 2000 and later / Jet 4,
// and the ACE format), through libmdb. It answers what the suite asks of its catalogue files:
// a lookup of one table by one column and a "?" parameter, and plain selects of one table:
//
//   select * | col [, col ...] from table [where col = '<text>' | where col = ?]
//                                         [order by col [asc | desc]]
//
// Names are bare or in [brackets] and are matched without regard to case; a where clause
// compares the column's text exactly. Anything else is a Failure. Values: text as text,
// numbers as numbers, dates as QDateTime, yes/no as bool, NULL as a null QVariant; OLE objects
// (pictures) read as null.

#include "platform/engine/ConnectionBackend.h"

#include <QString>

#include <memory>

namespace vrm {

// Whether the file starts as a Jet or ACE database does ("Standard Jet DB" / "Standard ACE DB").
bool isJetFile(const QString& path);

// A backend that opens the Jet file named by the connection's "Data Source" read-only.
std::unique_ptr<ConnectionBackend> makeJetBackend();

}  // namespace vrm
