#pragma once
// The dialect of the shared connection and how values are written into SQL text.

#include "core/Globals.h"  // gDateQuot

#include <QDate>
#include <QString>
#include <QVariant>

namespace vrm {

class AdoConnection;

inline QString gDBType;    // "MS_SQL", "ORACLE", "PG_SQL", "ACCESS" or "SQL_DB"; "" until known
inline QString gDBNow;     // the dialect's expression for the server's current time

// Sets gDBType, gDateQuot and gDBNow for the connection.
void SetDBType(AdoConnection& connection);

// The dialect row for a provider name and connection string: {gDBType, gDateQuot, gDBNow}.
struct DialectRow {
    QString dbType;
    QString dateQuot;
    QString dbNow;
};
DialectRow dialectFor(const QString& providerName, const QString& connectionString);

// The value as an SQL text literal: apostrophes doubled, outer blanks removed, quoted.
QString QuotStr(const QVariant& value);
// Writes QuotStr(text) at `out`, which has room for quotStrRoom(text) characters, and answers
// where it ends: statements of many literals (an export's inserts) are built in place,
// without the copies QuotStr makes on the way.
QChar* writeQuotStr(QChar* out, QStringView text);
inline qsizetype quotStrRoom(QStringView text) { return 2 + 2 * text.size(); }

// The dialect the globals hold: that of the shared connection once it is set.
DialectRow currentDialect();

// The value as an SQL date-and-time literal of the dialect, or "NULL".
QString QuotDate(const QVariant& value, const DialectRow& dialect);

// A day as an SQL date literal of the dialect, without a time of day ('2026/11/01',
// #2026/11/01#, TO_DATE('2026/11/01','YYYY/MM/DD')): the first moment of the day, which a date
// stored without a time equals and every later time of that day follows.
QString dayLiteral(const QDate& day, const DialectRow& dialect);

}  // namespace vrm
