/*
 * Tests the SQL dialect layer: which dialect a provider and connection string select, and the text
 * and date literals written for each dialect. Table-driven cases check the dialect choice,
 * QuotStr, writeQuotStr into a buffer sized ahead, QuotDate and dayLiteral as plain functions. The
 * Literals suite then writes rows with these literals on each engine and reads them back, so the
 * engine stores and compares them as the program expects.
 */
#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace vrm;
using namespace vrm::test;

namespace {

// One row of the dialect table: the two inputs to dialectFor, and the dialect name, date quote and
// current-time function expected of the row it returns.
struct DialectCase {
    const char* provider;
    const char* connectionString;
    const char* dbType;
    const char* dateQuot;
    const char* dbNow;
    // Lets gtest name a failing case by its provider and connection string instead of printing the
    // struct's raw bytes.
    friend void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.provider << " / " << c.connectionString; }
};

class Dialects : public ::testing::TestWithParam<DialectCase> {};

TEST_P(Dialects, FollowTheProviderAndAPostgreSqlConnectionString) {
    const DialectCase& c = GetParam();
    // The whole connection string is passed as well as the provider, since a PostgreSQL driver
    // named in the string turns the SQLOLEDB provider into PG_SQL.
    const DialectRow row = dialectFor(QString::fromUtf8(c.provider), QString::fromUtf8(c.connectionString));
    EXPECT_EQ(dialectName(row.kind), QString::fromUtf8(c.dbType));
    EXPECT_EQ(row.dateQuot(), QString::fromUtf8(c.dateQuot));
    EXPECT_EQ(row.dbNow(), QString::fromUtf8(c.dbNow));
}

// A provider matches with or without its version suffix, and in lower case too. A provider matched
// by none, such as SQLite, falls to SQL_DB with the plain quote and getDate(). An ODBC provider
// gives PG_SQL.
INSTANTIATE_TEST_SUITE_P(
    Table, Dialects,
    ::testing::Values(
        DialectCase{"SQLOLEDB.1", "Provider=SQLOLEDB;Data Source=s", "MS_SQL", "'", "getDate()"},
        DialectCase{"MSDAORA.1", "Provider=MSDAORA;Data Source=o", "ORACLE", "TO_DATE", "SYSDATE"},
        DialectCase{"MSDASQL.1", "Provider=MSDASQL;DSN=anything", "PG_SQL", "'", "now()"},
        DialectCase{"Microsoft.Jet.OLEDB.4.0", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", "ACCESS", "#", "now()"},
        DialectCase{"SQLOLEDB", "Provider=SQLOLEDB;Driver=PostgreSQL Unicode", "PG_SQL", "'", "now()"},
        DialectCase{"PostgreSQL", "Provider=PostgreSQL;Server=h", "PG_SQL", "'", "now()"},
        DialectCase{"SQLite", "Provider=SQLite;Data Source=a.db", "SQL_DB", "'", "getDate()"},
        // A provider shorter than seven characters is compared whole.
        DialectCase{"MSDAS", "Provider=MSDAS", "SQL_DB", "'", "getDate()"},
        // "PostgreSQL" at the very first character of the string does not count.
        DialectCase{"SQLite", "PostgreSQL=1;Provider=SQLite", "SQL_DB", "'", "getDate()"},
        DialectCase{"sqloledb", "Provider=sqloledb", "MS_SQL", "'", "getDate()"}));

// A value to quote, held as a QVariant so that strings, null and numbers go through the same call,
// with the literal expected.
struct QuotStrCase {
    QVariant value;
    const char* expected;
    friend void PrintTo(const QuotStrCase& c, std::ostream* os) { *os << c.expected; }
};

class QuotStrCases : public ::testing::TestWithParam<QuotStrCase> {};

TEST_P(QuotStrCases, WritesATextLiteral) {
    EXPECT_EQ(QuotStr(GetParam().value), QString::fromUtf8(GetParam().expected));
}

// The in-place writer must agree with QuotStr. The buffer is sized by quotStrRoom and filled with
// '#', and writeQuotStr returns the end of what it wrote. Truncating there must leave exactly the
// literal, so a shortfall or a leftover fill character shows. For example " O'Neil " (8
// characters) becomes 'O''Neil' (9).
TEST_P(QuotStrCases, WrittenInPlaceFromItsTextIsTheSame) {
    const QString text = GetParam().value.toString();
    QString sql(quotStrRoom(text), QChar(u'#'));
    sql.truncate(writeQuotStr(sql.data(), text) - sql.constData());
    EXPECT_EQ(sql, QString::fromUtf8(GetParam().expected));
}

// Only spaces are trimmed: in the tab case the leading tab survives while the trailing space goes.
// Blank, empty and null values give the empty literal. Each apostrophe is doubled, so two
// apostrophes become six characters with the quotes.
INSTANTIATE_TEST_SUITE_P(Table, QuotStrCases,
                         ::testing::Values(QuotStrCase{QStringLiteral(" O'Neil "), "'O''Neil'"},
                                           QuotStrCase{QString(), "''"}, QuotStrCase{QStringLiteral("   "), "''"},
                                           QuotStrCase{QVariant(), "''"}, QuotStrCase{12, "'12'"},
                                           QuotStrCase{QStringLiteral("\t麵粉 "), "'\t麵粉'"},
                                           QuotStrCase{QStringLiteral("''"), "''''''"},
                                           QuotStrCase{QStringLiteral(" 'a b' "), "'''a b'''"}));

struct QuotDateCase {
    Dialect kind;
    QVariant value;
    const char* expected;
    friend void PrintTo(const QuotDateCase& c, std::ostream* os) { *os << dialectName(c.kind).toStdString() << " " << c.expected; }
};

class QuotDateCases : public ::testing::TestWithParam<QuotDateCase> {};

TEST_P(QuotDateCases, WritesTheDialectsLiteralOrNull) {
    // DialectRow is built from the kind alone, so only the dialect's kind can shape the date
    // literal here.
    EXPECT_EQ(QuotDate(GetParam().value, DialectRow{GetParam().kind}), QString::fromUtf8(GetParam().expected));
}

// A date without a time gains 00:00:00, and QDate and QDateTime values are formatted the same way.
// An empty or null value, an impossible date (February 30th) or unreadable text gives the bare
// word NULL, not a quoted literal.
INSTANTIATE_TEST_SUITE_P(
    Table, QuotDateCases,
    ::testing::Values(
        QuotDateCase{Dialect::Other, QStringLiteral("2024/01/31"), "'2024/01/31 00:00:00'"},
        QuotDateCase{Dialect::Access, QStringLiteral("2024/01/31"), "#2024/01/31 00:00:00#"},
        QuotDateCase{Dialect::Oracle, QStringLiteral("2024/01/31"), "TO_DATE('2024/01/31 00:00:00','YYYY/MM/DD HH24:MI:SS')"},
        QuotDateCase{Dialect::Other, QStringLiteral("2024/01/31 13:05:09"), "'2024/01/31 13:05:09'"},
        QuotDateCase{Dialect::Other, QDate(2024, 2, 29), "'2024/02/29 00:00:00'"},
        QuotDateCase{Dialect::Other, QDateTime(QDate(2024, 12, 1), QTime(8, 0, 1)), "'2024/12/01 08:00:01'"},
        QuotDateCase{Dialect::Other, QString(), "NULL"}, QuotDateCase{Dialect::Other, QVariant(), "NULL"},
        QuotDateCase{Dialect::Other, QStringLiteral("2024/02/30"), "NULL"}, QuotDateCase{Dialect::Access, QStringLiteral("abc"), "NULL"}));

// A day without its time of day, as the period's bounds are written, in each dialect's form.
TEST(DayLiteral, WritesTheDayAloneInTheDialectsForm) {
    // Unlike QuotDate, no time of day is appended, and Oracle's format mask drops the time too.
    // The dialect comes from the provider alone, with an empty connection string. The 9999/12/31
    // case checks that the largest four-digit year is written unchanged.
    const QDate day(2026, 11, 1);
    EXPECT_EQ(dayLiteral(day, dialectFor(QStringLiteral("SQLOLEDB"), QString())), QStringLiteral("'2026/11/01'"));
    EXPECT_EQ(dayLiteral(day, dialectFor(QStringLiteral("Microsoft.Jet.OLEDB.4.0"), QString())), QStringLiteral("#2026/11/01#"));
    EXPECT_EQ(dayLiteral(day, dialectFor(QStringLiteral("MSDAORA"), QString())),
              QStringLiteral("TO_DATE('2026/11/01','YYYY/MM/DD')"));
    EXPECT_EQ(dayLiteral(QDate(9999, 12, 31), dialectFor(QStringLiteral("SQLite"), QString())), QStringLiteral("'9999/12/31'"));
}

// Literals written by the program read back unchanged on each engine.
class Literals : public ::testing::TestWithParam<Engine> {};

TEST_P(Literals, RoundTripOnTheEngine) {
    VRM_REQUIRE_ENGINE(GetParam());
    TestDatabase db(GetParam());
    // Column d is a timestamp, so each dialect's date literal must be accepted and compared as a
    // date, not as text.
    db.exec(QStringLiteral("create table lit (id int, s varchar(40), d timestamp)"));
    const Session session = openSession(db);
    auto insert = [&](int id, const QString& s, const QString& d) {
        db.exec(QStringLiteral("insert into lit (id, s, d) values (%1, ").arg(id) + QuotStr(s) + QStringLiteral(", ") +
                QuotDate(d, session.dialect) + u')');
    };
    // Row 1's text has outer spaces and an apostrophe. Row 4's date does not exist, so QuotDate
    // writes NULL into it.
    insert(1, QStringLiteral(" Baker's 酵母 "), QStringLiteral("2024/01/01"));
    insert(2, QStringLiteral("a"), QStringLiteral("2024/01/31 23:59:59"));
    insert(3, QStringLiteral("b"), QStringLiteral("2024/02/01"));
    insert(4, QStringLiteral("c"), QStringLiteral("2024/02/30"));

    // The lookup uses the trimmed text, so it finds row 1 only because QuotStr also trimmed the
    // spaces on insert.
    RecordSet named = session.database().execute(QStringLiteral("select id from lit where s = ") + QuotStr(QStringLiteral("Baker's 酵母")));
    ASSERT_FALSE(named.isEOF());
    EXPECT_EQ(named.text(QStringLiteral("ID")), QStringLiteral("1"));

    // January, first and last day included, as a report selects it.
    RecordSet january = session.database().execute(QStringLiteral("select sum(id) as total from lit where d >= ") +
                                      QuotDate(QStringLiteral("2024/01/01"), session.dialect) + QStringLiteral(" and d <= ") +
                                      QuotDate(QStringLiteral("2024/01/31 23:59:59"), session.dialect));
    // Rows 1 and 2 fall in January (1 + 2 = 3). Row 3 is February 1st, and row 4's NULL date
    // matches no comparison.
    EXPECT_EQ(january.text(QStringLiteral("TOTAL")), QStringLiteral("3"));

    RecordSet invalid = session.database().execute(QStringLiteral("select d from lit where id = 4"));
    // The stored NULL reads back as a null value and as empty text, and the field is found whether
    // it is named D or d.
    EXPECT_TRUE(invalid.value(QStringLiteral("D")).isNull());
    EXPECT_EQ(invalid.text(QStringLiteral("d")), QString());
}

// The name generator puts the engine's name into each test's name.
INSTANTIATE_TEST_SUITE_P(Engines, Literals, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return engineName(info.param); });

}  // namespace
