#pragma once
// What a report run is asked for: the criteria of the main window (or of the batch command),
// independent of where they were typed, and the five reports' fixed names.

#include "db/Dates.h"
#include "db/StoreRowKind.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vrm {

// One row of the store grid: a store, or a zone row (its ID is the zone code).
struct StoreRow {
    QString id;
    StoreRowKind kind = StoreRowKind::Store;
    bool selected = false;
};

struct ReportCriteria {
    QString dateBText;  // the period's ends as typed in the date boxes
    QString dateEText;
    QString matType;     // the material type; empty for all types
    QList<StoreRow> stores;  // every row of the store grid, in grid order
    bool returnOnly = false;  // only return lines (negative quantities)
    bool price2 = false;      // prices with two decimals when not whole
    bool skipZero = false;    // leave out rows whose quantity (report C: amount) is 0
    QString shiftMatRpt = QStringLiteral("N");  // the site's order-number filter
    QString amountPicture = QStringLiteral("#,##0");
    QString programName;  // the executable's name, for the program tag of the footer
    // The figures from a statement per store and material instead of one grouped statement per
    // store section, or per report for D and E (the site's ReportStatements=PerCell); the same
    // figures either way.
    bool perCellStatements = false;
};

enum class Report { A, B, C, D, E };

struct ReportNames {
    QString title;       // the page title
    QString tagSuffix;   // after the program name in the footer
    QString errorLabel;  // failures are logged under it
};

// The fixed names of a report.
const ReportNames& reportNames(Report report);

// The export columns of a report over a period of `days` days: reports A, D and E have a cell
// a day, B always 35 and C 10.
int exportColumns(Report report, int days);

// The letter of a report ("A" to "E"), and the report of a letter (any case).
QString reportLetter(Report report);
bool reportOfLetter(const QString& letter, Report& report);

// The period of the date boxes, read in the site's date format, in `begin` and `end`; "" when
// both are set and in order, otherwise the message for the status line. A date that cannot be
// read is a Failure.
QString periodProblem(const ReportCriteria& criteria, const DateFormat& dates, QDate& begin, QDate& end);

// Whether a value of the site's ReportStatements setting asks for the per-cell statements
// ("PerCell", in any case); anything else means the grouped ones.
bool perCellSetting(const QString& value);

// The criteria check every report runs first: "" when the run may go on, otherwise the
// message for the status line. A date that cannot be read is a Failure.
QString criteriaProblem(const ReportCriteria& criteria, const DateFormat& dates);

}  // namespace vrm
