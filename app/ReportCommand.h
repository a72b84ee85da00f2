#pragma once
// The batch command vrm604-report: the window's reports run from the command line, for
// month-end runs from cron or a script, written as PDF, CSV and XLS files or printed. The
// criteria come from the options; the run, the document and the exports are the window's.

#include "core/Site.h"
#include "db/Session.h"
#include "reports/ReportCriteria.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace vrm {

class PrintDocument;

// Exit codes of the command.
namespace ExitCode {
inline constexpr int Written = 0;
inline constexpr int NothingWritten = 1;  // nothing to write, or refused (rights, criteria, a period too long for --xls)
inline constexpr int BadUsage = 2;
inline constexpr int Failed = 3;
}  // namespace ExitCode

// A usage error: one line that says what is wrong.
struct UsageError : std::runtime_error {
    explicit UsageError(const QString& line) : std::runtime_error(line.toStdString()), text(line) {}
    QString text;
};

struct ReportCommand {
    bool help = false;
    bool version = false;
    Report report = Report::A;
    QString from, to;         // as typed
    QString matType;
    QStringList stores;       // first-column values of the store grid
    bool allStores = false;
    bool returnOnly = false;
    std::optional<bool> price2;    // nothing: as the window left it
    std::optional<bool> skipZero;  // nothing: as the window left it
    QString pdf, csv, xls;
    bool print = false;
    QString printer;          // empty: the default printer
};

// Reads the options (without the program name); a UsageError when they make no command.
ReportCommand parseReportCommand(const QStringList& args);

// The text of --help.
QString reportCommandHelp();

// Prints the document (the whole of it) on the named printer ("" for the default); a failure
// is thrown. Supplied by the program, which links the printing support.
using PrintHook = std::function<void(const PrintDocument&, const QString& printer)>;

// Runs the command after start-up (settings, catalogue, connection, rights) on the session's
// database: the criteria are checked and completed from the store list and the window's
// options, the report is produced and written. Messages go to standard error in the window's
// words; answers the exit code.
int runReportCommand(const Site& site, const Session& session, const ReportCommand& command, const PrintHook& print);

// Whether the command's outputs need the report's pages: a PDF or printing does; the CSV and
// the workbook are made of the export lines alone, so a run of only those lays out no page.
bool commandNeedsPages(const ReportCommand& command);

// The criteria of the command against the store list, the site's settings and its order-number
// filter (readShiftMatRpt): the dates as the date boxes take them, the stores chosen, the
// options. A UsageError for a date that is no date or a store that is not listed.
ReportCriteria commandCriteria(const ReportCommand& command, const QList<StoreRow>& storeList, const Site& site,
                               const QString& shiftMatRpt);

}  // namespace vrm
