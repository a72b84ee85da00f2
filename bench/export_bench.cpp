// Exporting 100,000 lines of 35 cells (a long report A) as CSV and as an Excel 97-2003
// workbook, through the same functions as the preview's buttons. Each export runs in a child
// process of its own, so that its peak memory (ru_maxrss) is its own.
// Usage: bench_export [rows] [--summary]
// --summary prints machine-readable SUMMARY lines instead of the table (bench/run).

#include "preview/CsvExport.h"
#include "preview/ReportSheet.h"
#include "preview/XlsExport.h"
#include "startup/Globals.h"
#include "startup/Dialogs.h"

#include "PeakMemory.h"
#include "Summary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace vrm;

namespace {

struct Result {
    double seconds = 0;
    long peakKb = 0;
    long baseKb = 0;
    long long bytes = 0;
};

// A report-A-like sheet: a heading, then rows of a name, a price, 31 days, a total and an amount.
void fill(ReportSheet& sheet, int rows) {
    sheet.ResetPage(35);
    sheet.vsp.setDocTableSep(QStringLiteral("|;"));
    sheet.AddFGLine(QStringLiteral("分店：S001"));
    for (int r = 0; r < rows; ++r) {
        QString line = QStringLiteral("物料%1|%2").arg(r % 500).arg(10 + r % 90);
        for (int d = 0; d < 31; ++d) line += u'|' + ((r + d) % 3 == 0 ? QString::number((r * 7 + d) % 40) : QString());
        line += QStringLiteral("|%1|%2;").arg(r % 400).arg(QString::number(1000 + r % 9000 * 3));
        sheet.AddFGLine(line);
    }
}

// Runs one export in a child process and reads back its figures through a pipe.
Result measured(int rows, const std::function<void(const ReportSheet&, const QString&)>& exportTo, const QString& path) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        ReportSheet sheet;
        fill(sheet, rows);
        Result r;
        r.baseKb = maxRssKb();
        QElapsedTimer timer;
        timer.start();
        exportTo(sheet, path);
        r.seconds = timer.nsecsElapsed() / 1e9;
        r.peakKb = maxRssKb();
        r.bytes = QFileInfo(path).size();
        if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Result r;
    if (read(fds[0], &r, sizeof r) != sizeof r) r = {};
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    installDialogs(std::make_unique<StderrDialogs>());
    int rows = 100000;
    bool summary = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--summary") == 0) summary = true;
        else if (std::atoi(argv[i]) > 0) rows = std::atoi(argv[i]);
        else {
            std::fprintf(stderr, "usage: %s [rows] [--summary]\n", argv[0]);
            return 2;
        }
    }
    QTemporaryDir dir;
    gAppPath = dir.path();  // no template here: a new workbook

    const Result csv = measured(rows, [](const ReportSheet& s, const QString& p) { saveCsv(s, p); }, dir.filePath(QStringLiteral("a.csv")));
    const Result xls = measured(rows, [](const ReportSheet& s, const QString& p) { Save2XLS(s, p); }, dir.filePath(QStringLiteral("a.xls")));
    if (csv.bytes <= 0 || xls.bytes <= 0) {
        std::fprintf(stderr, "bench_export: an export failed\n");
        return 1;
    }

    if (summary) {
        // XLS against CSV, its peer: the same lines through the other button.
        const auto peak = [](const Result& r) {
            return fixed(r.peakKb / 1024.0, 0) + " MB, " + fixed((r.peakKb - r.baseKb) / 1024.0, 0) + " above base";
        };
        const std::string size = std::to_string(rows) + " lines × 35 cells";
        summaryLine("CSV export, " + size, duration(csv.seconds));
        summaryLine("CSV export, peak memory", peak(csv));
        summaryLine("XLS export, " + size + ", vs CSV", duration(xls.seconds), fixed(xls.seconds / csv.seconds, 2));
        // Compared above the filled sheet, which both share; at least 1 MB below, not to divide by nothing.
        summaryLine("XLS export, peak memory, above base vs CSV", peak(xls),
                    fixed(double(xls.peakKb - xls.baseKb) / std::max(1024.0, double(csv.peakKb - csv.baseKb)), 1));
        return 0;
    }
    std::printf("export of %d lines x 35 cells (plus a heading line)\n", rows);
    std::printf("%-10s %10s %14s %16s %12s\n", "format", "seconds", "file MB", "peak MB", "above base MB");
    for (const auto& [name, r] : {std::pair{"CSV", csv}, std::pair{"XLS", xls}})
        std::printf("%-10s %10.3f %14.1f %16.1f %12.1f\n", name, r.seconds, r.bytes / 1048576.0, r.peakKb / 1024.0,
                    (r.peakKb - r.baseKb) / 1024.0);
    std::printf("XLS with %d lines continues on REPORT2 past 65,535 lines per sheet.\n", rows);
    return 0;
}
