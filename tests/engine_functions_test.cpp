// The SQL functions that the reports' statements call, for every connection string a site may
// give: the dialect the string picks, and the functions of both ways of fetching the figures.
// The grouped statements call nothing that the per-cell statements do not, besides the trim
// of their join on the material name (the per-cell statements trim the name in the program),
// so that a site whose per-cell reports run also runs the grouped ones.
//
// SQL Server, Oracle and Access cannot run here: the statements written for each dialect are
// run on a real SQLite database through a connection that takes the dialect's date literals
// as SQLite's, and recorded as written.

#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Dialect.h"
#include "platform/sql/QtSqlBackend.h"
#include "sheet/ReportSheet.h"
#include "reports/ReportRun.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <ostream>

using namespace vrm;
using namespace vrm::test;

namespace {

// A real SQLite database behind a connection of another dialect: each statement is recorded as
// written, then run with its date literals (TO_DATE('…','…') or #…#) written as SQLite's.
class DialectOnSqlite : public ConnectionBackend {
public:
    DialectOnSqlite(const QString& sqliteConnectionString, QStringList& statements)
        : m_sqlite(makeQtSqlBackend(QStringLiteral("SQLite"), ConnectionString(sqliteConnectionString))),
          m_statements(statements) {
        m_sqlite->open(ConnectionString(sqliteConnectionString), ConnectionTimeouts{5, 0, 0});
    }
    void open(const ConnectionString&, const ConnectionTimeouts&) override {}
    RecordSet execute(const QString& sql) override {
        m_statements << sql;
        return m_sqlite->execute(asSqlite(sql));
    }
    RecordSet execute(const QString& sql, const QString& parameter) override {
        m_statements << sql;
        return m_sqlite->execute(asSqlite(sql), parameter);
    }

private:
    static QString asSqlite(QString sql) {
        static const QRegularExpression oracle(QStringLiteral("TO_DATE\\('([^']*)','[^']*'\\)"));
        static const QRegularExpression access(QStringLiteral("#([0-9/ :]+)#"));
        return sql.replace(oracle, QStringLiteral("'\\1'")).replace(access, QStringLiteral("'\\1'"));
    }
    std::unique_ptr<ConnectionBackend> m_sqlite;
    QStringList& m_statements;
};

// The functions a statement calls (lower case): names before "(" outside quotes, keywords aside.
QSet<QString> functionsOf(const QString& sql) {
    static const QRegularExpression literal(QStringLiteral("'[^']*'"));
    static const QRegularExpression call(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*\\("));
    static const QSet<QString> keywords{QStringLiteral("in"), QStringLiteral("join"), QStringLiteral("from"),
                                        QStringLiteral("values"), QStringLiteral("and"), QStringLiteral("or"),
                                        QStringLiteral("not"), QStringLiteral("on"), QStringLiteral("as"),
                                        QStringLiteral("where")};
    QSet<QString> names;
    const QString code = QString(sql).replace(literal, QStringLiteral("''"));
    for (const QRegularExpressionMatch& m : call.globalMatch(code)) {
        const QString name = m.captured(1).toLower();
        if (!keywords.contains(name)) names.insert(name);
    }
    return names;
}

QString sorted(const QSet<QString>& names) {
    QStringList list(names.begin(), names.end());
    list.sort();
    return list.join(u' ');
}

struct Site {
    const char* connectionString;
    const char* dialect;
    const char* perCell;  // the functions of each way, sorted
    const char* grouped;
    friend void PrintTo(const Site& site, std::ostream* os) { *os << site.connectionString; }
};

class EngineFunctions : public ::testing::TestWithParam<Site> {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    TestDatabase db{Engine::SQLite};
    DateFormat dates;

    void SetUp() override {
        dates = InitGlobal(install.prog(), install.programName()).dates;
        db.createSchema();
        db.exec({QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M01', '麵粉', 35, 'A')"),
                 QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M02', '紙杯', 2, 'B')"),
                 QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                "values ('VRM001', '2026/01/02 10:00:00', 'S01', '麵粉', 3, NULL, 35)"),
                 QStringLiteral("insert into matio (OpDate, StoreID, MatName, inQty) values ('2026/01/02', 'VRM', '麵粉', 8)"),
                 QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('VRM604_D_AddTax', 'Y')")});
    }
};

TEST_P(EngineFunctions, TheGroupedStatementsCallNothingThePerCellOnesDoNot) {
    const Site& site = GetParam();
    QStringList statements;
    AdoConnection connection;
    connection.connectionString = QString::fromUtf8(site.connectionString);
    connection.open(std::make_unique<DialectOnSqlite>(db.connectionString(), statements));
    const ReportContext context{connection, dialectFor(connection.provider(), connection.connectionString),
                                dates};
    EXPECT_EQ(dialectName(context.dialect.kind), QString::fromUtf8(site.dialect));

    ReportCriteria criteria;
    criteria.dateBText = QStringLiteral("2026/01/01");
    criteria.dateEText = QStringLiteral("2026/01/03");
    criteria.stores = {{QStringLiteral("S01"), StoreRowKind::Store, true}, {QStringLiteral("S02"), StoreRowKind::Store, true}};
    criteria.programName = QStringLiteral("VRM604");
    QSet<QString> perCell, grouped;
    for (const bool perCellWay : {true, false})
        for (const char* shift : {"N", "Y"})
            for (const char* type : {"", "A"})
                for (Report report : {Report::A, Report::B, Report::C, Report::D, Report::E}) {
                    criteria.perCellStatements = perCellWay;
                    criteria.shiftMatRpt = QString::fromUtf8(shift);
                    criteria.matType = QString::fromUtf8(type);
                    statements.clear();
                    ReportSheet sheet;
                    ASSERT_EQ(produceReport(report, criteria, context, sheet, ReportEvents()), ReportOutcome::Finished)
                        << reportLetter(report).toStdString();
                    ASSERT_FALSE(statements.isEmpty());
                    for (const QString& sql : statements) (perCellWay ? perCell : grouped).unite(functionsOf(sql));
                }

    EXPECT_EQ(sorted(perCell), QString::fromUtf8(site.perCell));
    EXPECT_EQ(sorted(grouped), QString::fromUtf8(site.grouped));
    const QSet<QString> joinTrim{QStringLiteral("ltrim"), QStringLiteral("rtrim")};
    EXPECT_EQ(sorted(grouped - perCell - joinTrim), QString()) << "functions only the grouped statements call";
}

// The providers of the README's table, the spellings of SQL Server's, an ODBC data source with
// and without a provider, and the dialects of Oracle and Access.
const Site kSites[] = {
    {"Provider=SQLite;Data Source=/srv/chain.db", "SQL_DB", "left sum", "left ltrim rtrim sum"},
    {"Provider=PostgreSQL;Server=db1;Port=5432;Database=chain;User ID=acct", "PG_SQL", "left sum upper",
     "left ltrim rtrim sum upper"},
    {"Provider=SQLOLEDB;Data Source=sql1;Initial Catalog=chain;User ID=acct", "MS_SQL", "left sum", "left ltrim rtrim sum"},
    {"Provider=SQLNCLI11;Data Source=sql1;Initial Catalog=chain;User ID=acct", "SQL_DB", "left sum", "left ltrim rtrim sum"},
    {"Provider=MSOLEDBSQL;Data Source=sql1;Initial Catalog=chain;User ID=acct", "SQL_DB", "left sum", "left ltrim rtrim sum"},
    {"Provider=MSDASQL;DSN=chain", "PG_SQL", "left sum upper", "left ltrim rtrim sum upper"},
    {"DSN=chain;UID=acct", "PG_SQL", "left sum upper", "left ltrim rtrim sum upper"},
    {"Provider=MSDAORA;Data Source=orcl;User ID=acct", "ORACLE", "left sum to_date", "left ltrim rtrim sum to_date"},
    {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\chain.mdb", "ACCESS", "left sum", "left ltrim rtrim sum"},
};

INSTANTIATE_TEST_SUITE_P(Sites, EngineFunctions, ::testing::ValuesIn(kSites),
                         [](const ::testing::TestParamInfo<Site>& info) {
                             const QString provider = QString::fromUtf8(info.param.connectionString).section(u';', 0, 0);
                             return QString(provider).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]"))).toStdString();
                         });

}  // namespace
