// Report A for every store of the large demo database (200 stores, 500 materials) on SQLite,
// as the window runs it: the total time split into the statements (run and rows read) and the
// rest (layout, export lines, stamping), and beside it, in the same run, one grouped statement
// that returns the same numbers: the floor that no report reading these rows can beat.
// Usage: bench_report_a [--stores N] [--materials N] [--summary]
// --summary prints machine-readable SUMMARY lines instead of the table (bench/run).

#include "db/Dialect.h"
#include "platform/AdoConnection.h"
#include "platform/RecordSet.h"
#include "preview/ReportSheet.h"
#include "reports/Numbers.h"
#include "reports/ReportRun.h"
#include "startup/Globals.h"

#include "PeakMemory.h"
#include "Summary.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>


#include <cstdio>

using namespace vrm;

namespace {

QDate firstDate(AdoConnection& db) {
    RecordSet rs = db.execute(QStringLiteral("select min(OrderDate) as D from matorder"));
    return QDate::fromString(rs.text(QStringLiteral("D")).left(10), QStringLiteral("yyyy/MM/dd"));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QStringList generatorArgs{QStringLiteral("--size"), QStringLiteral("large")};
    const QStringList args = app.arguments();
    const bool summary = args.contains(QStringLiteral("--summary"));
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == QStringLiteral("--stores") || args.at(i) == QStringLiteral("--materials"))
            generatorArgs << args.at(i) << args.at(i + 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chain.db"));
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral(MAKE_DEMO_DB_EXE), generatorArgs + QStringList{QStringLiteral("--out"), path}) != 0) {
        std::fprintf(stderr, "bench_report_a: the demo database could not be made\n");
        return 1;
    }
    if (!summary) std::printf("demo database made in %.1f s\n", timer.nsecsElapsed() / 1e9);

    gCalendar = QStringLiteral("YYYY/MM/DD");
    gDateSep = QStringLiteral("/");
    AdoConnection db;
    db.connectionString = QStringLiteral("Provider=SQLite;Data Source=") + path;
    db.open();
    SetDBType(db);

    // The first whole month of the demo orders, every store chosen.
    const QDate begin = firstDate(db);
    const QDate end = begin.addMonths(1).addDays(-1);
    ReportCriteria criteria;
    criteria.dateBText = begin.toString(QStringLiteral("yyyy/MM/dd"));
    criteria.dateEText = end.toString(QStringLiteral("yyyy/MM/dd"));
    criteria.programName = QStringLiteral("VRM604");
    for (RecordSet rs = db.execute(QStringLiteral("select StoreID from store order by StoreID")); !rs.isEOF(); rs.MoveNext())
        criteria.stores.append({rs.text(QStringLiteral("StoreID")), false, true});

    qint64 statementNs = 0;
    long statements = 0;
    ReportEvents events;
    events.statementDone = [&](qint64 ns) {
        statementNs += ns;
        ++statements;
    };
    ReportSheet sheet;
    timer.restart();
    const ReportOutcome outcome = produceReport(Report::A, criteria, db, sheet, events);
    const qint64 totalNs = timer.nsecsElapsed();
    if (outcome != ReportOutcome::Finished) {
        std::fprintf(stderr, "bench_report_a: the report did not finish\n");
        return 1;
    }

    // The floor: the same sums in one grouped statement, every row read.
    timer.restart();
    long floorRows = 0;
    Decimal floorAmount;
    for (RecordSet rs = db.execute(QStringLiteral("Select StoreID, MatName, orderdate, sum(Qty) as TQty, "
                                                  "sum(Qty * matprice) as TAmt from MatOrder Where OrderDate >= ") +
                                   QuotDate(begin) + QStringLiteral(" And OrderDate <= ") + QuotDate(end) +
                                   QStringLiteral(" And OrderNo Like 'VRM%' Group by StoreID, MatName, orderdate"));
         !rs.isEOF(); rs.MoveNext()) {
        ++floorRows;
        floorAmount += numberOf(rs.text(QStringLiteral("TAmt")));
        numberOf(rs.text(QStringLiteral("TQty")));
    }
    const qint64 floorNs = timer.nsecsElapsed();

    const double total = totalNs / 1e9;
    const double sql = statementNs / 1e9;
    const double rest = total - sql;
    if (summary) {
        summaryLine("report A, whole run, " + std::to_string(criteria.stores.size()) + " stores, " +
                        std::to_string(sheet.vsp.DocPageCount()) + " pages",
                    duration(total));
        summaryLine("report A, " + std::to_string(statements) + " statements (run and rows read)", duration(sql));
        summaryLine("report A, layout and stamping vs statements", duration(rest), fixed(rest / sql, 3), "< 0.20",
                    yesNo(rest < 0.2 * sql));
        summaryLine("report A, one grouped statement (floor) vs statements", duration(floorNs / 1e9),
                    fixed((floorNs / 1e9) / sql, 3));
        summaryLine("report A, peak memory", std::to_string(maxRssKb() / 1024) + " MB");
        return 0;
    }
    std::printf("report A: %lld stores, %s to %s, %d pages, %lld export lines, %ld statements\n",
                static_cast<long long>(criteria.stores.size()), qPrintable(criteria.dateBText),
                qPrintable(criteria.dateEText), sheet.vsp.DocPageCount(), static_cast<long long>(sheet.exportRowCount()),
                statements);
    std::printf("%-44s %10s %10s\n", "what", "seconds", "ratio");
    std::printf("%-44s %10.3f %10s\n", "report A, whole run", total, "");
    std::printf("%-44s %10.3f %10s\n", "  statements (run and rows read)", sql, "1.00");
    std::printf("%-44s %10.3f %10.3f\n", "  layout, export lines and stamping", rest, rest / sql);
    std::printf("%-44s %10.3f %10.3f\n", "one grouped statement (the floor)", floorNs / 1e9, (floorNs / 1e9) / sql);
    // The report's store totals added up must give the floor's amount.
    double reportAmount = 0;
    for (int row = 0; row < sheet.exportRowCount(); ++row) {
        const QStringList cells = sheet.exportRow(row);
        if (cells.size() == 1 && cells.at(0).startsWith(QStringLiteral("總金額：")))
            reportAmount += cells.at(0).mid(4).remove(u',').toDouble();
    }
    std::printf("floor: %ld rows; amount %s; the report's store totals, each rounded as printed, %.0f\n", floorRows, qPrintable(floorAmount.toString()), reportAmount);
    std::printf("goal: layout and stamping under 20 %% of the statements' time: %s (%.1f %%)\n",
                rest < 0.2 * sql ? "met" : "NOT met", 100.0 * rest / sql);
    std::printf("peak memory: %ld MB\n", maxRssKb() / 1024);
    return 0;
}
