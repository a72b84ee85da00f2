// The batch command over a large chain: report A over every store of a database of N stores
// (default 2,000; 500 materials, one month of orders, as make-demo-db makes it), written as CSV,
// as a workbook, as PDF, and all three at once, each run of vrm604-report a child process of its
// own whose time and peak resident memory the kernel tells (wait4). Beside them, their floors,
// measured in the same run:
//   - the statements alone: the statements the report runs (those of one store, run again for
//     every store), every row read, nothing else; in a child of its own, so its peak is the
//     floor of the memory figures too;
//   - the statements plus writing the same bytes as the CSV, and as the workbook, to an output
//     file (the floors of the exports);
//   - the same report over a tenth of the stores: the peak must not grow with the stores.
// The PDF's figure is its time per page beyond the statements.
// And the window's: report A over the same stores written into the preview window's sheet as
// the main window's button runs it, on the offscreen platform: the time until the preview's
// first page is painted, beside the time until the whole report is written.
//
// Usage: bench_batch [--stores N] [--summary]
// Internal: bench_batch --floor DB STORES [FILE...]   (the statements, then each FILE's bytes)
//           bench_batch --first-page DB                (the window's first page and whole report)

#include "db/Dialect.h"
#include "platform/base/OutputFile.h"
#include "platform/engine/RecordSet.h"
#include "platform/sql/AdoConnection.h"
#include "ui/preview/PreviewView.h"
#include "sheet/ReportSheet.h"
#include "ui/preview/PreviewWindow.h"
#include "reports/ReportRun.h"

#include "DemoCriteria.h"
#include "PeakMemory.h"
#include "Summary.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace vrm;

namespace {

// The goals, on a 2,000-store chain.
constexpr double kGoalPeakMb = 150;
constexpr double kGoalExportSeconds = 2;
constexpr double kGoalPdfMsPerPage = 0.45;
constexpr double kGoalFirstPageSeconds = 1.5;

struct ChildRun {
    double seconds = 0;
    double peakMb = 0;
    int status = -1;
    QByteArray output;
};

// Runs a program with arguments in its own process, its standard output kept, and tells what the
// kernel measured of it.
ChildRun measure(const QString& program, const QStringList& arguments) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> texts{program.toStdString()};
    for (const QString& a : arguments) texts.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, n);
    close(out[0]);
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakMb = usage.ru_maxrss / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

void runOrThrow(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw std::runtime_error("failed: " + program.toStdString() + " " + arguments.join(u' ').toStdString());
}

// An installation as the package lays it out, in a folder of its own: the batch command, the
// settings file, the catalogue, the chain's database and the per-user store with the menu's
// hand-over (written again before every run, as a scheduled run does).
struct Installation {
    QTemporaryDir root;
    QString program() const { return root.filePath(QStringLiteral("PROG/vrm604-report")); }
    void settings(const QStringList& arguments) const { runOrThrow(QStringLiteral(ZK_SETTINGS_EXE), arguments); }
    void handOver(const QString& database) const {
        settings({QStringLiteral("set"), QStringLiteral("ZK_QRV"), QStringLiteral("ADOCntStr"), QStringLiteral("QX"),
                  QStringLiteral("Provider=SQLite;Data Source=") + database});
        settings({QStringLiteral("set"), QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("ZKMENUCNTSTR"),
                  QStringLiteral("Provider=SQLite;Data Source=") + root.filePath(QStringLiteral("DATA/menu.db"))});
        settings({QStringLiteral("set"), QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("GrpID"), QStringLiteral("G01")});
        settings({QStringLiteral("set"), QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID"), QStringLiteral("DEMO")});
    }
};

void makeInstallation(const Installation& in) {
    for (const char* folder : {"PROG", "DAT", "DATA", "LOG", "config", "out"}) QDir(in.root.path()).mkpath(QString::fromLatin1(folder));
    QFile::copy(QStringLiteral(VRM604_REPORT_EXE), in.program());
    QFile ini(in.root.filePath(QStringLiteral("DAT/ZKPARAM.INI")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[PARAM]\nCustName=\xe7\xa4\xba\xe7\xaf\x84\xe9\x80\xa3\xe9\x8e\x96\xe7\xb8\xbd\xe9\x83\xa8\nCalendar=YYYY/MM/DD\nDateSep=/\nAmtFmt=#,##0\n");
    ini.close();
    runOrThrow(QStringLiteral(MAKE_DEMO_DB_EXE), {QStringLiteral("--catalogue"), in.root.filePath(QStringLiteral("PROG/ZKMSG.MDB")),
                                                  QStringLiteral("--menu"), in.root.filePath(QStringLiteral("DATA/menu.db"))});
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(in.root.filePath(QStringLiteral("config"))));
    in.settings({QStringLiteral("set"), QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"), QStringLiteral("QX")});
    in.settings({QStringLiteral("set-password"), QStringLiteral("QX"), QStringLiteral("demo")});
}

QString makeChain(const Installation& in, int stores) {
    const QString path = in.root.filePath(QStringLiteral("DATA/chain%1.db").arg(stores));
    runOrThrow(QStringLiteral(MAKE_DEMO_DB_EXE),
               {QStringLiteral("--stores"), QString::number(stores), QStringLiteral("--materials"), QStringLiteral("500"),
                QStringLiteral("--from"), QStringLiteral("2026/11/01"), QStringLiteral("--days"), QStringLiteral("30"),
                QStringLiteral("--out"), path});
    return path;
}

// One batch run of report A over every store, writing the outputs the flags name.
ChildRun batch(const Installation& in, const QString& database, const QStringList& outputs) {
    in.handOver(database);
    const QStringList arguments = QStringList{QStringLiteral("--report"), QStringLiteral("A"), QStringLiteral("--from"),
                                              QStringLiteral("2026/11/01"), QStringLiteral("--to"), QStringLiteral("2026/11/30"),
                                              QStringLiteral("--all-stores")} +
                                  outputs;
    ChildRun run = measure(in.program(), arguments);
    if (run.status != 0) throw std::runtime_error("vrm604-report " + arguments.join(u' ').toStdString() + " ended with " + std::to_string(run.status));
    return run;
}

int pdfPages(const QString& path) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(-1);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The child of --floor: the report's statements for every store, every field of every row read
// as text; then each file's bytes written again to a file beside it, timed apart. Prints
// "statements SECONDS" and one "bytes SECONDS" per file.
int floorChild(const QStringList& args) {
    const std::unique_ptr<AdoConnection> opened = bench::openSqlite(args.at(2));
    AdoConnection& db = *opened;

    // The statements of the first store, as the report runs them.
    ReportCriteria criteria = bench::firstMonthEveryStore(db);
    QStringList stores;
    for (StoreRow& row : criteria.stores) {
        stores << row.id;
        row.selected = stores.size() == 1;
    }
    QStringList statements;
    ReportEvents events;
    events.statementDone = [&](const QString& statement, qint64) { statements << statement; };
    {
        ReportSheet sheet;
        const ReportContext context{db, dialectFor(db.provider(), db.connectionString), bench::kSiteDates};
        produceReport(Report::A, criteria, context, sheet, events);
    }
    const QString first = QuotStr(stores.first());

    QElapsedTimer timer;
    timer.start();
    qsizetype fields = 0;
    for (const QString& statement : statements) {
        const bool perStore = statement.contains(first);
        for (const QString& store : perStore ? stores : stores.mid(0, 1)) {
            for (RecordSet rs = db.execute(perStore ? QString(statement).replace(first, QuotStr(store)) : statement); !rs.isEOF();
                 rs.MoveNext())
                for (int i = 0; i < rs.fieldCount(); ++i) fields += fieldText(rs.value(i)).size();
        }
    }
    std::printf("statements %.3f %lld\n", timer.nsecsElapsed() / 1e9, static_cast<long long>(fields));
    for (const QString& path : args.mid(4)) {
        timer.restart();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        OutputFile out(path + QStringLiteral(".again"));
        while (!in.atEnd()) out.device().write(in.read(1 << 20));
        out.commit();
        std::printf("bytes %.3f\n", timer.nsecsElapsed() / 1e9);
    }
    return 0;
}

// The child of --first-page: report A into the preview window's sheet, events let run every
// 50 ms and the preview following the pages, as the main window's run does. Prints "first
// SECONDS" when the preview's page was first painted and "whole SECONDS" when the report was
// written, both from the start of the report.
int firstPageChild(const QStringList& args) {
    const std::unique_ptr<AdoConnection> opened = bench::openSqlite(args.at(2));
    AdoConnection& db = *opened;
    const ReportCriteria criteria = bench::firstMonthEveryStore(db);

    PreviewWindow window;
    QElapsedTimer clock;
    double firstPainted = -1;
    // The page is painted by the widget the view scrolls; the time is taken once it has painted.
    struct PaintWatch : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Paint) return false;
            watched->event(event);
            painted();
            return true;
        }
    } watch;
    watch.painted = [&] {
        if (firstPainted < 0) firstPainted = clock.nsecsElapsed() / 1e9;
    };
    window.pageView->widget()->installEventFilter(&watch);
    QElapsedTimer sinceEvents;
    ReportEvents events;
    events.stopRequested = [&] {
        if (sinceEvents.isValid() && !sinceEvents.hasExpired(50)) return false;
        QCoreApplication::processEvents();
        sinceEvents.start();
        return window.followWriting([] { return true; });
    };
    const ReportContext context{db, dialectFor(db.provider(), db.connectionString), bench::kSiteDates};
    clock.start();
    const ReportOutcome outcome = produceReport(Report::A, criteria, context, window.sheet(), events);
    const double whole = clock.nsecsElapsed() / 1e9;
    // A report written before the events were first let run is painted when it is shown.
    if (firstPainted < 0 && outcome == ReportOutcome::Finished) {
        window.followWriting([] { return true; });
        for (int i = 0; i < 40 && firstPainted < 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    window.abandonWriting();
    if (outcome != ReportOutcome::Finished) return 1;
    std::printf("first %.3f\nwhole %.3f\n", firstPainted, whole);
    return 0;
}

struct Floor {
    double statements = 0;
    std::vector<double> bytes;
    double peakMb = 0;
};

Floor parseFloor(const ChildRun& run) {
    Floor floor;
    floor.peakMb = run.peakMb;
    for (const QByteArray& line : run.output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.value(0) == "statements") floor.statements = parts.value(1).toDouble();
        if (parts.value(0) == "bytes") floor.bytes.push_back(parts.value(1).toDouble());
    }
    return floor;
}

}  // namespace

int main(int argc, char** argv) {
    // The window and the document's fonts need a platform, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::string(argv[1]) == "--first-page") {
        QApplication app(argc, argv);
        return firstPageChild(app.arguments());
    }
    if (argc > 1 && std::string(argv[1]) == "--floor") {
        QGuiApplication app(argc, argv);
        return floorChild(app.arguments());
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool summary = args.contains(QStringLiteral("--summary"));
    int stores = 2000;
    if (const qsizetype at = args.indexOf(QStringLiteral("--stores")); at > 0 && at + 1 < args.size()) stores = args.at(at + 1).toInt();
    const int fewer = std::max(1, stores / 10);

    try {
        Installation in;
        makeInstallation(in);
        const QString chain = makeChain(in, stores);
        const QString smaller = makeChain(in, fewer);
        const QString out = in.root.filePath(QStringLiteral("out/"));
        const QString csv = out + QStringLiteral("A.csv"), xls = out + QStringLiteral("A.xls"), pdf = out + QStringLiteral("A.pdf");

        const ChildRun csvRun = batch(in, chain, {QStringLiteral("--csv"), csv});
        const ChildRun xlsRun = batch(in, chain, {QStringLiteral("--xls"), xls});
        const ChildRun pdfRun = batch(in, chain, {QStringLiteral("--pdf"), pdf});
        const int pages = pdfPages(pdf);
        const ChildRun allRun = batch(in, chain, {QStringLiteral("--csv"), csv, QStringLiteral("--xls"), xls, QStringLiteral("--pdf"), pdf});
        const ChildRun smallRun = batch(in, smaller, {QStringLiteral("--csv"), csv + QStringLiteral(".small"), QStringLiteral("--xls"),
                                                      xls + QStringLiteral(".small"), QStringLiteral("--pdf"), pdf + QStringLiteral(".small")});
        const Floor floor = parseFloor(measure(QCoreApplication::applicationFilePath(),
                                               {QStringLiteral("--floor"), chain, QString::number(stores), csv, xls}));
        const ChildRun windowRun = measure(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-page"), chain});
        double firstPage = -1, wholeInWindow = -1;
        for (const QByteArray& line : windowRun.output.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.value(0) == "first") firstPage = parts.value(1).toDouble();
            if (parts.value(0) == "whole") wholeInWindow = parts.value(1).toDouble();
        }
        if (windowRun.status != 0 || firstPage < 0) throw std::runtime_error("the window's run did not paint a page");
        const double csvFloor = floor.statements + floor.bytes.at(0);
        const double xlsFloor = floor.statements + floor.bytes.at(1);
        const double msPerPage = pages > 0 ? (pdfRun.seconds - floor.statements) * 1000 / pages : 0;
        const std::string at = " (" + std::to_string(stores) + " stores)";

        if (summary) {
            summaryLine("batch report A --csv" + at, duration(csvRun.seconds), fixed(csvRun.seconds / csvFloor, 2) + "× floor " + duration(csvFloor),
                        "≤ " + fixed(kGoalExportSeconds, 0) + " s", yesNo(csvRun.seconds <= kGoalExportSeconds));
            summaryLine("batch report A --xls" + at, duration(xlsRun.seconds), fixed(xlsRun.seconds / xlsFloor, 2) + "× floor " + duration(xlsFloor),
                        "≤ " + fixed(kGoalExportSeconds, 0) + " s", yesNo(xlsRun.seconds <= kGoalExportSeconds));
            summaryLine("batch report A --pdf, a page" + at, fixed(msPerPage, 2) + " ms",
                        std::to_string(pages) + " pages in " + duration(pdfRun.seconds) + ", statements " + duration(floor.statements),
                        "≤ " + fixed(kGoalPdfMsPerPage, 2) + " ms", yesNo(msPerPage <= kGoalPdfMsPerPage));
            summaryLine("batch report A, all three: peak" + at, fixed(allRun.peakMb, 0) + " MB",
                        fixed(allRun.peakMb / floor.peakMb, 1) + "× statements' " + fixed(floor.peakMb, 0) + " MB",
                        "≤ " + fixed(kGoalPeakMb, 0) + " MB", yesNo(allRun.peakMb <= kGoalPeakMb));
            summaryLine("batch report A, all three: peak, " + std::to_string(fewer) + " against " + std::to_string(stores) + " stores",
                        fixed(smallRun.peakMb, 0) + " MB", fixed(allRun.peakMb / smallRun.peakMb, 2) + "× at " + std::to_string(stores),
                        "flat", yesNo(allRun.peakMb <= smallRun.peakMb * 1.25));
            summaryLine("window report A: first page painted" + at, duration(firstPage),
                        fixed(firstPage / wholeInWindow, 3) + " of the whole report's " + duration(wholeInWindow),
                        "≤ " + fixed(kGoalFirstPageSeconds, 1) + " s", yesNo(firstPage <= kGoalFirstPageSeconds));
            return 0;
        }
        std::printf("report A over %d stores, one month, 500 materials\n", stores);
        std::printf("%-28s %10s %10s\n", "run", "time", "peak");
        const auto row = [](const char* what, const ChildRun& r) { std::printf("%-28s %9.2fs %7.0f MB\n", what, r.seconds, r.peakMb); };
        row("--csv", csvRun);
        row("--xls", xlsRun);
        row("--pdf", pdfRun);
        row("all three", allRun);
        std::printf("%-28s %9.2fs %7.0f MB   (%d stores)\n", "all three, fewer stores", smallRun.seconds, smallRun.peakMb, fewer);
        std::printf("%-28s %9.2fs %7.0f MB\n", "floor: statements alone", floor.statements, floor.peakMb);
        std::printf("floors: CSV %.2f s (%.2fx), XLS %.2f s (%.2fx); PDF %d pages, %.2f ms a page beyond the statements\n", csvFloor,
                    csvRun.seconds / csvFloor, xlsFloor, xlsRun.seconds / xlsFloor, pages, msPerPage);
        std::printf("window: first page painted after %.2f s of the %.2f s the whole report took (%.3f)\n", firstPage,
                    wholeInWindow, firstPage / wholeInWindow);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_batch: %s\n", e.what());
        return 1;
    }
    return 0;
}
