// Report C: for each chosen store, the amount it ordered on each day of the period, two
// stores to a page.

#include "db/Dates.h"
#include "db/Dialect.h"
#include "platform/engine/RecordSet.h"
#include "preview/ReportSheet.h"
#include "reports/Figures.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"

#include <QStringList>

namespace vrm {
namespace {

// The store's order lines of the period, of the type's materials when it has any.
QString storeLines(const ReportStatements& sql, const QString& store, const QString& nameList) {
    QString lines = QStringLiteral(" Where StoreID = ") + QuotStr(store) + QStringLiteral("   and orderdate >= ") +
                    sql.beginLiteral + QStringLiteral("   and orderdate < ") + sql.afterEndLiteral +
                    sql.orderNumberFilter(VrmClause::LowerCase) + sql.returnClause();
    if (!nameList.isEmpty()) lines += QStringLiteral(" and matname in ( ") + nameList + u')';
    return lines;
}

// A store's amounts by order date, a row for each time of day.
QString perDateStatement(const ReportStatements& sql, const QString& store, const QString& nameList) {
    return QStringLiteral("Select orderdate ,sum(Qty * matprice) as Tamt from matorder  ") +
           storeLines(sql, store, nameList) + QStringLiteral(" group by orderdate ") + QStringLiteral(" order by orderdate ");
}

// A store's amounts by day.
QString groupedStatement(const ReportStatements& sql, const QString& store, const QString& nameList) {
    const QString day = sql.dayOf(QStringLiteral("orderdate"));
    return QStringLiteral("Select ") + day + QStringLiteral(" as OrderDay ,sum(Qty * matprice) as Tamt from matorder  ") +
           storeLines(sql, store, nameList) + QStringLiteral(" group by ") + day + QStringLiteral(" order by ") + day;
}

}  // namespace

bool writeReportC(ReportWriter& w) {
    // The names of the type's materials restrict the order lines that are summed.
    QStringList names;
    if (!w.sql.matType.isEmpty()) {
        w.sql.eachRow(QStringLiteral("select matname from matlist ") + w.sql.typeClause(),
                      [&](const RecordSet& rs) { names.append(QuotStr(rs.text(QStringLiteral("MatName")))); });
    }
    const QString nameList = names.join(u',');
    const QString format = QStringLiteral("<1300|>1200;");
    const QString titles = QStringLiteral("日期|總金額;");
    w.beginDocument(false, QString(), 2);

    const QList<StoreRow> stores = w.selectedStores(true);
    for (int i = 0; i < stores.size(); ++i) {
        const QString& store = stores.at(i).id;
        if (i > 0) {
            // The next store goes to the right column, or to the left column of a new page.
            if (w.sheet.vsp.DocColumn() == 1) {
                w.sheet.vsp.setDocColumn(2);
            } else {
                w.sheet.vsp.DocNewPage();
                w.sheet.vsp.setDocColumn(1);
            }
            w.blankExportLine();
        }
        w.heading(store, QStringLiteral(" -至- "), 10, format, titles);

        w.storeProgress(store, i + 1, int(stores.size()));
        const QList<std::pair<QDate, Decimal>> days =
            w.sql.perCell() ? amountsByDay(w.sql, perDateStatement(w.sql, store, nameList), QStringLiteral("orderdate"))
                            : amountsByDay(w.sql, groupedStatement(w.sql, store, nameList), QStringLiteral("OrderDay"));
        Decimal total;
        for (const auto& [date, amount] : days) {
            if (w.dropped(amount)) continue;
            total += amount;
            w.tableRow(format, titles, DBDateDisp(date, w.context.dates) + u'|' + w.amountText(amount) + u';');
        }
        w.tableRow(format, titles, QStringLiteral("合計|") + w.amountText(total) + u';');
    }
    w.endDocument();
    return true;
}

}  // namespace vrm
