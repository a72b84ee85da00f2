#include "platform/sql/SqliteFunctions.h"

#include "platform/base/Decimal.h"
#include "platform/base/Failure.h"
#include "platform/base/ValueKind.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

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
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toUtf8();
    sqlite3_result_text(ctx, now.constData(), int(now.size()), SQLITE_TRANSIENT);
}

// sum(x) kept exact. SQLite adds numbers that are not whole as binary doubles, so that 0.3 +
// 0.6 - 0.9 gives -1.1e-16; here each value is taken as the decimal its text shows (a double
// to 15 significant digits, as SQLite writes it, which gives back the stored decimal and any
// product of two 4-decimal columns up to 15 digits) and added exactly. As with the built-in,
// nulls are skipped, no value gives null and whole values give a whole number; any other total
// is the exact decimal as text. Text that is no number ("1,000", "abc"), which the built-in
// would count as the number it begins with or as 0, fails the statement, naming the value.
struct ExactSum {
    bool started;
    bool fractional;
    bool overflow;
    char notANumber[64];  // the first value that is no number, cut to fit; "" while there is none
    // The total so far, copied in and out: SQLite's context memory is not aligned for 128 bits.
    unsigned char total[sizeof(Decimal)];
};

// The number a value holds; nothing for text (or bytes) that is no number.
std::optional<Decimal> decimalOf(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_INTEGER) return Decimal::whole(sqlite3_value_int64(value));
    if (sqlite3_value_type(value) != SQLITE_FLOAT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return Decimal::parse(std::string_view(text ? text : "", size_t(sqlite3_value_bytes(value))));
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", sqlite3_value_double(value));
    return Decimal::parse(std::string_view(text));
}

// A text that snprintf cut to fill `buffer` ends with a whole character: a UTF-8 sequence cut
// short is dropped, so that the message names the value in valid text.
template <size_t N>
void cutAtCharacter(char (&buffer)[N]) {
    const size_t end = std::strlen(buffer);
    if (end < N - 1) return;  // not cut
    size_t lead = end;
    while (lead > 0 && (static_cast<unsigned char>(buffer[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return;
    --lead;  // the sequence's first byte
    const unsigned char first = static_cast<unsigned char>(buffer[lead]);
    const size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    if (end - lead < length) buffer[lead] = 0;
}

// Fails the statement over a value that is no number, naming it.
void failNotANumber(sqlite3_context* ctx, const QString& value) {
    const QByteArray message = notOfKind(ValueKind::Number, value).toUtf8();
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}
void failNotANumber(sqlite3_context* ctx, sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    failNotANumber(ctx, QString::fromUtf8(text ? text : "", sqlite3_value_bytes(value)).left(60));
}

void sqlSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* state = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || state->overflow || state->notANumber[0]) return;
    Decimal total;
    if (state->started) std::memcpy(&total, state->total, sizeof total);
    state->started = true;
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) state->fractional = true;
    const std::optional<Decimal> value = decimalOf(argv[0]);
    if (!value) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        std::snprintf(state->notANumber, sizeof state->notANumber, "%s", text && *text ? text : " ");
        cutAtCharacter(state->notANumber);
        return;
    }
    try {
        total += *value;
    } catch (const Failure&) {
        state->overflow = true;
    }
    std::memcpy(state->total, &total, sizeof total);
}

void sqlSumFinal(sqlite3_context* ctx) {
    auto* state = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->started) {
        sqlite3_result_null(ctx);
        return;
    }
    if (state->overflow) {
        sqlite3_result_error(ctx, "integer overflow", -1);
        return;
    }
    if (state->notANumber[0]) {
        failNotANumber(ctx, QString::fromUtf8(state->notANumber));
        return;
    }
    Decimal total;
    std::memcpy(&total, state->total, sizeof total);
    const QByteArray text = total.toString().toLatin1();
    if (!state->fractional) {
        // Whole values: an integer, unless it is beyond 64 bits.
        bool fits = false;
        const qlonglong whole = text.toLongLong(&fits);
        if (fits) {
            sqlite3_result_int64(ctx, whole);
            return;
        }
        sqlite3_result_error(ctx, "integer overflow", -1);
        return;
    }
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// vrm_times(a, b), what a product of two columns inside sum() becomes: the exact product of
// two numbers (a whole number when both are whole, else the exact decimal as text, which sum
// adds exactly); null when either is null. SQLite's own * takes text as the number it begins
// with ('1,585' as 1): here text that is no number fails the statement, naming the value.
void sqlTimes(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Each factor is checked, also beside a null: text that is no number never passes.
    std::optional<Decimal> factors[2];
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
        factors[i] = decimalOf(argv[i]);
        if (!factors[i]) {
            failNotANumber(ctx, argv[i]);
            return;
        }
    }
    if (!factors[0] || !factors[1]) {
        sqlite3_result_null(ctx);
        return;
    }
    Decimal product;
    try {
        product = *factors[0] * *factors[1];
    } catch (const Failure&) {
        sqlite3_result_error(ctx, "integer overflow", -1);
        return;
    }
    const QByteArray text = product.toString().toLatin1();
    bool fits = false;
    const qlonglong whole = text.toLongLong(&fits);
    if (fits && sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER)
        sqlite3_result_int64(ctx, whole);
    else
        sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

void registerSqliteFunctions(QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw Failure(ErrCode::ConnectionFailed, QStringLiteral("SQLite 連線沒有可用的控制代碼"));
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    const bool ok =
        sqlite3_create_function_v2(h, "vrm_left", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlLeft, nullptr,
                                   nullptr, nullptr) == SQLITE_OK &&
        sqlite3_create_function_v2(h, "getdate", 0, SQLITE_UTF8, nullptr, sqlGetDate, nullptr, nullptr, nullptr) ==
            SQLITE_OK &&
        sqlite3_create_function_v2(h, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, sqlSumStep,
                                   sqlSumFinal, nullptr) == SQLITE_OK &&
        sqlite3_create_function_v2(h, "vrm_times", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlTimes, nullptr,
                                   nullptr, nullptr) == SQLITE_OK;
    if (!ok) throw Failure(ErrCode::ConnectionFailed, QString::fromUtf8(sqlite3_errmsg(h)));
}

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The product of two column names that stands as the whole argument of a sum, "(Qty *
// matprice)", read from the "(" at `open`: the two names and where the ")" ends; nothing for
// any other argument.
struct Product {
    QStringView left, right;
    qsizetype end;
};
std::optional<Product> productArgument(QStringView sql, qsizetype open) {
    qsizetype i = open + 1;
    const auto skipSpace = [&] {
        while (i < sql.size() && sql[i].isSpace()) ++i;
    };
    const auto name = [&]() -> QStringView {
        const qsizetype from = i;
        while (i < sql.size() && (isWordChar(sql[i]) || sql[i] == u'.')) ++i;
        return sql.sliced(from, i - from);
    };
    skipSpace();
    const QStringView left = name();
    skipSpace();
    if (left.isEmpty() || left.front().isDigit() || i >= sql.size() || sql[i] != u'*') return std::nullopt;
    ++i;
    skipSpace();
    const QStringView right = name();
    skipSpace();
    if (right.isEmpty() || right.front().isDigit() || i >= sql.size() || sql[i] != u')') return std::nullopt;
    return Product{left, right, i + 1};
}

}  // namespace

QString sqliteStatement(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[') {  // copy a quoted literal or name whole
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n && sql[j] != close) ++j;
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j])) ++j;
            const QStringView word = QStringView(sql).sliced(i, j - i);
            qsizetype k = j;
            while (k < n && sql[k].isSpace()) ++k;
            const bool call = k < n && sql[k] == u'(';
            if (call && word.compare(u"left", Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("vrm_left");
            } else if (call && word.compare(u"sum", Qt::CaseInsensitive) == 0) {
                out += word;
                if (const std::optional<Product> p = productArgument(sql, k)) {
                    out += QStringLiteral("(vrm_times(") + p->left + QStringLiteral(" , ") + p->right + QStringLiteral("))");
                    i = p->end;
                    continue;
                }
            } else {
                out += word;
            }
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace vrm
