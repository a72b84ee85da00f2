/*
 * Makes SQL written for other servers run on a SQLite connection. Two scalar functions are
 * registered on the connection's raw handle, and statements are rewritten so that their left(...)
 * calls reach the registered vrm_left. registerSqliteFunctions must run on each open connection
 * before a rewritten statement that uses vrm_left or getdate is executed.
 */
#include "platform/SqliteFunctions.h"

#include "startup/Failure.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace vrm {
namespace {

// vrm_left(text, n), what left(text, n) becomes: the first n characters (not bytes) of the text; null in, null out.
void sqlLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    // A zero or negative count leaves the loop at once and gives the empty text. Each pass takes
    // one lead byte and its continuation bytes, so left('héllo', 2) ends after three bytes and
    // gives 'hé'.
    sqlite3_int64 wanted = sqlite3_value_int64(argv[1]);
    int end = 0;
    while (end < bytes && wanted > 0) {
        ++end;
        while (end < bytes && (text[end] & 0xC0) == 0x80) ++end;  // continuation bytes of one character
        --wanted;
    }
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(text), end, SQLITE_TRANSIENT);
}

void sqlGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    // The local time is read anew at each call. SQLITE_TRANSIENT makes SQLite copy the bytes,
    // since now is freed on return.
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toUtf8();
    sqlite3_result_text(ctx, now.constData(), int(now.size()), SQLITE_TRANSIENT);
}

}  // namespace

void registerSqliteFunctions(QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw Failure(ErrCode::ConnectionFailed, QStringLiteral("SQLite 連線沒有可用的控制代碼"));
    // The driver's handle is a QVariant that holds the sqlite3 pointer; its type name is checked
    // above before it is unwrapped.
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    // vrm_left is marked deterministic, so SQLite may reuse its results; getdate reads the clock
    // and is not.
    const bool ok =
        sqlite3_create_function_v2(h, "vrm_left", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlLeft, nullptr,
                                   nullptr, nullptr) == SQLITE_OK &&
        sqlite3_create_function_v2(h, "getdate", 0, SQLITE_UTF8, nullptr, sqlGetDate, nullptr, nullptr, nullptr) ==
            SQLITE_OK;
    if (!ok) throw Failure(ErrCode::ConnectionFailed, QString::fromUtf8(sqlite3_errmsg(h)));
}

QString sqliteStatement(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // An unclosed quote copies the rest of the statement. Text inside quotes is never
        // examined, so 'left(' in a string literal stays as it is.
        if (c == u'\'' || c == u'"' || c == u'[') {  // copy a quoted literal or name whole
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n && sql[j] != close) ++j;
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        // A whole word is taken at once, so myleft( and left1( never match. Only a word followed
        // by optional blanks and '(' counts as a call, so LEFT JOIN stays, while LEFT (x, 3)
        // becomes vrm_left (x, 3).
        if (isWord(c)) {
            qsizetype j = i;
            while (j < n && isWord(sql[j])) ++j;
            const QStringView word = QStringView(sql).sliced(i, j - i);
            qsizetype k = j;
            while (k < n && sql[k].isSpace()) ++k;
            const bool call = k < n && sql[k] == u'(';
            out += (call && word.compare(u"left", Qt::CaseInsensitive) == 0) ? QStringLiteral("vrm_left") : word.toString();
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace vrm
