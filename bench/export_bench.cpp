// Exporting 100,000 lines of 35 cells (a long report A) as CSV and as an Excel 97-2003
// workbook, through the same functions as the preview's buttons. Each export runs in a child
// process of its own, so that its peak memory (ru_maxrss) is its own. The workbook is measured
// against its peers on the same lines: xlwt (bench/xlwt_export.py, from the lines of the CSV
// export, timed and measured in its own process from the lines in memory) and, where soffice
// is installed, LibreOffice converting the CSV export headless (the whole process).
// Usage: bench_export [rows] [--summary]
// --summary prints machine-readable SUMMARY lines instead of the table (bench/run).

#include "sheet/CsvExport.h"
#include "sheet/ReportSheet.h"
#include "sheet/XlsExport.h"
#include "core/Dialogs.h"

#include "PeakMemory.h"
#include "Summary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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
    sheet.document.setDocTableSep(QStringLiteral("|;"));
    sheet.addExportLine(QStringLiteral("分店：S001"));
    for (int r = 0; r < rows; ++r) {
        QString line = QStringLiteral("物料%1|%2").arg(r % 500).arg(10 + r % 90);
        for (int d = 0; d < 31; ++d) line += u'|' + ((r + d) % 3 == 0 ? QString::number((r * 7 + d) % 40) : QString());
        line += QStringLiteral("|%1|%2;").arg(r % 400).arg(QString::number(1000 + r % 9000 * 3));
        sheet.addExportLine(line);
    }
}

// A program run to its end: its exit status, wall time, peak memory (of it and the children it
// waited for) and what it wrote to standard output.
struct ChildRun {
    bool ok = false;
    double seconds = 0;
    long peakKb = 0;
    std::string out;
};

ChildRun runProgram(const QStringList& command) {
    std::vector<QByteArray> args;
    for (const QString& a : command) args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {};
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return {};
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// xlwt writing the lines of the CSV export, figures from the script itself.
Result xlwtExport(const QString& csv, const QString& path) {
    const ChildRun run = runProgram({QStringLiteral("/usr/bin/python3"), QStringLiteral(XLWT_EXPORT_SCRIPT), csv, path,
                                     QStringLiteral("35")});
    Result r;
    std::istringstream figures(run.out);
    if (!run.ok || !(figures >> r.seconds >> r.peakKb >> r.baseKb >> r.bytes)) return {};
    return r;
}

// LibreOffice converting the CSV export to a workbook: the whole headless process, after one
// conversion that makes its profile (a first start does more than a conversion).
Result libreOfficeExport(const QString& soffice, const QString& csv, const QTemporaryDir& dir) {
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo-profile"));
    const QString outDir = dir.filePath(QStringLiteral("lo"));
    QDir().mkpath(outDir);
    const auto convert = [&](const QString& source) {
        return runProgram({soffice, profile, QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
                           QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"), outDir, source});
    };
    const QString first = dir.filePath(QStringLiteral("first.csv"));
    QFile warm(first);
    if (warm.open(QIODevice::WriteOnly)) warm.write("a,b\r\n");
    warm.close();
    convert(first);
    const ChildRun run = convert(csv);
    Result r;
    r.bytes = QFileInfo(outDir + u'/' + QFileInfo(csv).completeBaseName() + QStringLiteral(".xls")).size();
    if (!run.ok || r.bytes <= 0) return {};
    r.seconds = run.seconds;
    r.peakKb = run.peakKb;
    return r;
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
    const QString programFolder = dir.path();  // no template here: a new workbook

    const QString csvPath = dir.filePath(QStringLiteral("a.csv"));
    const Result csv = measured(rows, [](const ReportSheet& s, const QString& p) { saveCsv(s, p); }, csvPath);
    const Result xls = measured(rows, [](const ReportSheet& s, const QString& p) { writeXls(s, p); }, dir.filePath(QStringLiteral("a.xls")));
    // The save button with a template: Report.xls in the program folder (a workbook of our own
    // here), the lines appended to a copy of it that then replaces the chosen file.
    {
        ReportSheet heading;
        heading.ResetPage(35);
        heading.addExportLine(QStringLiteral("總部月報表"));
        writeXls(heading, templateFile(programFolder));
    }
    const Result xlsTemplate = measured(rows, [&programFolder](const ReportSheet& s, const QString& p) { exportXls(s, p, programFolder); },
                                        dir.filePath(QStringLiteral("b.xls")));
    QFile::remove(templateFile(programFolder));
    if (csv.bytes <= 0 || xls.bytes <= 0 || xlsTemplate.bytes <= 0) {
        std::fprintf(stderr, "bench_export: an export failed\n");
        return 1;
    }
    // The peers write the lines of the CSV export.
    const Result xlwt = xlwtExport(csvPath, dir.filePath(QStringLiteral("xlwt.xls")));
    if (xlwt.bytes <= 0) {
        std::fprintf(stderr, "bench_export: xlwt did not write the workbook (is python3-xlwt installed?)\n");
        return 1;
    }
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const Result libreOffice = soffice.isEmpty() ? Result{} : libreOfficeExport(soffice, csvPath, dir);
    const bool haveLibreOffice = libreOffice.bytes > 0;
    if (!soffice.isEmpty() && !haveLibreOffice) std::fprintf(stderr, "bench_export: LibreOffice did not convert the lines\n");

    // The goals of time and memory are for 100,000 lines and judged only there: smaller runs
    // weigh fixed costs more. The ratios to the peers hold at any size.
    constexpr int kGoalRows = 100000;
    constexpr double kSecondsGoal = 0.25;
    constexpr double kAboveGoalMb = 40;
    const bool judged = rows == kGoalRows;
    const auto aboveMb = [](const Result& r) { return (r.peakKb - r.baseKb) / 1024.0; };
    const std::string at = judged ? "" : " at 100,000 lines";

    if (summary) {
        const auto peak = [&](const Result& r) {
            return fixed(r.peakKb / 1024.0, 0) + " MB, " + fixed(aboveMb(r), 0) + " above base";
        };
        const std::string size = std::to_string(rows) + " lines × 35 cells";
        summaryLine("CSV export, " + size, duration(csv.seconds));
        summaryLine("CSV export, peak memory", peak(csv));
        summaryLine("XLS export, " + size + ", vs CSV", duration(xls.seconds), fixed(xls.seconds / csv.seconds, 2),
                    "≤ " + fixed(kSecondsGoal, 2) + " s" + at, judged ? yesNo(xls.seconds <= kSecondsGoal) : "-");
        // Compared above the filled sheet, which both share; at least 1 MB below, not to divide by nothing.
        summaryLine("XLS export, peak memory, above base vs CSV", peak(xls),
                    fixed(double(xls.peakKb - xls.baseKb) / std::max(1024.0, double(csv.peakKb - csv.baseKb)), 1),
                    "≤ " + fixed(kAboveGoalMb, 0) + " MB above" + at, judged ? yesNo(aboveMb(xls) <= kAboveGoalMb) : "-");
        // The template's copy is written whole, then copied over the chosen file: twice the writing.
        summaryLine("XLS export into the template, vs a new workbook", duration(xlsTemplate.seconds),
                    fixed(xlsTemplate.seconds / xls.seconds, 2));
        summaryLine("XLS export into the template, peak memory", peak(xlsTemplate));
        summaryLine("xlwt 1.3, the same lines, from memory", duration(xlwt.seconds));
        summaryLine("xlwt 1.3, peak memory", peak(xlwt));
        summaryLine("XLS export vs xlwt 1.3", duration(xls.seconds), times(xlwt.seconds, xls.seconds, "faster", "slower"),
                    "≥ 10× faster", yesNo(xlwt.seconds >= 10 * xls.seconds));
        summaryLine("XLS export, memory above base vs xlwt 1.3", fixed(aboveMb(xls), 0) + " MB",
                    times(aboveMb(xlwt), aboveMb(xls), "less", "more"));
        if (haveLibreOffice) {
            summaryLine("LibreOffice headless, CSV export to xls, whole process", duration(libreOffice.seconds));
            summaryLine("LibreOffice headless, peak memory", fixed(libreOffice.peakKb / 1024.0, 0) + " MB");
            summaryLine("XLS export vs LibreOffice headless", duration(xls.seconds),
                        times(libreOffice.seconds, xls.seconds, "faster", "slower"), "≥ 10× faster",
                        yesNo(libreOffice.seconds >= 10 * xls.seconds));
        } else {
            summaryLine("XLS export vs LibreOffice headless", soffice.isEmpty() ? "not installed" : "failed", "-",
                        "≥ 10× faster", "-");
        }
        return 0;
    }
    std::printf("export of %d lines x 35 cells (plus a heading line)\n", rows);
    std::printf("%-22s %10s %10s %10s %14s\n", "writer", "seconds", "file MB", "peak MB", "above base MB");
    const auto line = [&](const char* name, const Result& r, bool hasBase) {
        std::printf("%-22s %10.3f %10.1f %10.1f %14s\n", name, r.seconds, r.bytes / 1048576.0, r.peakKb / 1024.0,
                    hasBase ? fixed(aboveMb(r), 1).c_str() : "-");
    };
    line("CSV", csv, true);
    line("XLS", xls, true);
    line("XLS into the template", xlsTemplate, true);
    line("xlwt 1.3", xlwt, true);
    if (haveLibreOffice) line("LibreOffice (process)", libreOffice, false);
    else std::printf("%-22s %s\n", "LibreOffice", soffice.isEmpty() ? "not installed" : "failed");
    std::printf("XLS: %.3f s (goal <= %.2f s%s), %.1f MB above the sheet (goal <= %.0f MB%s)\n", xls.seconds,
                kSecondsGoal, at.c_str(), aboveMb(xls), kAboveGoalMb, at.c_str());
    std::printf("XLS against xlwt: %s, memory %s (goal >= 10x faster)\n", times(xlwt.seconds, xls.seconds, "faster", "slower").c_str(),
                times(aboveMb(xlwt), aboveMb(xls), "less", "more").c_str());
    if (haveLibreOffice)
        std::printf("XLS against LibreOffice: %s (goal >= 10x faster)\n",
                    times(libreOffice.seconds, xls.seconds, "faster", "slower").c_str());
    std::printf("XLS with %d lines continues on REPORT2 past 65,535 lines per sheet.\n", rows);
    return 0;
}
