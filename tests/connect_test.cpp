/*
 * Exercises the program's database connection layer against real engines: ConnectADO's
 * retry-and-log loop, AdoConnection opening by provider, record sets read by field name, exact
 * decimal sums, statements run while a result is open, the ODBC routes to PostgreSQL and the watch
 * on a server that goes silent. Most tests build a connection string and set AdoConnection's
 * public fields (connectionString and the time-out bounds) before calling open(). They then check
 * thrown Failure objects, the log and error files written under a TempInstall, or state the kernel
 * exposes under /proc. The PostgreSQL tests take their server from the VRM_TEST_PG environment
 * variable, some reaching it through a StallingRelay.
 */
#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/text/LegacyText.h"
#include "platform/engine/ConnectionString.h"
#include "platform/base/Decimal.h"
#include "platform/engine/RecordSet.h"
#include "core/Failure.h"
#include "core/InitGlobal.h"
#include "PgPasswordCatcher.h"
#include "StallingRelay.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QTcpServer>

#include <chrono>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <tuple>

using namespace vrm;
using namespace vrm::test;

namespace {

// Returns a loopback port with nothing listening on it: port 0 lets the system pick a free port,
// which is read back and then released by closing the probe, so a connection to it is refused.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Four attempts mean three retries: the log gets one line per retry, numbered 1 to 3 and ending in
// CRLF, while the error file gets a single record whose connection string has the password
// replaced.
TEST(ConnectADO, AServerThatRefusesIsTriedFourTimesAndLoggedOnceWithThePasswordMasked) {
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    const QString cs = QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=%1;Database=chain;User ID=acct;Password=Top$ecret;")
                           .arg(closedPort());
    std::unique_ptr<AdoConnection> connection;

    EXPECT_FALSE(ConnectADO(cs, connection));

    // A newline count of 3 leaves room for nothing in the log but the three retry lines checked
    // next.
    EXPECT_EQ(fromCp950(readAll(install.logFile())).count(u'\n'), 3);
    const QString log = fromCp950(readAll(install.logFile()));
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(log.contains(QStringLiteral("=> Retry count = %1\r\n").arg(n))) << n;
    const QString err = fromCp950(readAll(install.errFile()));
    // The record heading appears once, so the four failed attempts produce one error record, not
    // four.
    EXPECT_EQ(err.count(QStringLiteral("**記錄時間")), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("處理程序: (ConnectADO:Provider=PostgreSQL;Server=127.0.0.1;")));
    // The masked form is present, and the next checks show the driver's reason is kept while the
    // real password appears nowhere in the error file.
    EXPECT_TRUE(err.contains(QStringLiteral("Password=******;)")));
    EXPECT_TRUE(err.contains(QStringLiteral("Connection refused"))) << err.toStdString();  // the driver's reason
    EXPECT_FALSE(err.contains(QStringLiteral("Top$ecret")));
    // The failure goes to the files only; no message box is raised.
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST(ConnectADO, ADatabaseThatAnswersOnTheThirdAttemptLeavesTwoRetryLinesAndNoError) {
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    const QString path = install.root() + QStringLiteral("/late.db");
    // The database appears once the second retry has been logged, before the third attempt.
    std::atomic<bool> stop = false;
    // Polls the log every 10 ms for the second retry line, then creates an empty file at the path;
    // the stop flag ends the polling if ConnectADO returns first, so join() does not wait on a
    // line that will not come.
    std::thread appear([&] {
        while (!stop && !fromCp950(readAll(install.logFile())).contains(QStringLiteral("Retry count = 2")))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        writeFile(path, QByteArray());
    });
    std::unique_ptr<AdoConnection> connection;
    // Attempts one and two find no file and each log a retry; the third finds the empty file,
    // which SQLite opens as a database, so exactly two retry lines remain.
    const bool opened = ConnectADO(QStringLiteral("Provider=SQLite;Data Source=") + path, connection);
    stop = true;
    appear.join();

    EXPECT_TRUE(opened);
    EXPECT_TRUE(connection->isOpen());
    EXPECT_EQ(fromCp950(readAll(install.logFile())).count(QStringLiteral("Retry count")), 2);
    // Success on a retry writes no error file at all.
    EXPECT_FALSE(QFile::exists(install.errFile()));
}

TEST(ConnectADO, AMissingSqliteFileIsAFailureNotANewDatabase) {
    AdoConnection c;
    c.connectionString = QStringLiteral("Provider=SQLite;Data Source=/nonexistent/chain.db");
    // Opening must fail rather than create the missing file, and the path must still not exist
    // afterwards.
    EXPECT_THROW(c.open(), Failure);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent/chain.db")));
}

TEST(ConnectADO, AnUnknownProviderIsAClearFailure) {
    AdoConnection c;
    c.connectionString = QStringLiteral("Provider=Foo.Bar;Data Source=x");
    try {
        c.open();
        FAIL() << "opened";
    } catch (const Failure& f) {
        // The failure's description names the provider it could not handle.
        EXPECT_TRUE(f.description().contains(QStringLiteral("Foo.Bar")));
    }
}

class Connections : public ::testing::TestWithParam<Engine> {};

TEST_P(Connections, RunSqlTextAndReadFieldsByNameWithoutRegardToCase) {
    VRM_REQUIRE_ENGINE(GetParam());
    TestDatabase db(GetParam());
    db.createSchema();
    db.exec(QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('A', NULL)"));
    db.exec(QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('B', '二')"));
    auto c = db.connect();

    // Column names are matched without regard to case; a NULL field reads as a null value through
    // value() but as an empty string through text(), and an unknown field name throws Failure
    // rather than returning empty.
    RecordSet rs = c->execute(QStringLiteral("select ParamID, ParamValue from xxPARAM order by ParamID"));
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.text(QStringLiteral("PARAMID")), QStringLiteral("A"));
    EXPECT_TRUE(rs.value(QStringLiteral("paramvalue")).isNull());
    EXPECT_EQ(rs.text(QStringLiteral("ParamValue")), QString());
    rs.MoveNext();
    EXPECT_EQ(rs.text(QStringLiteral("paramValue")), QStringLiteral("二"));
    EXPECT_THROW(rs.value(QStringLiteral("nope")), Failure);
    rs.MoveNext();
    EXPECT_TRUE(rs.isEOF());

    // An update whose condition 1 <> 1 matches no row still returns a record set, one that is at
    // EOF from the start.
    EXPECT_TRUE(c->execute(QStringLiteral("update xxPARAM set ParamValue = 'x' where 1 <> 1")).isEOF());
}

TEST_P(Connections, FailuresCarryTheDriversNativeCodeAndText) {
    VRM_REQUIRE_ENGINE(GetParam());
    TestDatabase db(GetParam());
    auto c = db.connect();
    try {
        c->execute(QStringLiteral("select * from no_such_table"));
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().contains(QStringLiteral("no_such_table"))) << f.description().toStdString();
        // SQLite's failure code is its own result code, while PostgreSQL's five-character SQLSTATE
        // is kept as text in nativeCode and code() carries the program's CommandFailed.
        if (GetParam() == Engine::SQLite) {
            EXPECT_EQ(f.code(), 1);  // SQLITE_ERROR
        } else {
            EXPECT_EQ(f.nativeCode(), QStringLiteral("42P01"));
            EXPECT_EQ(f.code(), ErrCode::CommandFailed);
        }
    }
}

TEST_P(Connections, SpeakTheFunctionsTheProgramsStatementsUse) {
    VRM_REQUIRE_ENGINE(GetParam());
    TestDatabase db(GetParam());
    db.createSchema();
    const QString insert = QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty) values (");
    for (const char* orderNo : {"VRM0001", "AB0001", "VRM"})
        db.exec(insert + QuotStr(QString::fromLatin1(orderNo)) + QStringLiteral(", '2024/01/05 00:00:00', 'S1', '麵粉', 1)"));
    auto c = db.connect();
    // SQLite has no built-in left() or getDate(), so these queries passing on SQLite mean the
    // connection supplies them. Of 'VRM0001', 'AB0001' and 'VRM', the first three characters equal
    // 'VRM' for the first and last, giving a count of 2.
    RecordSet rs = c->execute(QStringLiteral("select count(*) as n from matorder where left(orderno,3) = 'VRM'"));
    EXPECT_EQ(rs.text(QStringLiteral("n")), QStringLiteral("2"));
    // left counts characters, not bytes: the first character of the two-character material name
    // comes back whole, though it takes several bytes in UTF-8.
    RecordSet chinese = c->execute(QStringLiteral("select left(MatName,1) as m from matorder where OrderNo = 'VRM'"));
    EXPECT_EQ(chinese.text(QStringLiteral("m")), QStringLiteral("麵"));
    if (GetParam() == Engine::SQLite) {
        // getDate comes back as text in the program's yyyy/MM/dd form, so its start matches
        // today's date.
        RecordSet now = c->execute(QStringLiteral("select getDate() as t"));
        EXPECT_TRUE(now.text(QStringLiteral("t")).startsWith(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))));
    }
}

TEST_P(Connections, SumDecimalsExactly) {
    VRM_REQUIRE_ENGINE(GetParam());
    TestDatabase db(GetParam());
    db.createSchema();
    // Inserts one order row for a store; quantity and price are pasted into the SQL unquoted, so
    // the text NULL arrives as a real null.
    const auto add = [&](const char* store, const char* qty, const char* price) {
        db.exec(QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatPrice) "
                               "values ('VRM1', '2026/01/05 00:00:00', '%1', 'M', %2, %3)")
                    .arg(QString::fromUtf8(store), QString::fromUtf8(qty), QString::fromUtf8(price)));
    };
    // Binary noise: 0.3 + 0.6 - 0.9; more digits than a double holds: 2 × 99,999,999,999.1234;
    // whole numbers and a null.
    add("A", "0.3", "35");
    add("A", "0.6", "35");
    add("A", "-0.9", "35");
    add("B", "99999999999.1234", "1");
    add("B", "99999999999.1234", "1");
    add("C", "5", "2");
    add("C", "7", "NULL");
    add("D", "NULL", "1");
    auto c = db.connect();
    // Compares the sums as decimals parsed from the text the database returns rather than as
    // doubles; the pair holds the sum of Qty and the sum of Qty × MatPrice for one store.
    const auto sums = [&](const char* store) {
        RecordSet rs = c->execute(QStringLiteral("select sum(Qty) as q, Sum(Qty * MatPrice) as a from matorder where StoreID = '%1'")
                                      .arg(QString::fromUtf8(store)));
        return std::pair{Decimal::parse(rs.text(QStringLiteral("q"))), Decimal::parse(rs.text(QStringLiteral("a")))};
    };
    // Store A: 0.3 + 0.6 − 0.9 is exactly zero in decimal, where doubles leave about −1.1e−16; its
    // amount, 35 times that, is zero too.
    EXPECT_EQ(sums("A").first, Decimal());
    EXPECT_EQ(sums("A").second, Decimal());
    // Store B: 2 × 99999999999.1234 = 199999999998.2468, sixteen significant digits, compared as
    // text so no rounding can hide a lost digit.
    EXPECT_EQ(sums("B").first->toString(), QStringLiteral("199999999998.2468"));
    EXPECT_EQ(sums("C").first, Decimal::whole(12));
    // Store C: quantities 5 + 7 = 12; amounts 5 × 2 = 10 and 7 × NULL = NULL, which sum skips,
    // leaving 10.
    EXPECT_EQ(sums("C").second, Decimal::whole(10));
    EXPECT_FALSE(sums("D").first);  // only nulls: null
    EXPECT_FALSE(sums("Z").first);  // no rows: null
    if (GetParam() == Engine::SQLite) {
        // Whole values keep their integer type, as SQLite's own sum gives them.
        RecordSet rs = c->execute(QStringLiteral("select typeof(sum(Qty)) as t from matorder where StoreID = 'C'"));
        EXPECT_EQ(rs.text(QStringLiteral("t")), QStringLiteral("integer"));
    }
}

TEST_P(Connections, RunStatementsWhileAResultIsBeingWalked) {
    VRM_REQUIRE_ENGINE(GetParam());
    TestDatabase db(GetParam());
    db.createSchema();
    for (int i = 1; i <= 3; ++i)
        db.exec(QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('P%1', '%1')").arg(i));
    auto c = db.connect();
    QStringList seen;
    for (RecordSet rs = c->execute(QStringLiteral("select ParamID from xxPARAM order by ParamID")); !rs.isEOF();
         rs.MoveNext()) {
        const QString id = rs.text(QStringLiteral("ParamID"));
        // The outer record set stays open while an update and a second select run on the same
        // connection; walking on after them must still reach P2 and P3, and each inner read sees
        // the update just made.
        c->execute(QStringLiteral("update xxPARAM set ParamValue = 'x' where ParamID = ") + QuotStr(id));
        RecordSet inner = c->execute(QStringLiteral("select ParamValue from xxPARAM where ParamID = ") + QuotStr(id));
        seen << id + u'=' + inner.text(QStringLiteral("ParamValue"));
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("P1=x"), QStringLiteral("P2=x"), QStringLiteral("P3=x")}));
}

// Creates one instance per engine in kEngines, each named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, Connections, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return engineName(info.param); });

TEST(OdbcConnection, ReachesADataSourceNameThroughTheOdbcBridge) {
    VRM_REQUIRE_ENGINE(Engine::PostgreSQL);
    TestDatabase db(Engine::PostgreSQL);
    db.createSchema();
    db.exec(QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('ShiftMatRpt', 'Y')"));
    const ConnectionString pg(db.connectionString());
    // The data source holds server, port, database and user taken from the test server's string,
    // but no password.
    const QString dsn = addOdbcDataSource(QStringLiteral("Driver=PostgreSQL Unicode\nServername=%1\nPort=%2\nDatabase=%3\nUsername=%4\n")
                                              .arg(pg.value({u"Server"}), pg.value({u"Port"}), pg.value({u"Database"}),
                                                   pg.value({u"User ID"})));

    AdoConnection c;
    c.connectionString = QStringLiteral("Provider=MSDASQL.1;DSN=%1;Persist Security Info=False").arg(dsn);
    c.open();
    RecordSet rs = c.execute(QStringLiteral("Select * from xxPARAM where ParamID = 'ShiftMatRpt'"));
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.text(QStringLiteral("PARAMVALUE")), QStringLiteral("Y"));
    // dataSource() reports the DSN name that the connection string gave.
    EXPECT_EQ(c.dataSource(), dsn);
}

// The stored password reaches the server whole, whatever it holds, on each way the program
// reaches PostgreSQL: its own provider, the ODBC bridge naming the driver, a data source name.
enum class PgWay { Provider, OdbcDriver, OdbcDsn };

// Turns a way into the text used in instance names; the final return covers a value outside the
// three enumerators.
std::string wayName(PgWay way) {
    switch (way) {
    case PgWay::Provider: return "Provider";
    case PgWay::OdbcDriver: return "OdbcDriver";
    case PgWay::OdbcDsn: return "OdbcDsn";
    }
    return {};
}

class PasswordsReachTheServer : public ::testing::TestWithParam<std::tuple<PgWay, const char*>> {};

TEST_P(PasswordsReachTheServer, Whole) {
    // text is one of the passwords listed in the instantiation below; the same password is tried
    // on each of the three ways.
    const auto [way, text] = GetParam();
    const QString password = QString::fromUtf8(text);
    PgPasswordCatcher server;
    QString stored;
    switch (way) {
    case PgWay::Provider:
        // None of the stored strings holds a password; completeConnectionString adds it below.
        stored = QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=%1;Database=chain;User ID=acct").arg(server.port());
        break;
    case PgWay::OdbcDriver:
        stored = QStringLiteral("Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=chain;"
                                "User ID=acct").arg(server.port());
        break;
    case PgWay::OdbcDsn:
        stored = QStringLiteral("Provider=MSDASQL.1;DSN=%1;UID=acct")
                     .arg(addOdbcDataSource(QStringLiteral("Driver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\n"
                                                           "Database=chain\nSSLmode=disable\n").arg(server.port())));
        break;
    }
    AdoConnection c;
    c.connectionString = completeConnectionString(stored, password);
    // connectionTimeout sets the bound on the open attempt against a server that refuses the
    // login.
    c.connectionTimeout = 9;

    EXPECT_THROW(c.open(), Failure);  // the server refuses every login

    // The catcher keeps the password the server was sent; it must equal the input character for
    // character, semicolons, quotes and spaces included.
    EXPECT_EQ(server.password(), password);
}

// Combining three ways with six passwords gives 18 instances, each named by its way and its
// overall index; the last value varies fastest, so OdbcDsn_12 is the DSN way with the first
// password.
INSTANTIATE_TEST_SUITE_P(
    Ways, PasswordsReachTheServer,
    ::testing::Combine(::testing::Values(PgWay::Provider, PgWay::OdbcDriver, PgWay::OdbcDsn),
                       ::testing::Values("plain", "a;b", "x;Provider=PostgreSQL", "a\"b", " a ", "a'b\"c;")),
    [](const auto& info) { return wayName(std::get<0>(info.param)) + '_' + std::to_string(info.index); });

// The test server's connection string with its address replaced by the relay's.
QString throughRelay(const StallingRelay& relay) {
    // Drops Server and Port from the test server's string and appends the relay's loopback
    // address, so the remaining pairs stay as configured.
    const ConnectionString admin(qEnvironmentVariable("VRM_TEST_PG"));
    return admin.without({u"Server", u"Port"}) + QStringLiteral("Server=127.0.0.1;Port=%1;").arg(relay.port());
}

// The test server's port, read from VRM_TEST_PG; toInt gives 0 when the string has no Port.
int testServerPort() { return ConnectionString(qEnvironmentVariable("VRM_TEST_PG")).value({u"Port"}).toInt(); }

// A server that goes silent in the middle of an answer ends the statement, once it has been
// silent for the connection's bound, with a failure that says which server did not answer.
TEST(SilentServer, InTheMiddleOfAResultEndsTheStatementWithAFailureThatSaysSo) {
    VRM_REQUIRE_ENGINE(Engine::PostgreSQL);
    // Without any bound the relay's own give-up ends the statement, with the driver's words.
    StallingRelay relay(testServerPort(), 1 << 20, std::chrono::seconds(90));
    AdoConnection c;
    c.connectionString = throughRelay(relay);
    // commandTimeout is set to 0 and silenceTimeout to 2, so the silence bound is the one this
    // test exercises.
    c.connectionTimeout = 9;
    c.commandTimeout = 0;
    c.silenceTimeout = 2;
    c.open();

    try {
        // 20000 rows of 1000 characters come to about 20 MB, far past the 1 << 20 bytes
        // (1,048,576) given to the relay, so the result is cut off midway.
        c.execute(QStringLiteral("select repeat('x', 1000) as line from generate_series(1, 20000)"));
        ADD_FAILURE() << "the whole result came through a relay that stalls";
    } catch (const Failure& f) {
        EXPECT_TRUE(relay.stalled());
        // The description names the relay's address and port, the server this connection actually
        // used, and the failure carries the Timeout code.
        EXPECT_TRUE(f.description().contains(QStringLiteral("資料庫伺服器 127.0.0.1:%1 ").arg(relay.port()))) << f.description().toStdString();
        EXPECT_TRUE(f.description().contains(QStringLiteral("沒有回應"))) << f.description().toStdString();
        EXPECT_EQ(f.code(), ErrCode::Timeout);
    }
    // The connection is gone; a next statement fails at once rather than waiting again.
    EXPECT_THROW(c.execute(QStringLiteral("select 1")), Failure);
}

// The threads of this process, by their ids.
QSet<QString> threadIds() {
    // Each directory under /proc/self/task is named by one thread id of this process.
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.begin(), ids.end());
}

// Whether a thread of this process blocks SIGTERM (the kernel shows the mask in hexadecimal).
bool blocksStopRequests(const QString& thread) {
    // Reads the SigBlk line of the thread's status; skipping its 7-character label leaves the hex
    // mask, where signal n is bit n − 1, so SIGTERM, 15 on Linux, is bit 14, value 0x4000.
    for (const QByteArray& line : readAll(QStringLiteral("/proc/self/task/%1/status").arg(thread)).split('\n'))
        if (line.startsWith("SigBlk:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    // A status with no SigBlk line counts as not blocking.
    return false;
}

// A stop request sent to the process must reach the main thread, which holds it while an output
// is written: the thread that watches the connection takes none.
TEST(SilentServer, TheWatchingThreadTakesNoStopRequest) {
    VRM_REQUIRE_ENGINE(Engine::PostgreSQL);
    const QSet<QString> before = threadIds();
    AdoConnection c;
    c.connectionString = qEnvironmentVariable("VRM_TEST_PG");
    c.silenceTimeout = 4;
    c.open();
    c.execute(QStringLiteral("select 1 as one"));

    // Threads present now but not before open() and the first execute are the connection's own;
    // each must block SIGTERM, so a process-wide SIGTERM is delivered to a thread that does not
    // block it, such as the main thread.
    const QSet<QString> started = threadIds() - before;
    EXPECT_FALSE(started.isEmpty()) << "the connection is watched by a thread of its own";
    for (const QString& thread : started) EXPECT_TRUE(blocksStopRequests(thread)) << "thread " << thread.toStdString();
}

// A server still working on a statement sends nothing until it has rows: that is no silence,
// however long it takes (the statement's own time-out bounds it).
TEST(SilentServer, AStatementTheServerWorksOnLongerThanTheBoundStillEndsWithItsRows) {
    VRM_REQUIRE_ENGINE(Engine::PostgreSQL);
    // Unlike the 1 << 20 of the first silence test, 1 << 30 bytes is far more than this one-row
    // result sends.
    StallingRelay relay(testServerPort(), std::size_t(1) << 30, std::chrono::seconds(90));
    AdoConnection c;
    c.connectionString = throughRelay(relay);
    c.commandTimeout = 0;
    c.silenceTimeout = 1;
    c.open();

    // pg_sleep(3) keeps the server quiet for longer than the silenceTimeout of 1, yet the row
    // holding 7 must still arrive.
    RecordSet rs = c.execute(QStringLiteral("select pg_sleep(3) as pause, 7 as seven"));
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.text(QStringLiteral("seven")), QStringLiteral("7"));
}

// The client's socket probes an idle server within the bound, so that a server or link that
// is gone is noticed (the kernel shows the keepalive timer in /proc/net/tcp, in ticks).
TEST(SilentServer, TheClientsSocketProbesTheServerWithinTheBound) {
    VRM_REQUIRE_ENGINE(Engine::PostgreSQL);
    StallingRelay relay(testServerPort(), std::size_t(1) << 30, std::chrono::seconds(90));
    AdoConnection c;
    c.connectionString = throughRelay(relay);
    c.silenceTimeout = 4;
    c.open();

    const QString remote = QStringLiteral("0100007F:%1").arg(relay.port(), 4, 16, QChar(u'0')).toUpper();
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    bool found = false;
    for (const QByteArray& line : readAll(QStringLiteral("/proc/net/tcp")).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // After simplified(), field 2 is the remote address and field 5 the timer; the heading
        // line and sockets to other ports fail the match and are skipped.
        if (fields.size() < 6 || QString::fromLatin1(fields[2]) != remote) continue;
        found = true;
        const QList<QByteArray> timer = fields[5].split(':');  // "tr:when", both hexadecimal
        ASSERT_EQ(timer.size(), 2);
        // Timer kind 2 is the keepalive timer; its remaining time, in clock ticks, must be at most
        // 4 seconds' worth, e.g. 400 at 100 ticks per second.
        EXPECT_EQ(timer[0].toInt(nullptr, 16), 2) << "no keepalive timer: " << line.toStdString();
        EXPECT_LE(timer[1].toLongLong(nullptr, 16), 4 * ticksPerSecond) << line.toStdString();
    }
    EXPECT_TRUE(found) << "no socket to 127.0.0.1:" << relay.port();
}

}  // namespace
