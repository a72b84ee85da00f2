/*
 * Builds and runs the SQL of one report run. setPeriod must be called before any statement is
 * built, since it fixes the date bounds and the trimmed material type that the clause helpers
 * read. The clause helpers compose statement text from the criteria, and eachRow runs each
 * statement on the context's connection, timing it and reporting it through statementDone. A
 * Failure raised while running or reading is retold, when the offending value can be found, with
 * the table, column and row it came from. The criteria, context and events are held by reference
 * and must outlive the object.
 */
#include "reports/ReportStatements.h"

#include "db/Dialect.h"
#include "platform/base/ValueKind.h"
#include "platform/sql/AdoConnection.h"
#include "reports/Numbers.h"
#include "core/Failure.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace vrm {

ReportStatements::ReportStatements(const ReportCriteria& criteria, const ReportContext& context,
                                   const ReportEvents& events)
    : m_criteria(criteria), m_context(context), m_events(events) {}

void ReportStatements::setPeriod(const QDate& begin, const QDate& end) {
    // An end on a month's last day compares below the first of the next month, so every time of
    // the last day is inside the period.
    beginLiteral = dayLiteral(begin, m_context.dialect);
    // The day after 9999/12/31 has no four-digit year, and SQL Server's datetime ends there.
    const QDate after = end.addDays(1);
    endComparison = after.year() <= 9999
                        ? QStringLiteral("< ") + dayLiteral(after, m_context.dialect)
                        : QStringLiteral("<= ") + QuotDate(QDateTime(end, QTime(23, 59, 59)), m_context.dialect);
    // Trimmed once here so typeClause and forEachMaterial compare the same value; an all-blank
    // type means every type.
    matType = m_criteria.matType.trimmed();
}

void ReportStatements::eachRow(const QString& sql, const std::function<void(const RecordSet&)>& row) {
    // The timer covers both the execute and reading every row; statementDone is only told after
    // success, since a failure rethrows before it.
    QElapsedTimer timer;
    timer.start();
    try {
        for (RecordSet rs = m_context.connection.execute(sql); !rs.isEOF(); rs.MoveNext()) row(rs);
    } catch (const Failure& f) {
        throw withTheRow(f);
    }
    if (m_events.statementDone) m_events.statementDone(sql, timer.nsecsElapsed());
}

namespace {

// "MatOrder 的 Qty 不是數字: '1,000' (StoreID=S01, MatName=麵粉, …)".
QString misfitText(const char* table, const char* column, const NamedValue& value, const QString& row) {
    const QString what = value.kind == ValueKind::Number ? QStringLiteral("不是數字")
                         : value.kind == ValueKind::Date ? QStringLiteral("不是日期")
                                                          : QStringLiteral("不在統計期間內");
    return QStringLiteral("%1 的 %2 %3: '%4' (%5)")
        .arg(QString::fromLatin1(table), QString::fromLatin1(column), what, value.value, row);
}

}  // namespace

Failure ReportStatements::withTheRow(const Failure& failure) {
    // namedValue yields the offending value and its kind from the message; a failure without one
    // passes on unchanged.
    const std::optional<NamedValue> named = namedValue(failure.description());
    if (!named) return failure;
    struct Place {
        bool date;  // a date column, else a number column
        const char* table;
        const char* column;
        const char* key;  // what else tells the row
    };
    static const Place places[] = {
        {false, "MatOrder", "Qty", "OrderNo , OrderDate"},
        {false, "MatOrder", "MatPrice", "OrderNo , OrderDate"},
        {false, "matio", "inQty", "OpDate"},
        {true, "MatOrder", "OrderDate", "OrderNo"},
        {true, "matio", "OpDate", "inQty"},
    };
    for (const Place& p : places) {
        // A number value is looked up only in number columns, any other kind only in date columns.
        if (p.date != (named->kind != ValueKind::Number)) continue;
        QString row;
        SkipOnFailure([&] {
            // For MatOrder.Qty and the value 1,000 this reads "Select StoreID , MatName , OrderNo
            // , OrderDate from MatOrder Where Qty = '1,000'".
            RecordSet rs = m_context.connection.execute(QStringLiteral("Select StoreID , MatName , %1 from %2 Where %3 = %4")
                                                    .arg(QString::fromLatin1(p.key), QString::fromLatin1(p.table),
                                                         QString::fromLatin1(p.column), QuotStr(named->value)));
            if (rs.isEOF()) return;
            QStringList parts;
            for (int i = 0; i < rs.fieldCount(); ++i) parts << rs.fieldName(i) + u'=' + fieldText(rs.value(i));
            row = parts.join(QStringLiteral(", "));
        });
        // No matching row here: the next place is tried, and the failure passes on unchanged when
        // none matches.
        if (row.isEmpty()) continue;
        // The first place that finds a row wins; the code and native code are kept, only the text
        // is replaced.
        return Failure(failure.code(), misfitText(p.table, p.column, *named, row), failure.nativeCode());
    }
    return failure;
}

QList<Material> ReportStatements::materials(const QString& select, const QString& orderBy) {
    // Grouped runs read the list once and return that copy afterwards, whatever select and orderBy
    // later calls pass; per-cell runs reread it and replace the copy each time.
    if (!perCell() && m_materials) return *m_materials;
    m_materials = readMaterials(select + typeClause() + orderBy);
    return *m_materials;
}

QList<Material> ReportStatements::readMaterials(const QString& sql) {
    QList<Material> list;
    eachRow(sql, [&](const RecordSet& rs) {
        const QString name = rs.text(QStringLiteral("MatName"));
        const QString price = rs.text(QStringLiteral("MatPrice"));
        try {
            // The price is read as text and converted here so that a non-number is reported with
            // its material's name.
            list.append({name, numberOf(price)});
        } catch (const Failure& f) {
            throw Failure(f.code(), misfitText("matlist", "MatPrice", {ValueKind::Number, price}, QStringLiteral("MatName=") + name));
        }
    });
    return list;
}

QString ReportStatements::orderNumberFilter(VrmClause clause) const {
    // The shift option, set only by an exact uppercase "Y", replaces the Like clause for every
    // clause choice: order numbers starting VRM but not VRM itself.
    if (m_criteria.shiftMatRpt == QStringLiteral("Y"))
        return QStringLiteral("   And Left(OrderNo,3) = 'VRM' ") + QStringLiteral("   And OrderNo <> 'VRM' ");
    // Otherwise the three spellings differ only in case and a trailing blank; each report picks
    // the one its statement text expects.
    switch (clause) {
    case VrmClause::NoTrailingBlank: return QStringLiteral("   And OrderNo Like 'VRM%'");
    case VrmClause::TrailingBlank: return QStringLiteral("   And OrderNo Like 'VRM%' ");
    case VrmClause::LowerCase: break;
    }
    return QStringLiteral(" and orderno Like 'VRM%' ");
}

QString ReportStatements::returnClause() const {
    // Set, only negative quantities (returns) are summed.
    return m_criteria.returnOnly ? QStringLiteral(" and qty < 0 ") : QString();
}

QString ReportStatements::typeClause() const {
    return matType.isEmpty() ? QString() : QStringLiteral(" Where mattype = ") + QuotStr(matType);
}

QString ReportStatements::forEachMaterial(const QString& select, const QString& groupBy, const QStringList& columns) const {
    // Only the lines of listed materials are summed: a line the report does not show is never read.
    const QString listed = QStringLiteral(" And MatName in ( Select ltrim(rtrim(MatName)) from matlist") + typeClause() +
                           QStringLiteral(" ) ");
    // For report E this gives "Select l.MatName as MatName , s.OpDate as OpDate , s.TQty as TQty
    // from matlist l inner join ( … ) s on s.MatName = ltrim(rtrim(l.MatName))".
    QString sql = QStringLiteral("Select l.MatName as MatName");
    for (const QString& column : columns) sql += QStringLiteral(" , s.") + column + QStringLiteral(" as ") + column;
    sql += QStringLiteral(" from matlist l inner join ( ") + select + listed + groupBy +
           QStringLiteral(" ) s on s.MatName = ltrim(rtrim(l.MatName))");
    // The type is filtered again on the outer list, so a list row of another type sharing a name
    // is not answered.
    if (!matType.isEmpty()) sql += QStringLiteral(" Where l.mattype = ") + QuotStr(matType);
    return sql;
}

}  // namespace vrm
