#pragma once
// The dialect of the shared connection and how literals are written for it.

#include <QString>

namespace vrm {

inline QString gDBType;    // "MS_SQL", "ORACLE", "PG_SQL", "ACCESS" or "SQL_DB"; "" until known
inline QString gDateQuot;  // "'", "#" or the marker "TO_DATE"
inline QString gDBNow;     // the dialect's expression for the server's current time

}  // namespace vrm
