/*
 * Finds the SQL dialect of a connection and writes values into SQL text for it. dialectFor turns
 * the provider name and connection string into a table key, and connectionDialect applies it to an
 * open connection. DialectRow gives each dialect its date quote and its current-time expression.
 * QuotDate and dayLiteral wrap dates read by readDateTime in those quotes, and QuotStr and
 * writeQuotStr build quoted text literals with apostrophes doubled.
 */
#include "db/Dialect.h"
#include "db/DbLabels.h"

#include "db/Connection.h"
#include "db/Dates.h"
#include "platform/base/EntryText.h"
#include "core/Failure.h"

#include <array>

namespace vrm {
namespace {

struct KeyedRow {
    QStringView key;
    Dialect kind;
};

// The detected key picks the row; any other key takes the last row.
constexpr std::array<KeyedRow, 6> kDialects = {{
    {u"SQLOLED", Dialect::SqlServer},
    {u"MSDAORA", Dialect::Oracle},
    {u"MSDASQL", Dialect::PostgreSQL},
    {u"MICROSO", Dialect::Access},
    {u"POSTGRE", Dialect::PostgreSQL},
    {u"", Dialect::Other},
}};

}  // namespace

// The provider gives a key from its first seven letters in upper case. For example, "SQLOLEDB.1"
// becomes "SQLOLED" and maps to SqlServer, while "ORAOLEDB" becomes "ORAOLED", matches no listed
// key and keeps the Other row. Because the search starts at index 1, "PostgreSQL" at the very
// start of the string does not count.
DialectRow dialectFor(const QString& providerName, const QString& connectionString) {
    // A string that names PostgreSQL (from its second character on) wins over the provider;
    // a password that happens to hold the word names nothing.
    const QString key = maskPasswords(connectionString).indexOf(u"PostgreSQL", 1, Qt::CaseInsensitive) >= 1
                            ? QStringLiteral("POSTGRE")
                            : providerName.left(7).toUpper();
    // The search starts from the empty-key row, and the loop skips that row, so only a listed key
    // can replace it.
    const KeyedRow* row = &kDialects.back();
    for (const KeyedRow& r : kDialects)
        if (!r.key.isEmpty() && r.key == key) row = &r;
    return {row->kind};
}

QString DialectRow::dateQuot() const {
    switch (kind) {
    case Dialect::Oracle: return QStringLiteral("TO_DATE");
    case Dialect::Access: return QStringLiteral("#");
    case Dialect::SqlServer:
    case Dialect::PostgreSQL:
    case Dialect::Other: break;
    }
    return QStringLiteral("'");
}

QString DialectRow::dbNow() const {
    switch (kind) {
    case Dialect::Oracle: return QStringLiteral("SYSDATE");
    case Dialect::PostgreSQL:
    case Dialect::Access: return QStringLiteral("now()");
    case Dialect::SqlServer:
    case Dialect::Other: break;
    }
    return QStringLiteral("getDate()");
}

QString dialectName(Dialect dialect) {
    switch (dialect) {
    case Dialect::SqlServer: return QStringLiteral("MS_SQL");
    case Dialect::Oracle: return QStringLiteral("ORACLE");
    case Dialect::PostgreSQL: return QStringLiteral("PG_SQL");
    case Dialect::Access: return QStringLiteral("ACCESS");
    case Dialect::Other: break;
    }
    return QStringLiteral("SQL_DB");
}

DialectRow connectionDialect(AdoConnection& connection) {
    DialectRow row;
    Guard(kDialectLabel, [&] {
        if (!connection.isOpen()) throw Failure(ErrCode::ConnectionFailed, QStringLiteral("連線尚未開啟。"));
        row = dialectFor(connection.provider(), connection.connectionString);
    });
    return row;
}


QString QuotStr(const QVariant& value) {
    QString text;
    SkipOnFailure([&] { text = value.isNull() ? QString() : value.toString(); });
    // The buffer holds two quotes plus every character doubled, the same room quotStrRoom gives.
    // It is then cut to where writing stopped. For example, "O'Neil " takes 9 of its 16 places and
    // gives 'O''Neil'.
    QString quoted(2 * text.size() + 2, Qt::Uninitialized);
    quoted.truncate(writeQuotStr(quoted.data(), text) - quoted.constData());
    return quoted;
}

QChar* writeQuotStr(QChar* out, QStringView text) {
    // Only the ordinary blank is trimmed. Trimming before the apostrophes are doubled gives
    // the same text as trimming after: blanks and apostrophes are different characters.
    const QStringView kept = trimBlanks(text);
    *out++ = u'\'';
    for (const QChar c : kept) {
        *out++ = c;
        if (c == u'\'') *out++ = u'\'';
    }
    *out++ = u'\'';
    return out;
}

QString QuotDate(const QVariant& value, const DialectRow& dialect) {
    QString result;
    Guard(kDateLiteralLabel, [&] {
        const std::optional<DateReading> at = readDateTime(value);
        // A value that is not a date becomes the bare word NULL, without quotes.
        if (!at) {
            result = QStringLiteral("NULL");
            return;
        }
        const QString text = at->date.toString(QStringLiteral("yyyy/MM/dd")) + u' ' +
                             at->time.toString(QStringLiteral("HH:mm:ss"));
        // Oracle's dateQuot is a function name rather than a quote, so Oracle gets a full TO_DATE
        // call with the time mask. The other dialects wrap the text in their quote, for example
        // #2026/11/01 08:30:00# for Access.
        if (dialect.kind == Dialect::Oracle)
            result = QStringLiteral("TO_DATE('") + text + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
        else
            result = dialect.dateQuot() + text + dialect.dateQuot();
    });
    return result;
}

QString dayLiteral(const QDate& day, const DialectRow& dialect) {
    const QString text = day.toString(QStringLiteral("yyyy/MM/dd"));
    if (dialect.kind == Dialect::Oracle) return QStringLiteral("TO_DATE('") + text + QStringLiteral("','YYYY/MM/DD')");
    return dialect.dateQuot() + text + dialect.dateQuot();
}



}  // namespace vrm
