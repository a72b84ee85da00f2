#pragma once
// The pieces the five reports share: one run's inputs, the statements, the section heading,
// material list, day cells, rows, totals and export mirroring. Internal to reports/.

#include "reports/ReportCriteria.h"
#include "reports/ReportRun.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vrm {

class AdoConnection;
class RecordSet;
class ReportSheet;

// The table shades: yellow, red in the low byte.
inline constexpr quint32 kYellow = 0x00FFFF;

struct Material {
    QString name;
    double price = 0;
};

// Which of the order-number clauses a report writes when the site does not shift them.
enum class VrmClause {
    NoTrailingBlank,  // "   And OrderNo Like 'VRM%'"
    TrailingBlank,    // "   And OrderNo Like 'VRM%' "
    LowerCase,        // " and orderno Like 'VRM%' "
};

class ReportWriter {
public:
    ReportWriter(Report report, const ReportCriteria& criteria, AdoConnection& connection, ReportSheet& sheet,
                 const ReportEvents& events);

    // Steps before the document: the date boxes' check. False after a status-line message.
    bool readPeriod();
    // The preview's reset with the export column count, the title and the program tag; then
    // the document's orientation, begin, body font (when given), bold off and separators.
    void beginDocument(int exportColumns, bool landscape, const QString& bodyFont, int pageColumns);
    void endDocument();

    // Runs a statement built in gSQL and hands each of its rows to `row`.
    void eachRow(const QString& sql, const std::function<void(const RecordSet&)>& row);
    // Runs a per-day statement (reports A, D and E) into a new day row: `dateField` gives the
    // day, TQty the quantity, `amountOf` the amount of a result row of that quantity.
    struct DayRow dayRow(const QString& sql, const QString& dateField,
                         const std::function<double(const RecordSet&, double)>& amountOf);

    // The material list with its order clause; empty when no material is listed.
    QList<Material> materials(const QString& select, const QString& orderBy);

    // A paragraph, mirrored; a blank export line.
    void paragraph(const QString& text);
    void blankExportLine();
    // Space below the cursor, twips.
    void skip(int twips);
    // "分店：…" (or nothing when `store` is not given) and "統計期間：…" at size 12 on the left,
    // 200 twips of space, then the table font, centred, and the yellow title row.
    void heading(const std::optional<QString>& store, const QString& separator, double tableFontSize,
                 const QString& format, const QString& titles);
    // A data row under the titles, mirrored.
    void tableRow(const QString& format, const QString& titles, const QString& row,
                  std::optional<quint32> headerShade = kYellow);
    // 150 twips of space, size 12, the text, mirrored.
    void totalLine(const QString& text);

    // Day columns: the table format with one day column per day, and the titles.
    QString dayFormat(const QString& first, const QString& day, const QString& last) const;
    QString dayTitles() const;
    // The day index of a date field (0 for the first day of the period).
    int dayIndex(const QVariant& dateField) const;

    // The start of the per-day order statement of reports A and D: the sums by order date
    // within the period.
    QString dailyOrderSums() const;
    // The order-number clauses and the return clause.
    QString orderNumberFilter(VrmClause clause) const;
    QString returnClause() const;
    // The material type clause of a material list (" Where mattype = 'T'"), "" without a type.
    QString typeClause() const;

    QString priceText(double price) const;
    QString amountText(double amount) const;
    // Whether the zero option drops a row of this quantity (report C: amount).
    bool dropped(double value) const;

    // The selected store rows in grid order, zone rows included or not.
    QList<StoreRow> selectedStores(bool withZones) const;

    const ReportCriteria& criteria;
    ReportSheet& sheet;
    const ReportEvents& events;
    QDate begin;
    QDate end;
    // The period's ends as date literals of the connection's dialect, made once per run.
    QString beginLiteral;
    QString endLiteral;
    int days = 0;
    QString matType;

private:
    Report m_report;
    AdoConnection& m_connection;
};

// The amount of a per-day order row: its TAmt field.
double orderAmount(const RecordSet& rs, double qty);

// One report's sections, after the document has begun; false when it ends without a document
// (empty material list or a stop message).
bool writeReportA(ReportWriter& w);
bool writeReportB(ReportWriter& w);
bool writeReportC(ReportWriter& w);
bool writeReportD(ReportWriter& w);
bool writeReportE(ReportWriter& w);

// A row of day cells for one material (reports A, D and E): adds each result row's quantity
// to its day, and keeps the row's total quantity and amount.
struct DayRow {
    explicit DayRow(int days) : cells(days) {}
    QList<std::optional<double>> cells;
    double quantity = 0;
    double amount = 0;
    void add(int day, double qty, double amt);
    // "|cell" for every day; an empty cell for a day without rows (and, with `blankZero`, a
    // day whose quantity is 0).
    QString text(bool blankZero) const;
};

}  // namespace vrm
