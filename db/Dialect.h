#pragma once
// The dialect of the shared connection and how values are written into SQL text.

#include <QDate>
#include <QString>
#include <QVariant>

namespace vrm {

class AdoConnection;

// The SQL an engine speaks, as far as the statements differ.
enum class Dialect { SqlServer, Oracle, PostgreSQL, Access, Other };

// The dialect's name in the activity log: "MS_SQL", "ORACLE", "PG_SQL", "ACCESS", "SQL_DB".
QString dialectName(Dialect dialect);

// How SQL text is written for an engine.
struct DialectRow {
    Dialect kind = Dialect::Other;
    // How dates are quoted: "'", "#", or the marker "TO_DATE" for TO_DATE('…','YYYY/MM/DD').
    QString dateQuot() const;
    // The expression for the server's current time.
    QString dbNow() const;
};

// The dialect row for a provider name and connection string.
DialectRow dialectFor(const QString& providerName, const QString& connectionString);

// The dialect of an open connection; a connection that is not open is logged and gives the
// default row.
DialectRow connectionDialect(AdoConnection& connection);

// The value as an SQL text literal: apostrophes doubled, outer blanks removed, quoted.
QString QuotStr(const QVariant& value);
// Writes QuotStr(text) at `out`, which has room for quotStrRoom(text) characters, and answers
// where it ends: statements of many literals (an export's inserts) are built in place,
// without the copies QuotStr makes on the way.
QChar* writeQuotStr(QChar* out, QStringView text);
inline qsizetype quotStrRoom(QStringView text) { return 2 + 2 * text.size(); }

// The value as an SQL date-and-time literal of the dialect, or "NULL".
QString QuotDate(const QVariant& value, const DialectRow& dialect);

// A day as an SQL date literal of the dialect, without a time of day ('2026/11/01',
// #2026/11/01#, TO_DATE('2026/11/01','YYYY/MM/DD')): the first moment of the day, which a date
// stored without a time equals and every later time of that day follows.
QString dayLiteral(const QDate& day, const DialectRow& dialect);

}  // namespace vrm
