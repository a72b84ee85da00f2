// Report A for every store of the large demo database (203 stores, 500 materials, one month),
// its figures fetched both ways side by side: the statements of one store and material at a
// time (the site setting ReportStatements=PerCell) and the grouped statements (the default).
// Measured on the SQLite file, on PostgreSQL over the loopback, and on the same PostgreSQL
// behind a relay that holds every packet 0.25 ms each way, as a server on a local network is.
// Each run is the whole report as the window runs it: statements, layout, export lines and
// stamping. Beside them, one grouped statement over all stores: the floor.
//
// Usage: bench_report_a [--stores N] [--materials N] [--per-cell-stores N] [--summary]
//   PostgreSQL is used when VRM_TEST_PG names a server where databases may be made (bench/run
//   starts one); without it its figures are left out and the output says so.
//   --per-cell-stores N: on PostgreSQL, the per-cell way (minutes behind the relay) is timed
//   over the first N stores and scaled to all of them (default 20; 0 times all stores).
//   --summary prints machine-readable SUMMARY lines instead of the table (bench/run).

#include "db/Dialect.h"
#include "db/Schema.h"
#include "platform/sql/AdoConnection.h"
#include "platform/engine/ConnectionString.h"
#include "platform/engine/RecordSet.h"
#include "sheet/CsvExport.h"
#include "sheet/ReportSheet.h"
#include "reports/Numbers.h"
#include "reports/ReportRun.h"

#include "DelayProxy.h"
#include "DemoCriteria.h"
#include "PeakMemory.h"
#include "Summary.h"

#include <QBuffer>
#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vrm;

namespace {

// One whole run of report A.
struct Run {
    // Wall time of produceReport alone; it is read before the CSV is written, so writing the
    // export is never counted.
    double seconds = 0;
    // Counted once per statementDone event. The SQLite figure is held against the statement goal.
    long statements = 0;
    // Stores selected for this run. It is the divisor when per-cell figures are scaled up to every
    // store.
    int stores = 0;
    // The sheet's CSV export. It is compared byte for byte across ways and engines to set
    // sameExport.
    QByteArray csv;
};

// Takes the criteria by value, so the selection and perCellStatements set here never reach the
// caller's copy; each call starts from the same criteria.
Run runReportA(AdoConnection& db, ReportCriteria criteria, bool perCell, int storeLimit = 0) {
    criteria.perCellStatements = perCell;
    Run run;
    for (StoreRow& row : criteria.stores) {
        // With storeLimit 20 and 203 stores, the first 20 are selected and run.stores ends at 20.
        // With 0, all 203 are selected.
        row.selected = storeLimit == 0 || run.stores < storeLimit;
        if (row.selected) ++run.stores;
    }
    ReportEvents events;
    // Captures run by reference, so statements made anywhere inside produceReport add to this
    // run's count.
    events.statementDone = [&](const QString&, qint64) { ++run.statements; };
    ReportSheet sheet;
    QElapsedTimer timer;
    timer.start();
    // The dialect comes from the connection's provider and string, so the same call serves SQLite,
    // PostgreSQL and the relayed connection.
    const ReportContext context{db, dialectFor(db.provider(), db.connectionString), bench::kSiteDates};
    // Any outcome other than Finished throws. main has no catch, so the benchmark ends there.
    if (produceReport(Report::A, criteria, context, sheet, events) != ReportOutcome::Finished)
        throw std::runtime_error("report A did not finish");
    run.seconds = timer.nsecsElapsed() / 1e9;
    QBuffer buffer(&run.csv);
    buffer.open(QIODevice::WriteOnly);
    writeCsv(buffer, sheet);
    return run;
}

// The same sums as report A's, for every store at once, every row read.
double floorSeconds(AdoConnection& db, const QDate& begin, const QDate& end) {
    QElapsedTimer timer;
    timer.start();
    // Sums every amount, as the report does, but is never reported. It only makes each row pay its
    // fetch and number parsing.
    Decimal amount;
    // The day literals below follow this dialect, because SQLite and PostgreSQL spell dates
    // differently.
    const DialectRow dialect = connectionDialect(db);
    // Uses an upper bound of end plus one day with "<", so every order on the last day counts
    // whatever its time of day.
    for (RecordSet rs = db.execute(QStringLiteral("Select StoreID, MatName, OrderDate, sum(Qty) as TQty, sum(Qty * matprice) "
                                                  "as TAmt from MatOrder Where OrderDate >= ") +
                                   dayLiteral(begin, dialect) + QStringLiteral(" And OrderDate < ") +
                                   dayLiteral(end.addDays(1), dialect) +
                                   QStringLiteral(" And OrderNo Like 'VRM%' Group by StoreID, MatName, OrderDate"));
         !rs.isEOF(); rs.MoveNext()) {
        amount += numberOf(rs.text(QStringLiteral("TAmt")));
        // The quantity is converted and discarded, so the floor pays the same per-row parsing as
        // the report.
        numberOf(rs.text(QStringLiteral("TQty")));
    }
    return timer.nsecsElapsed() / 1e9;
}

// Copies the tables report A reads from the SQLite file into a new PostgreSQL database; answers
// its connection string.
QString copyToPostgres(AdoConnection& sqlite, const QString& adminString) {
    // The process id in the name keeps separate runs apart. The drop first removes a database left
    // by an earlier run with the same id.
    const QString name = QStringLiteral("vrm_bench_%1").arg(QCoreApplication::applicationPid());
    auto admin = bench::openConnection(adminString);
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    admin->execute(QStringLiteral("CREATE DATABASE ") + name);
    // Takes the admin string with its database keys removed and names the new database, so the
    // server, port and user stay the admin's.
    const QString target = ConnectionString(adminString).without({u"Database", u"Initial Catalog"}) +
                           QStringLiteral("Database=") + name + u';';
    auto pg = bench::openConnection(target);
    // Creates the main schema before any rows arrive, so the inserts below find their tables.
    for (const QString& statement : splitStatements(schemaScript(Engine::PostgreSQL, SchemaPart::Main)))
        pg->execute(statement);
    // Copies only these tables and columns; the rest of the schema stays empty on PostgreSQL.
    const QList<std::pair<QString, QStringList>> tables{
        {QStringLiteral("store"), {QStringLiteral("StoreID"), QStringLiteral("CompNo"), QStringLiteral("StoreName"),
                                   QStringLiteral("ZoneNo"), QStringLiteral("ListNo")}},
        {QStringLiteral("matlist"),
         {QStringLiteral("MatNo"), QStringLiteral("MatName"), QStringLiteral("MatPrice"), QStringLiteral("MatType")}},
        {QStringLiteral("matorder"), {QStringLiteral("OrderNo"), QStringLiteral("OrderDate"), QStringLiteral("StoreID"),
                                      QStringLiteral("MatName"), QStringLiteral("Qty"), QStringLiteral("MatNo"),
                                      QStringLiteral("MatPrice")}},
        {QStringLiteral("matio"),
         {QStringLiteral("OpDate"), QStringLiteral("StoreID"), QStringLiteral("MatName"), QStringLiteral("inQty")}}};
    for (const auto& [table, columns] : tables) {
        const QString insert = QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(u',') +
                               QStringLiteral(") values ");
        QStringList rows;
        const auto flush = [&] {
            if (!rows.isEmpty()) pg->execute(insert + rows.join(u','));
            rows.clear();
        };
        for (RecordSet rs = sqlite.execute(QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from ") + table);
             !rs.isEOF(); rs.MoveNext()) {
            QStringList values;
            for (const QString& column : columns)
                values << (rs.value(column).isNull() ? QStringLiteral("NULL") : QuotStr(rs.text(column)));
            rows << u'(' + values.join(u',') + u')';
            // Batches 1,000 rows per insert. With 2,500 rows the inserts hold 1,000, 1,000 and,
            // from the flush after the loop, 500.
            if (rows.size() == 1000) flush();
        }
        // Sends the last partial batch; flush does nothing for an empty table.
        flush();
    }
    // Gathers planner statistics before any timing, so the first statements are not planned blind.
    pg->execute(QStringLiteral("analyze"));
    return target;
}

void dropPostgres(const QString& adminString, const QString& target) {
    // Failures here are swallowed, so cleanup never turns a finished benchmark into an error.
    try {
        // WITH (FORCE) ends any session still connected to the database, which a plain drop would
        // refuse.
        bench::openConnection(adminString)->execute(QStringLiteral("DROP DATABASE IF EXISTS ") +
                                      ConnectionString(target).value({u"Database"}) + QStringLiteral(" WITH (FORCE)"));
    } catch (...) {
    }
}

// A figure of one engine: both ways, the per-cell one perhaps timed over fewer stores.
struct Pair {
    std::string engine;
    Run grouped;
    Run perCell;
    int allStores = 0;
    // The grouped way's time goal in seconds, for all stores on this engine.
    double goal = 0;
    // Scales linearly: 12 s over 20 stores becomes 12 × 203 / 20 = 121.8 s for 203 stores.
    double perCellSeconds() const { return perCell.seconds * allStores / perCell.stores; }
    // Multiplies before dividing, so the integer division truncates only once.
    long perCellStatements() const { return perCell.statements * allStores / perCell.stores; }
    std::string perCellNote() const {
        // Empty when every store was timed; otherwise tells the reader the figure is scaled.
        return perCell.stores == allStores
                   ? std::string()
                   : " (timed over " + std::to_string(perCell.stores) + " stores, scaled to " + std::to_string(allStores) + ")";
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Keeps a platform chosen by the caller and falls back to offscreen, so no display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QStringList generatorArgs{QStringLiteral("--size"), QStringLiteral("large")};
    const QStringList args = app.arguments();
    const bool summary = args.contains(QStringLiteral("--summary"));
    int perCellStores = 20;
    // Stops one short of the end so each flag has a value to read. A flag given last is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        // The store and material counts go to the database generator, not to the report.
        if (args.at(i) == QStringLiteral("--stores") || args.at(i) == QStringLiteral("--materials"))
            generatorArgs << args.at(i) << args.at(i + 1);
        // Only the PostgreSQL runs take this limit. SQLite times the per-cell way over every
        // store.
        if (args.at(i) == QStringLiteral("--per-cell-stores")) perCellStores = args.at(i + 1).toInt();
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chain.db"));
    // Builds the database in a separate program. A nonzero exit stops here with status 1.
    if (QProcess::execute(QStringLiteral(MAKE_DEMO_DB_EXE), generatorArgs + QStringList{QStringLiteral("--out"), path}) != 0) {
        std::fprintf(stderr, "bench_report_a: the demo database could not be made\n");
        return 1;
    }

    auto sqlite = bench::openSqlite(path);

    const ReportCriteria criteria = bench::firstMonthEveryStore(*sqlite);
    // Recovers the month's bounds from the criteria's texts for the floor statement.
    const QDate begin = QDate::fromString(criteria.dateBText, QStringLiteral("yyyy/MM/dd"));
    const QDate end = QDate::fromString(criteria.dateEText, QStringLiteral("yyyy/MM/dd"));
    const int allStores = int(criteria.stores.size());

    std::vector<Pair> pairs;
    std::vector<std::pair<std::string, double>> floors;
    bool sameExport = true;
    // Goal 1.2 s for the grouped way on SQLite. Both ways cover all stores, so this Pair also
    // supplies the statement ratio.
    Pair lite{"SQLite", runReportA(*sqlite, criteria, false), runReportA(*sqlite, criteria, true), allStores, 1.2};
    // Per-cell and grouped are compared only on SQLite. Elsewhere the per-cell way may cover fewer
    // stores, so only grouped exports are held against SQLite's.
    sameExport = sameExport && lite.grouped.csv == lite.perCell.csv;
    pairs.push_back(lite);
    floors.emplace_back("SQLite", floorSeconds(*sqlite, begin, end));

    const QString admin = qEnvironmentVariable("VRM_TEST_PG");
    std::string postgresNote;
    if (admin.isEmpty()) {
        postgresNote = "PostgreSQL: not measured (VRM_TEST_PG is not set; bench/run starts a server)";
    } else {
        // Copies once; the loopback and relay runs read the same database.
        const QString target = copyToPostgres(*sqlite, admin);
        {
            // Opened inside the block, so this connection and the relayed one close before the
            // database is dropped.
            auto pg = bench::openConnection(target);
            Pair loop{"PostgreSQL (loopback)", runReportA(*pg, criteria, false),
                      runReportA(*pg, criteria, true, perCellStores), allStores, 1.5};
            sameExport = sameExport && loop.grouped.csv == lite.grouped.csv;
            pairs.push_back(loop);
            floors.emplace_back("PostgreSQL (loopback)", floorSeconds(*pg, begin, end));

            const ConnectionString cs(target);
            // The relay listens on a port of its own and forwards to the server's port, holding
            // each packet 250 µs each way.
            DelayProxy proxy(cs.value({u"Port"}).toInt(), std::chrono::microseconds(250));
            // The same connection string with Port swapped for the relay's, so only the path to
            // the server differs.
            auto slow = bench::openConnection(cs.without({u"Port"}) + QStringLiteral("Port=") + QString::number(proxy.port()) + u';');
            Pair lan{"PostgreSQL behind a 0.25 ms relay", runReportA(*slow, criteria, false),
                     runReportA(*slow, criteria, true, perCellStores), allStores, 3.0};
            sameExport = sameExport && lan.grouped.csv == lite.grouped.csv;
            pairs.push_back(lan);
            floors.emplace_back("PostgreSQL behind a 0.25 ms relay", floorSeconds(*slow, begin, end));
            slow.reset();
        }
        dropPostgres(admin, target);
    }

    // One statement per store plus five. With 203 stores the goal is 208.
    const long statementGoal = allStores + 5;
    if (summary) {
        for (const Pair& p : pairs) {
            summaryLine("report A, " + std::to_string(allStores) + " stores, per cell, " + p.engine + p.perCellNote(),
                        duration(p.perCellSeconds()));
            summaryLine("report A, " + std::to_string(allStores) + " stores, grouped, " + p.engine,
                        duration(p.grouped.seconds), times(p.perCellSeconds(), p.grouped.seconds, "faster", "slower"),
                        "<= " + fixed(p.goal, 1) + " s", yesNo(p.grouped.seconds <= p.goal));
        }
        for (const auto& [engine, seconds] : floors)
            summaryLine("report A, one grouped statement for all stores (floor), " + engine, duration(seconds));
        // Measured on SQLite, where the per-cell count covers all stores and needs no scaling.
        summaryLine("report A, statements per run, grouped", std::to_string(lite.grouped.statements),
                    fixed(double(lite.grouped.statements) / lite.perCell.statements, 4) + " of per cell (" +
                        std::to_string(lite.perCell.statements) + ")",
                    "<= " + std::to_string(statementGoal), yesNo(lite.grouped.statements <= statementGoal));
        summaryLine("report A, both ways and engines give the same export", yesNo(sameExport), "-", "yes", yesNo(sameExport));
        if (!postgresNote.empty()) summaryLine(postgresNote, "-");
        // The peak of this whole process across every run, since runs share it and do not fork.
        summaryLine("report A, peak memory", std::to_string(maxRssKb() / 1024) + " MB");
        return 0;
    }
    std::printf("report A: %d stores, %s to %s, every store chosen\n", allStores, qPrintable(criteria.dateBText),
                qPrintable(criteria.dateEText));
    std::printf("%-36s %12s %12s %10s %8s %6s\n", "whole run", "per cell s", "grouped s", "ratio", "goal s", "met");
    for (const Pair& p : pairs)
        std::printf("%-36s %12.3f %12.3f %9.1fx %8.1f %6s%s\n", p.engine.c_str(), p.perCellSeconds(), p.grouped.seconds,
                    p.perCellSeconds() / p.grouped.seconds, p.goal, yesNo(p.grouped.seconds <= p.goal).c_str(),
                    p.perCellNote().c_str());
    for (const auto& [engine, seconds] : floors)
        std::printf("one grouped statement for all stores (the floor), %s: %.3f s\n", engine.c_str(), seconds);
    std::printf("statements per run: per cell %ld, grouped %ld (goal <= %ld: %s)\n", lite.perCell.statements,
                lite.grouped.statements, statementGoal, yesNo(lite.grouped.statements <= statementGoal).c_str());
    std::printf("both ways and engines give the same export: %s\n", yesNo(sameExport).c_str());
    if (!postgresNote.empty()) std::printf("%s\n", postgresNote.c_str());
    std::printf("peak memory: %ld MB\n", maxRssKb() / 1024);
    // Only a differing export makes the table mode fail; unmet time goals still exit 0, and
    // summary mode always exits 0.
    return sameExport ? 0 : 1;
}
