#include "reports/ReportStatements.h"

#include "db/Dialect.h"
#include "platform/sql/AdoConnection.h"
#include "reports/Numbers.h"
#include "startup/Failure.h"

#include <QElapsedTimer>

namespace vrm {

ReportStatements::ReportStatements(const ReportCriteria& criteria, const ReportContext& context,
                                   const ReportEvents& events)
    : m_criteria(criteria), m_context(context), m_events(events) {}

void ReportStatements::setPeriod(const QDate& begin, const QDate& end) {
    beginLiteral = QuotDate(begin, m_context.dialect);
    afterEndLiteral = QuotDate(end.addDays(1), m_context.dialect);
    matType = m_criteria.matType.trimmed();
}

QString ReportStatements::dayOf(const QString& column) const { return DayOf(column, m_context.dialect); }

void ReportStatements::eachRow(const QString& sql, const std::function<void(const RecordSet&)>& row) {
    QElapsedTimer timer;
    timer.start();
    gSQL = sql;
    try {
        for (RecordSet rs = m_context.connection.execute(gSQL); !rs.isEOF(); rs.MoveNext()) row(rs);
    } catch (const Failure& f) {
        throw withTheRow(f);
    }
    if (m_events.statementDone) m_events.statementDone(timer.nsecsElapsed());
}

Failure ReportStatements::withTheRow(const Failure& failure) {
    struct Place {
        const char* marker;  // how the database's functions name such a value
        const char* table;
        const char* column;
        const char* key;     // what else tells the row
        const char* what;
    };
    static const Place places[] = {
        {"不是數字的值: '", "MatOrder", "Qty", "OrderNo , OrderDate", "不是數字"},
        {"不是數字的值: '", "matio", "inQty", "OpDate", "不是數字"},
        {"不是日期的值: '", "MatOrder", "OrderDate", "OrderNo", "不是日期"},
        {"不是日期的值: '", "matio", "OpDate", "inQty", "不是日期"},
    };
    const QString& text = failure.description();
    for (const Place& p : places) {
        const qsizetype at = text.indexOf(QString::fromUtf8(p.marker));
        if (at < 0) continue;
        const qsizetype from = at + QString::fromUtf8(p.marker).size();
        const QString value = text.mid(from, text.lastIndexOf(u'\'') - from);
        QString row;
        SkipOnFailure([&] {
            RecordSet rs = m_context.connection.execute(QStringLiteral("Select StoreID , MatName , %1 from %2 Where %3 = %4")
                                                    .arg(QString::fromLatin1(p.key), QString::fromLatin1(p.table),
                                                         QString::fromLatin1(p.column), QuotStr(value)));
            if (rs.isEOF()) return;
            QStringList parts;
            for (int i = 0; i < rs.fieldCount(); ++i) parts << rs.fieldName(i) + u'=' + fieldText(rs.value(i));
            row = parts.join(QStringLiteral(", "));
        });
        if (row.isEmpty()) continue;
        return Failure(failure.code(),
                       QStringLiteral("%1 的 %2 %3: '%4' (%5)")
                           .arg(QString::fromLatin1(p.table), QString::fromLatin1(p.column), QString::fromUtf8(p.what), value, row),
                       failure.nativeCode());
    }
    return failure;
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
