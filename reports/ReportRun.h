#pragma once
// Producing a report: from the criteria to a finished document on a report sheet, reading the
// order and material tables through a connection. The same run serves the main window and
// the batch command; they differ in how they show the messages and what they do with the sheet.

#include "db/Dates.h"
#include "db/Dialect.h"
#include "db/Session.h"
#include "reports/ReportCriteria.h"

#include <QStringList>

#include <functional>

namespace vrm {

class AdoConnection;
class ReportSheet;

// Where and how a run reads, beside what it is asked for: the connection it runs every
// statement on, that connection's SQL dialect (date literals, the day of a date column, the
// parameter lookup), and the site's date format that the date boxes' texts are read in.
struct ReportContext {
    AdoConnection& connection;
    DialectRow dialect;
    DateFormat dates;
};

// The context of the program's session: its shared connection and dialect, and the site's
// date format. A session without its connection is a Failure.
ReportContext reportContext(const Session& session, const DateFormat& siteDates);

// How a run speaks to its user while it works.
struct ReportEvents {
    // A message for the status line.
    std::function<void(const QString&)> status;
    // Report E: the material it is working on; the caller may let window events run here.
    std::function<void(const QString&)> progress;
    // A message that waits for the user (report D without a store).
    std::function<void(const QString&)> notice;
    // Told after each statement: its text and the time it took to run and read its rows,
    // nanoseconds.
    std::function<void(const QString& statement, qint64 nanoseconds)> statementDone;
    // Reports A, B and C: the store section whose figures are being read, the `number`th of
    // `count`.
    std::function<void(const QString& store, int number, int count)> storeProgress;
    // Asked between store sections and between materials: true ends the run there
    // (ReportOutcome::Cancelled). The caller may let window events run here. Unset: never.
    std::function<bool()> stopRequested;
};

// The progress line of a store section: "列印中.... 分店：S01 (3/203)".
QString storeProgressText(const QString& store, int number, int count);

enum class ReportOutcome {
    Finished,    // the document has ended: show or write it
    Stopped,     // nothing to show: a message said why (the period, no store chosen)
    NoMaterial,  // nothing to show: the status line said that no material has the type (or none is listed)
    Cancelled,   // nothing to show: the caller's stopRequested asked to stop; the sheet holds an unfinished document
};

// Why the report cannot run while the order table lacks these columns (as the order table's
// upgrade answers them), "" when it can: reports A to D value the order lines at their
// MatPrice, report E reads no order line. Run, it would only fail on the missing column.
QString lackingColumnRefusal(Report report, const QStringList& orderTableLacks);

// Runs the report from its date check to the end of its document. Every statement runs on the
// context's connection. Failures (database, conversion) are thrown; the
// sheet then holds an unfinished document that the next run replaces.
ReportOutcome produceReport(Report report, const ReportCriteria& criteria, const ReportContext& context,
                            ReportSheet& sheet, const ReportEvents& events);

}  // namespace vrm
