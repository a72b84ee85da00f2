#pragma once
// The SQL side of a report run: which way the figures are fetched, the period's literals, the
// clauses the reports' statements share, the material list, and running a statement on the
// run's connection. Internal to reports/.

#include "platform/base/Decimal.h"
#include "reports/ReportCriteria.h"
#include "reports/ReportRun.h"
#include "core/Failure.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vrm {

class AdoConnection;
class RecordSet;

struct Material {
    QString name;
    Decimal price;
    friend bool operator==(const Material&, const Material&) = default;
};

// Which of the order-number clauses a report writes when the site does not shift them.
enum class VrmClause {
    NoTrailingBlank,  // "   And OrderNo Like 'VRM%'"
    TrailingBlank,    // "   And OrderNo Like 'VRM%' "
    LowerCase,        // " and orderno Like 'VRM%' "
};

class ReportStatements {
public:
    ReportStatements(const ReportCriteria& criteria, const ReportContext& context, const ReportEvents& events);

    // Fixes the period: the literals below and the material type.
    void setPeriod(const QDate& begin, const QDate& end);
    // True when the figures come from a statement per store and material (the site's
    // ReportStatements=PerCell), false for a few grouped statements.
    bool perCell() const { return m_criteria.perCellStatements; }

    // Runs a statement and hands each of its rows to `row`.
    void eachRow(const QString& sql, const std::function<void(const RecordSet&)>& row);

    // The material list: the select, the material type clause and the order clause. Per cell
    // it is read each time, as every store section did; grouped, once per run.
    QList<Material> materials(const QString& select, const QString& orderBy);

    // The order-number clauses and the return clause.
    QString orderNumberFilter(VrmClause clause) const;
    QString returnClause() const;
    // The material type clause of a material list (" Where mattype = 'T'"), "" without a type.
    QString typeClause() const;
    // A grouped statement's sums for each material of the list. `select` is a select of
    // MatName and the named columns from a table with its where clause, `groupBy` its group by
    // clause; the select reads only lines of the listed materials, and its names are matched
    // with the list's by the database itself, as the per-cell statements' literals are (outer
    // blanks trimmed as QuotStr trims them). Rows answer MatName as the list holds it, once for
    // each list row of that name.
    QString forEachMaterial(const QString& select, const QString& groupBy, const QStringList& columns) const;

    // The period's bounds: its first day as a date literal (a date stored without a time of
    // day is a line of that day), and the comparison that ends it after every moment of its
    // last day ("< " the day after; "<= " its last second when no day follows 9999/12/31).
    QString beginLiteral;
    QString endComparison;
    QString matType;  // trimmed; empty for every type

private:
    // A failure over a value that is no number or no date (SQLite keeps any text in a column),
    // told again with the table, the column and the row it stands in.
    Failure withTheRow(const Failure& failure);
    // The material list's rows: the list price of each, a price that is no number told with its row.
    QList<Material> readMaterials(const QString& sql);

    const ReportCriteria& m_criteria;
    const ReportContext& m_context;
    const ReportEvents& m_events;
    std::optional<QList<Material>> m_materials;
};

}  // namespace vrm
