#include "reports/ReportStatements.h"

#include "db/Dialect.h"
#include "platform/AdoConnection.h"
#include "reports/Numbers.h"

#include <QElapsedTimer>

namespace vrm {

ReportStatements::ReportStatements(const ReportCriteria& criteria, AdoConnection& connection, const ReportEvents& events)
    : m_criteria(criteria), m_connection(connection), m_events(events) {}

void ReportStatements::setPeriod(const QDate& begin, const QDate& end) {
    beginLiteral = QuotDate(begin);
    afterEndLiteral = QuotDate(end.addDays(1));
    matType = m_criteria.matType.trimmed();
}

void ReportStatements::eachRow(const QString& sql, const std::function<void(const RecordSet&)>& row) {
    QElapsedTimer timer;
    timer.start();
    gSQL = sql;
    for (RecordSet rs = m_connection.execute(gSQL); !rs.isEOF(); rs.MoveNext()) row(rs);
    if (m_events.statementDone) m_events.statementDone(timer.nsecsElapsed());
}

QList<Material> ReportStatements::materials(const QString& select, const QString& orderBy) {
    if (!perCell() && m_materials) return *m_materials;
    QList<Material> list;
    eachRow(select + typeClause() + orderBy, [&](const RecordSet& rs) {
        list.append({rs.text(QStringLiteral("MatName")), numberOf(rs.text(QStringLiteral("MatPrice")))});
    });
    m_materials = list;
    return list;
}

QString ReportStatements::orderNumberFilter(VrmClause clause) const {
    if (m_criteria.shiftMatRpt == QStringLiteral("Y"))
        return QStringLiteral("   And Left(OrderNo,3) = 'VRM' ") + QStringLiteral("   And OrderNo <> 'VRM' ");
    switch (clause) {
    case VrmClause::NoTrailingBlank: return QStringLiteral("   And OrderNo Like 'VRM%'");
    case VrmClause::TrailingBlank: return QStringLiteral("   And OrderNo Like 'VRM%' ");
    case VrmClause::LowerCase: break;
    }
    return QStringLiteral(" and orderno Like 'VRM%' ");
}

QString ReportStatements::returnClause() const {
    return m_criteria.returnOnly ? QStringLiteral(" and qty < 0 ") : QString();
}

QString ReportStatements::typeClause() const {
    return matType.isEmpty() ? QString() : QStringLiteral(" Where mattype = ") + QuotStr(matType);
}

QString ReportStatements::forEachMaterial(const QString& grouped, const QStringList& columns) const {
    QString sql = QStringLiteral("Select l.MatName as MatName");
    for (const QString& column : columns) sql += QStringLiteral(" , s.") + column + QStringLiteral(" as ") + column;
    sql += QStringLiteral(" from matlist l inner join ( ") + grouped +
           QStringLiteral(" ) s on s.MatName = ltrim(rtrim(l.MatName))");
    if (!matType.isEmpty()) sql += QStringLiteral(" Where l.mattype = ") + QuotStr(matType);
    return sql;
}

}  // namespace vrm
