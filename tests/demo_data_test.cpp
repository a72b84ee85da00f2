// The table scripts and the demo database generator, checked on real SQLite files.

#include "DbTestSupport.h"

#include "db/Schema.h"
#include "core/Failure.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <ostream>
#include <tuple>

using namespace vrm;

namespace {

// An SQLite file opened on a connection of its own, closed and removed with the object.
class SqliteFile {
public:
    // Each object takes a connection name of its own from a process-wide atomic counter, because
    // Qt keeps connections by name and two files open at once, such as the menu and catalogue
    // files in one test, must not share one.
    explicit SqliteFile(const QString& path) {
        static QAtomicInt counter;
        m_name = QStringLiteral("demo-data-test-") + QString::number(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // A failure to open is kept rather than thrown, so a test checks isOpen() with an ASSERT.
        m_open = db.open();
    }
    // The inner scope lets the last QSqlDatabase handle go before removeDatabase, which Qt warns
    // about while a handle to the connection is still alive.
    ~SqliteFile() {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Copies are deleted because each would remove the same named connection in its destructor.
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool isOpen() const { return m_open; }
    // Passing false looks the connection up without opening it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // The first column of the first row as text; "<error: ...>" when the statement fails,
    // "<no row>" when it returns nothing.
    QString scalar(const QString& sql) const {
        QSqlQuery q(db());
        // Failures come back as text rather than an empty value, so an EXPECT_EQ on the result
        // prints the driver's message.
        if (!q.exec(sql)) return QStringLiteral("<error: ") + q.lastError().text() + u'>';
        if (!q.next()) return QStringLiteral("<no row>");
        return q.value(0).toString();
    }
    // Answers only whether the statement executes; used as a probe for columns that may be absent.
    bool runs(const QString& sql) const {
        QSqlQuery q(db());
        return q.exec(sql);
    }

private:
    QString m_name;
    bool m_open = false;
};

// Runs the generator; answers its exit code (-1 when it did not finish).
int generate(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(MAKE_DEMO_DB_EXE), args);
    // Waits at most 120000 ms, two minutes; a timeout or a crash gives -1, kept apart from the
    // generator's own exit codes.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return -1;
    return p.exitCode();
}

// One small chain, made once for all the content checks: two whole months from 2024/01/01.
class DemoData : public ::testing::Test {
protected:
    // The generator runs once for the suite with the fixed seed 7; its exit code is kept rather
    // than asserted here, and each test asserts it first, so a failed run fails every test with
    // the code shown.
    static void SetUpTestSuite() {
        // Held by pointer so the directory and all generated files are deleted at a known point,
        // in TearDownTestSuite.
        s_dir = new QTemporaryDir;
        s_code = generate({QStringLiteral("--out"), chainPath(), QStringLiteral("--menu"), menuPath(),
                           QStringLiteral("--catalogue"), s_dir->filePath(QStringLiteral("ZKMSG.MDB")),
                           QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--from"),
                           QStringLiteral("2024/01/01")});
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // These paths are valid only between SetUpTestSuite and TearDownTestSuite, while s_dir is not
    // null.
    static QString chainPath() { return s_dir->filePath(QStringLiteral("chain.db")); }
    static QString menuPath() { return s_dir->filePath(QStringLiteral("menu.db")); }

    static QTemporaryDir* s_dir;
    static int s_code;
};
QTemporaryDir* DemoData::s_dir = nullptr;
// -1 until the generator has run, the same value generate() gives for a run that did not finish.
int DemoData::s_code = -1;

struct ContentCase {
    const char* what;
    const char* sql;
    const char* expected;
};

TEST_F(DemoData, HoldsTheCasesTheReportsMustHandle) {
    ASSERT_EQ(s_code, 0);
    SqliteFile chain(chainPath());
    ASSERT_TRUE(chain.isOpen());
    // Each statement yields one value compared as text; SQLite gives each comparison with > 0 as 1
    // or 0. From 2024/01/01 to 2024/02/29 there are 31 + 29 = 60 days, 2024 being a leap year, so
    // 60 distinct order dates means orders on every day. The doubled apostrophe in 'Baker''s' is
    // SQL's escape for one.
    const ContentCase cases[] = {
        {"an order numbered just VRM", "select count(*) > 0 from matorder where OrderNo = 'VRM'", "1"},
        {"head-office returns", "select count(*) > 0 from matorder where Qty < 0 and OrderNo like 'VRM%'", "1"},
        {"orders of other kinds", "select count(*) > 0 from matorder where OrderNo not like 'VRM%'", "1"},
        {"head-office lines carry number and price",
         "select count(*) from matorder where OrderNo like 'VRM%' and (MatNo is null or MatPrice is null)", "0"},
        {"other lines carry neither",
         "select count(*) from matorder where OrderNo not like 'VRM%' and (MatNo is not null or MatPrice is not null)",
         "0"},
        {"quantities with decimals", "select count(*) > 0 from matorder where Qty <> cast(Qty as integer)", "1"},
        {"quantities are numbers", "select count(*) from matorder where typeof(Qty) not in ('integer', 'real')", "0"},
        {"a material name with an apostrophe", "select count(*) from matlist where MatName = 'Baker''s 酵母'", "1"},
        {"materials without a price", "select count(*) > 0 from matlist where MatPrice is null", "1"},
        {"a price of 12.5", "select count(*) > 0 from matlist where MatPrice = 12.5", "1"},
        {"several material types", "select count(distinct MatType) >= 5 from matlist", "1"},
        {"twenty materials", "select count(*) from matlist", "20"},
        {"two zones", "select count(distinct ZoneNo) from store where ZoneNo <> 'XXX'", "2"},
        {"four stores in each zone",
         "select min(n) from (select count(*) as n from store where ZoneNo <> 'XXX' group by ZoneNo)", "4"},
        {"stores of zone XXX", "select count(*) > 0 from store where ZoneNo = 'XXX'", "1"},
        {"a store without a zone", "select count(*) from store where ZoneNo is null", "1"},
        {"the central warehouse's receipts", "select count(*) > 0 from matio where StoreID = 'VRM'", "1"},
        {"stores' receipts", "select count(*) > 0 from matio where StoreID <> 'VRM'", "1"},
        {"order dates as text YYYY/MM/DD HH:MM:SS",
         "select count(*) from matorder where typeof(OrderDate) <> 'text' or OrderDate not glob "
         "'[0-9][0-9][0-9][0-9]/[0-1][0-9]/[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'",
         "0"},
        {"receipt dates as text YYYY/MM/DD HH:MM:SS",
         "select count(*) from matio where typeof(OpDate) <> 'text' or OpDate not glob "
         "'[0-9][0-9][0-9][0-9]/[0-1][0-9]/[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'",
         "0"},
        {"the first order day", "select min(OrderDate) from matorder", "2024/01/01 00:00:00"},
        {"the last order day", "select max(OrderDate) from matorder", "2024/02/29 00:00:00"},
        {"orders on most days", "select count(distinct OrderDate) from matorder", "60"},
        {"the last receipt day", "select max(OpDate) from matio", "2024/02/29 00:00:00"},
        {"ShiftMatRpt", "select ParamValue from xxPARAM where ParamID = 'ShiftMatRpt'", "N"},
        {"VRM604_D_AddTax", "select ParamValue from xxPARAM where ParamID = 'VRM604_D_AddTax'", "Y"},
        {"stores withheld from G01", "select count(*) > 0 from StoreRight where APID = 'QX' and GrpID = 'G01' and CFlag = 'Y'",
         "1"},
        {"an empty activity log", "select count(*) from xxAPLOG", "0"},
    };
    // EXPECT rather than ASSERT lets every case run, and the stream names a failing one by its
    // description.
    for (const ContentCase& c : cases)
        EXPECT_EQ(chain.scalar(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.what;
}

TEST_F(DemoData, MenuDatabaseLetsTheDemoUserRunTheProgram) {
    ASSERT_EQ(s_code, 0);
    SqliteFile menu(menuPath());
    ASSERT_TRUE(menu.isOpen());
    // The DEMO user must belong to G01, the group whose rights are checked next.
    EXPECT_EQ(menu.scalar(QStringLiteral("Select GrpID from ZK_User  Where UserID = 'DEMO'")), QStringLiteral("G01"));
    // The six flags are joined into one text, so YYYYYY means every flag is Y for VRM604.
    EXPECT_EQ(menu.scalar(QStringLiteral("Select RFlag || AFlag || QFlag || UFlag || DFlag || PFlag from ZK_Right "
                                         " Where GrpID = 'G01' And APID = 'QX' And ProgID = 'VRM604'")),
              QStringLiteral("YYYYYY"));

    // The catalogue is the file passed as --catalogue in SetUpTestSuite, and all five message IDs
    // must be present.
    SqliteFile catalogue(s_dir->filePath(QStringLiteral("ZKMSG.MDB")));
    EXPECT_EQ(catalogue.scalar(QStringLiteral("select count(*) from Msg where MsgID in "
                                              "('ProgStopRun', 'Connect_ZKMENU_Fail', 'ErrorNoUserRec', "
                                              "'ErrorNoRightRec', 'ErrorNoRunRight')")),
              QStringLiteral("5"));
}

// Counts and quantity total of a generated database, as one text to compare.
QString fingerprint(const QString& path) {
    // Everything goes into one row: counts, quantity sums, every price and an order number from
    // the second day. In SQLite, || with a NULL operand gives NULL, so a missing piece empties the
    // whole text instead of shifting it.
    SqliteFile f(path);
    return f.scalar(QStringLiteral(
        "select (select count(*) from store) || ' ' || (select count(*) from matlist) || ' ' || "
        "(select count(*) from matorder) || ' ' || (select count(*) from matio) || ' ' || "
        "(select sum(Qty) from matorder) || ' ' || (select sum(inQty) from matio) || ' ' || "
        "(select group_concat(MatPrice, ',') from matlist) || ' ' || "
        "(select max(OrderNo) from matorder where OrderDate = '2024/01/02 00:00:00')"));
}

// Three runs over 10 days with seeds 42, 42 and 43; equal seeds must give equal fingerprints and
// different seeds different ones.
TEST(DemoDataGenerator, TheSameSeedGivesTheSameDatabase) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.db")), b = dir.filePath(QStringLiteral("b.db")),
                  c = dir.filePath(QStringLiteral("c.db"));
    const QStringList common = {QStringLiteral("--from"), QStringLiteral("2024/01/01"), QStringLiteral("--days"),
                                QStringLiteral("10")};
    ASSERT_EQ(generate(QStringList{QStringLiteral("--out"), a, QStringLiteral("--seed"), QStringLiteral("42")} + common), 0);
    ASSERT_EQ(generate(QStringList{QStringLiteral("--out"), b, QStringLiteral("--seed"), QStringLiteral("42")} + common), 0);
    ASSERT_EQ(generate(QStringList{QStringLiteral("--out"), c, QStringLiteral("--seed"), QStringLiteral("43")} + common), 0);

    const QString first = fingerprint(a);
    // An error or an empty result starts with '<', so this rules out two failing reads comparing
    // equal below.
    EXPECT_FALSE(first.startsWith(u'<')) << first.toStdString();
    EXPECT_EQ(fingerprint(b), first);
    EXPECT_NE(fingerprint(c), first);

    // A second run over an existing file replaces it.
    ASSERT_EQ(generate(QStringList{QStringLiteral("--out"), a, QStringLiteral("--seed"), QStringLiteral("43")} + common), 0);
    // a, regenerated with seed 43, now matches c and keeps nothing of its seed-42 content.
    EXPECT_EQ(fingerprint(a), fingerprint(c));
}

TEST(DemoDataGenerator, SizeAndCountsFollowTheOptions) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sized.db"));
    // Three days from 2024/12/30 cross the year: 12/30, 12/31 and 2025/01/01, the bounds checked
    // at the end.
    ASSERT_EQ(generate({QStringLiteral("--out"), path, QStringLiteral("--stores"), QStringLiteral("30"),
                        QStringLiteral("--materials"), QStringLiteral("75"), QStringLiteral("--days"), QStringLiteral("3"),
                        QStringLiteral("--from"), QStringLiteral("2024/12/30")}),
              0);
    SqliteFile f(path);
    // The 30 stores outside zone XXX still fall into exactly 2 zones.
    EXPECT_EQ(f.scalar(QStringLiteral("select count(*) from store where ZoneNo <> 'XXX'")), QStringLiteral("30"));
    EXPECT_EQ(f.scalar(QStringLiteral("select count(distinct ZoneNo) from store where ZoneNo <> 'XXX'")),
              QStringLiteral("2"));
    EXPECT_EQ(f.scalar(QStringLiteral("select count(*) from matlist")), QStringLiteral("75"));
    // Distinct names must keep pace with the counts, so no material or store name repeats as the
    // sizes grow.
    EXPECT_EQ(f.scalar(QStringLiteral("select count(distinct MatName) from matlist")), QStringLiteral("75"));
    EXPECT_EQ(f.scalar(QStringLiteral("select count(distinct StoreName) from store")),
              f.scalar(QStringLiteral("select count(*) from store")));
    EXPECT_EQ(f.scalar(QStringLiteral("select min(OrderDate) || '-' || max(OrderDate) from matorder")),
              QStringLiteral("2024/12/30 00:00:00-2025/01/01 00:00:00"));
}

TEST(DemoDataGenerator, AWrongCommandLineIsRefused) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.db"));
    // No arguments, --out without its value, an unknown --size value, a day that does not exist,
    // zero stores and an unknown option.
    const QStringList wrong[] = {
        {},
        {QStringLiteral("--out")},
        {QStringLiteral("--out"), out, QStringLiteral("--size"), QStringLiteral("medium")},
        {QStringLiteral("--out"), out, QStringLiteral("--from"), QStringLiteral("2024/02/30")},
        {QStringLiteral("--out"), out, QStringLiteral("--stores"), QStringLiteral("0")},
        {QStringLiteral("--out"), out, QStringLiteral("--bogus"), QStringLiteral("1")},
    };
    // Exit code 2 marks a refused command line, distinct from 0 for success and -1 for a run that
    // did not finish.
    for (const QStringList& args : wrong) EXPECT_EQ(generate(args), 2) << args.join(u' ').toStdString();
}

// ---------------------------------------------------------------------------------------
// The scripts

TEST(Schema, SplitsStatementsAtSemicolonsThatEndALine) {
    // The comment line is dropped; the semicolon inside 'p;q' does not end a line, so it does not
    // split; spaces after ); still end the statement; indentation is stripped; and the last
    // statement needs no semicolon.
    const QString script = QStringLiteral(
        "-- a comment; not a statement;\n"
        "CREATE TABLE a (x varchar(10) DEFAULT 'p;q');\n"
        "\n"
        "CREATE TABLE b (\n"
        "  y integer\n"
        ");   \n"
        "INSERT INTO b VALUES (1)");
    EXPECT_EQ(splitStatements(script),
              (QStringList{QStringLiteral("CREATE TABLE a (x varchar(10) DEFAULT 'p;q')"),
                           QStringLiteral("CREATE TABLE b (\ny integer\n)"), QStringLiteral("INSERT INTO b VALUES (1)")}));
}

// Statements of the program's kind that every script must serve.
const char* const kProgramStatements[] = {
    "Select orderdate  , sum(Qty) as TQty  , sum(Qty * matprice) as TAmt from MatOrder  Where OrderDate >= "
    "'2024/01/01 00:00:00'   And OrderDate <= '2024/01/31 00:00:00'   And StoreID = 'S001'   And MatName = 'x'"
    "   And OrderNo Like 'VRM%' Group by orderdate ",
    "select matname ,MatPrice, MatNo, MatType from matlist  Order by MatType, MatNo ",
    "Select opdate  , sum(inQty) as TQty from matio  Where OpDate >= '2024/01/01 00:00:00'   And StoreID = 'VRM'  "
    "Group by opdate ",
    "Select StoreID , CompNo, StoreName, ZoneNo, ListNo from Store  where zoneno <> 'XXX'  Order by zoneno , ListNo , storeid",
    "Select count(*) from StoreRight  Where 1 <> 1 ",
    "Select StoreID, APID, GrpID, CFlag from StoreRight",
    "Select *  from xxPARAM WHERE ParamID = 'ShiftMatRpt'",
    "INSERT INTO xxAPLOG (  UserID,  LoginWS,  ProgID,  ActionID,  LogMsg,  FileDate  ) VALUES ( "
    "'U', 'WS', 'VRM604', '更新MatOrder', '新增欄位:(MatNo)', '2024/01/31 13:05:09') ",
    "Select * from ZK_User  Where UserID = 'DEMO'",
    "Select * from ZK_Right  Where GrpID = 'G01' And APID = 'QX' And ProgID = 'VRM604'",
    "Select * From Msg Where MsgID = 'ProgStopRun'",
};

// Whether the Main script includes the order-table upgrade columns, with the name used in test
// names.
struct SchemaCase {
    const char* name;
    bool withUpgradeColumns;
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SchemaCase& c, std::ostream* os) { *os << c.name; }
const SchemaCase kSchemaCases[] = {{"WithUpgradeColumns", true}, {"WithoutUpgradeColumns", false}};

class SchemaOnSqlite : public ::testing::TestWithParam<SchemaCase> {};

TEST_P(SchemaOnSqlite, ApplySchemaCreatesTheTablesTheProgramReads) {
    QTemporaryDir dir;
    SqliteFile f(dir.filePath(QStringLiteral("empty.db")));
    ASSERT_TRUE(f.isOpen());
    QSqlDatabase db = f.db();
    const bool upgraded = GetParam().withUpgradeColumns;
    ASSERT_TRUE(db.transaction());  // one sync of the file instead of one per statement
    // All three parts go into the same file, so the program's statements against order, menu and
    // message tables run on one connection.
    ASSERT_NO_THROW(applySchema(db, Engine::SQLite, SchemaPart::Main, upgraded));
    ASSERT_NO_THROW(applySchema(db, Engine::SQLite, SchemaPart::Menu));
    ASSERT_NO_THROW(applySchema(db, Engine::SQLite, SchemaPart::Catalogue));
    ASSERT_TRUE(db.commit());

    // The probes of the order-table upgrade.
    EXPECT_EQ(f.runs(QStringLiteral("Select matno from matorder  Where 1 <> 1 ")), upgraded);
    EXPECT_EQ(f.runs(QStringLiteral("Select MatPrice from matorder  Where 1 <> 1 ")), upgraded);
    // The upgrade adds MatNo and MatPrice, taking matorder from 5 columns to 7.
    EXPECT_EQ(f.db().record(QStringLiteral("matorder")).count(), upgraded ? 7 : 5);
    if (!upgraded) return;  // the reports need the upgrade's columns
    // Every statement the program sends must run against the new file, the reads and the log
    // insert alike.
    for (const char* sql : kProgramStatements) EXPECT_TRUE(f.runs(QString::fromUtf8(sql))) << sql;
}

// Names the instances after the case, such as WithUpgradeColumns.
INSTANTIATE_TEST_SUITE_P(Schema, SchemaOnSqlite, ::testing::ValuesIn(kSchemaCases),
                         [](const ::testing::TestParamInfo<SchemaCase>& info) { return std::string(info.param.name); });

// The scripts of both engines, through the program's own connections.
class SchemaScripts : public ::testing::TestWithParam<std::tuple<Engine, SchemaCase>> {};

TEST_P(SchemaScripts, ServeTheProgramsStatementsAndTheOrderTableUpgrade) {
    const auto [engine, schemaCase] = GetParam();
    VRM_REQUIRE_ENGINE(engine);
    test::TestDatabase db(engine);
    db.createSchema(SchemaPart::Main, schemaCase.withUpgradeColumns);
    db.createSchema(SchemaPart::Menu);
    db.createSchema(SchemaPart::Catalogue);

    // Where 1 <> 1 returns no rows, yet the statement still fails when either upgrade column is
    // missing, which the branch without the upgrade expects as a Failure.
    const QString probe = QStringLiteral("Select matno , MatPrice from matorder  Where 1 <> 1 ");
    if (schemaCase.withUpgradeColumns) {
        EXPECT_NO_THROW(db.exec(probe));
    } else {
        EXPECT_THROW(db.exec(probe), Failure);
        // An older database takes the upgrade's own statements.
        if (engine == Engine::PostgreSQL) {
            EXPECT_NO_THROW(db.exec(QStringLiteral("ALTER TABLE matorder ADD COLUMN MatNo varchar(10) NULL")));
            EXPECT_NO_THROW(db.exec(QStringLiteral("ALTER TABLE matorder ADD COLUMN MatPrice numeric(15,4) NULL")));
        } else {
            EXPECT_NO_THROW(db.exec(QStringLiteral("ALTER TABLE matorder ADD MatNo nvarChar(10) NULL ")));
            EXPECT_NO_THROW(db.exec(QStringLiteral("ALTER TABLE matorder ADD MatPrice numeric(15,4) NULL ")));
        }
        EXPECT_NO_THROW(db.exec(probe));
    }
    // After either path every engine must run all of the program's statements.
    for (const char* sql : kProgramStatements) EXPECT_NO_THROW(db.exec(QString::fromUtf8(sql))) << sql;
}

// Every engine crossed with both schema cases; each name joins the engine's name and the case's.
INSTANTIATE_TEST_SUITE_P(Engines, SchemaScripts,
                         ::testing::Combine(::testing::ValuesIn(test::kEngines), ::testing::ValuesIn(kSchemaCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, SchemaCase>>& info) {
                             return test::engineName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

// Applying the catalogue twice makes the second CREATE TABLE Msg fail on an existing table.
TEST(Schema, AFailingStatementCarriesTheDriversCodeAndText) {
    QTemporaryDir dir;
    SqliteFile f(dir.filePath(QStringLiteral("twice.db")));
    QSqlDatabase db = f.db();
    applySchema(db, Engine::SQLite, SchemaPart::Catalogue);
    try {
        applySchema(db, Engine::SQLite, SchemaPart::Catalogue);
        FAIL() << "a second CREATE TABLE Msg went through";
    } catch (const Failure& failure) {
        // The Failure keeps the driver's native code as text and as a number, and the driver's
        // message in its description.
        EXPECT_EQ(failure.nativeCode(), QStringLiteral("1"));  // SQLITE_ERROR
        EXPECT_EQ(failure.code(), 1);
        EXPECT_TRUE(failure.description().contains(QStringLiteral("already exists"))) << failure.what();
    }
}

// PostgreSQL folds unquoted names to lower case, so the program's mixed-case names such as
// MatOrder only find tables created without quotes.
TEST(Schema, ThePostgreSqlScriptUsesUnquotedNamesAndTimestamps) {
    const QString script = schemaScript(Engine::PostgreSQL);
    EXPECT_FALSE(script.contains(u'"' + QStringLiteral("matorder")));
    for (const QString& statement : splitStatements(script)) EXPECT_FALSE(statement.contains(u'"')) << statement.toStdString();
    const QString main = schemaScript(Engine::PostgreSQL, SchemaPart::Main);
    // Order and receipt dates are real timestamps in the PostgreSQL script, and prices keep 4
    // decimals.
    EXPECT_TRUE(main.contains(QStringLiteral("OrderDate timestamp")));
    EXPECT_TRUE(main.contains(QStringLiteral("OpDate  timestamp")));
    EXPECT_TRUE(main.contains(QStringLiteral("MatPrice numeric(15,4)")));
    // Without the upgrade, the main script holds no ADD COLUMN statement.
    EXPECT_FALSE(schemaScript(Engine::PostgreSQL, SchemaPart::Main, false).contains(QStringLiteral("ADD COLUMN")));
    // The same tables in both scripts.
    EXPECT_EQ(splitStatements(script).size(), splitStatements(schemaScript(Engine::SQLite)).size());
}

}  // namespace
