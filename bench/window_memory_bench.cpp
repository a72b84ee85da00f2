// Peak memory of report A for every store of the large demo database (200 stores, 500
// materials, one month), run two ways with the same criteria:
//   batch:  into a plain ReportSheet, as vrm604-report runs it;
//   window: into the sheet of the preview window PreviewWindow on the offscreen platform, as the
//           main window's button runs it, and then shown (the first page painted) and left.
// Each way runs in a child process of its own (this program again, with --child), which reads
// its peak resident memory (VmHWM of /proc/self/status) once the report is done, so that one
// way's peak cannot hide the other's. Both ways use a QApplication, as both programs do. The
// children also tell the page count and a digest of the export lines, which must agree.
// The window's peak is given twice: when the report is written to its sheet, and after the
// window was shown. A third child shows the window with nothing written to its sheet: what
// showing costs by itself (the widgets' code, the font of the Chinese captions, the backing
// store), which in the program the main window has mostly paid already.
//
// Usage: bench_window_memory [--stores N] [--materials N] [--summary]
//   --stores/--materials are handed to make-demo-db (default: its large size).
//   --summary prints machine-readable SUMMARY lines instead of the table (bench/run).
// Internal: bench_window_memory --child batch|window|empty --db FILE

#include "db/Dialect.h"
#include "platform/engine/RecordSet.h"
#include "platform/sql/AdoConnection.h"
#include "sheet/ReportSheet.h"
#include "ui/preview/PreviewWindow.h"
#include "reports/ReportRun.h"
#include "core/Dialogs.h"

#include "DemoCriteria.h"
#include "PeakMemory.h"
#include "Summary.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

using namespace vrm;

namespace {

// The goal: the window's peak at most this much above the batch run's. The batch run's own
// peak is small now that pages and lines wait in temporary files, so the widgets' fixed cost
// (some 10 MB, the empty preview shown) weighs more in the ratio.
constexpr double kGoalRatio = 1.5;

// The sheet the window path writes to: the one the preview window holds.
ReportSheet& sheetOf(PreviewWindow& window) { return window.sheet(); }

// What a child tells: its peak when the report is written and after the window was shown (the
// same for the batch run), and what the report made (to check both ways made the same).
struct ChildResult {
    long reportPeakKb = 0;
    long shownPeakKb = 0;
    int stores = 0;
    int pages = 0;
    int lines = 0;
    QByteArray digest;
};

// Read after the peak is taken, row by row, so that checking adds nothing to it.
QByteArray digestOf(const ReportSheet& sheet) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    ExportReader reader(sheet);
    std::vector<QStringView> cells;
    while (reader.next(cells)) {
        QStringList row;
        for (const QStringView cell : cells) row.append(cell.toString());
        hash.addData(row.join(QChar(0x1f)).toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    return hash.result().toHex();
}

// Shows the window as the main window does (maximised), lets it paint, and leaves it.
void showAndLeave(PreviewWindow& window) {
    window.setModalStep([](PreviewWindow& w) {
        w.show();
        QCoreApplication::processEvents();
        w.repaint();
        QCoreApplication::processEvents();
        w.leave();
    });
    window.showPreview();
}

int runChild(const QString& way, const QString& dbPath) {
    auto db = bench::openSqlite(dbPath);
    const ReportCriteria criteria = bench::firstMonthEveryStore(*db);
    const ReportEvents events;

    std::unique_ptr<ReportSheet> plain;
    std::unique_ptr<PreviewWindow> window;
    ReportSheet* sheet = nullptr;
    if (way == QStringLiteral("batch")) {
        plain = std::make_unique<ReportSheet>();
        sheet = plain.get();
    } else if (way == QStringLiteral("window") || way == QStringLiteral("empty")) {
        window = std::make_unique<PreviewWindow>();
        sheet = &sheetOf(*window);
    } else {
        std::fprintf(stderr, "bench_window_memory: unknown way %s\n", qPrintable(way));
        return 2;
    }
    // "empty": the window shown with nothing written to its sheet, for what showing costs alone.
    const ReportContext context{*db, dialectFor(db->provider(), db->connectionString), bench::kSiteDates};
    if (way != QStringLiteral("empty") &&
        produceReport(Report::A, criteria, context, *sheet, events) != ReportOutcome::Finished) {
        std::fprintf(stderr, "bench_window_memory: report A did not finish (%s)\n", qPrintable(way));
        return 1;
    }
    const long reportPeakKb = vmHwmKb();
    if (window) showAndLeave(*window);
    const long shownPeakKb = vmHwmKb();
    std::printf("CHILD\t%ld\t%ld\t%lld\t%d\t%d\t%s\n", reportPeakKb, shownPeakKb,
                static_cast<long long>(criteria.stores.size()), sheet->document.DocPageCount(), sheet->exportRowCount(),
                digestOf(*sheet).constData());
    std::fflush(stdout);
    return 0;
}

std::optional<ChildResult> measured(const QString& way, const QString& dbPath) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), way, QStringLiteral("--db"), dbPath});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return std::nullopt;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != 7 || f.at(0) != "CHILD") continue;
        return ChildResult{f.at(1).toLong(), f.at(2).toLong(), f.at(3).toInt(), f.at(4).toInt(), f.at(5).toInt(), f.at(6)};
    }
    return std::nullopt;
}

std::string megabytes(long kb) { return fixed(kb / 1024.0, 1) + " MB"; }

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    installDialogs(std::make_unique<StderrDialogs>());
    const QStringList args = app.arguments();

    QString childWay, childDb;
    QStringList generatorArgs{QStringLiteral("--size"), QStringLiteral("large")};
    bool summary = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QStringLiteral("--summary")) summary = true;
        else if (a == QStringLiteral("--child") && hasValue) childWay = args.at(++i);
        else if (a == QStringLiteral("--db") && hasValue) childDb = args.at(++i);
        else if ((a == QStringLiteral("--stores") || a == QStringLiteral("--materials")) && hasValue)
            generatorArgs << a << args.at(++i);
        else {
            std::fprintf(stderr, "usage: bench_window_memory [--stores N] [--materials N] [--summary]\n");
            return 2;
        }
    }
    if (!childWay.isEmpty()) return runChild(childWay, childDb);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chain.db"));
    if (QProcess::execute(QStringLiteral(MAKE_DEMO_DB_EXE), generatorArgs + QStringList{QStringLiteral("--out"), path}) != 0) {
        std::fprintf(stderr, "bench_window_memory: the demo database could not be made\n");
        return 1;
    }

    const std::optional<ChildResult> batch = measured(QStringLiteral("batch"), path);
    const std::optional<ChildResult> window = measured(QStringLiteral("window"), path);
    const std::optional<ChildResult> empty = measured(QStringLiteral("empty"), path);
    if (!batch || !window || !empty) {
        std::fprintf(stderr, "bench_window_memory: a run failed (%s)\n", !batch ? "batch" : !window ? "window" : "empty");
        return 1;
    }
    // What showing costs: after the report, and in a window with nothing written to its sheet.
    const long showKb = window->shownPeakKb - window->reportPeakKb;
    const long emptyShowKb = empty->shownPeakKb - empty->reportPeakKb;
    const bool same = batch->pages == window->pages && batch->lines == window->lines && batch->digest == window->digest;
    const long batchKb = batch->reportPeakKb;
    struct Figure {
        std::string what;
        long kb;
    };
    // The window's two figures: when the report is written to its sheet, and once the window has
    // shown it (its widgets, backing store and the glyphs of a painted page come on top).
    const Figure windowFigures[] = {{"window: report written to the preview window's sheet", window->reportPeakKb},
                                    {"window: then shown, first page painted", window->shownPeakKb}};
    const auto ratioOf = [&](long kb) { return double(kb) / double(batchKb); };
    const std::string made = std::to_string(batch->pages) + " pages, " + std::to_string(batch->lines) + " export lines";

    if (summary) {
        const std::string what = "report A, " + std::to_string(batch->stores) + " stores, peak memory, ";
        summaryLine(what + "batch: a plain ReportSheet", megabytes(batchKb));
        for (const Figure& f : windowFigures)
            summaryLine(what + f.what, megabytes(f.kb), fixed(ratioOf(f.kb), 3) + " of batch",
                        "<= " + fixed(kGoalRatio, 2) + " of batch", yesNo(ratioOf(f.kb) <= kGoalRatio));
        summaryLine("report A, what showing the preview adds to the window's peak", "+" + megabytes(showKb),
                    "+" + megabytes(emptyShowKb) + " with an empty sheet");
        summaryLine("report A, window and batch make the same document and export (" + made + ")", yesNo(same), "-",
                    "yes", yesNo(same));
        return 0;
    }
    std::printf("report A, %d stores, every store chosen: %s\n", batch->stores, made.c_str());
    std::printf("%-44s %8s %9s %8s %4s\n", "peak resident memory (VmHWM)", "MB", "of batch", "goal", "met");
    std::printf("%-44s %8.1f %9s\n", "batch: a plain ReportSheet", batchKb / 1024.0, "-");
    for (const Figure& f : windowFigures)
        std::printf("%-44s %8.1f %9.3f %8s %4s\n", f.what.c_str(), f.kb / 1024.0, ratioOf(f.kb),
                    ("<= " + fixed(kGoalRatio, 2)).c_str(), yesNo(ratioOf(f.kb) <= kGoalRatio).c_str());
    std::printf("showing the preview raised the peak by %.1f MB; with an empty sheet by %.1f MB\n", showKb / 1024.0,
                emptyShowKb / 1024.0);
    std::printf("same document and export both ways: %s\n", yesNo(same).c_str());
    return same ? 0 : 1;
}
