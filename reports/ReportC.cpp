// Report C: for each chosen store, the amount it ordered on each day of the period, two
// stores to a page.

#include "db/Dates.h"
#include "db/Dialect.h"
#include "platform/RecordSet.h"
#include "preview/ReportSheet.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"

#include <QStringList>

namespace vrm {

bool writeReportC(ReportWriter& w) {
    // The names of the type's materials restrict the order lines that are summed.
    QStringList names;
    if (!w.matType.isEmpty()) {
        w.eachRow(QStringLiteral("select matname from matlist ") + w.typeClause(),
                  [&](const RecordSet& rs) { names.append(QuotStr(rs.text(QStringLiteral("MatName")))); });
    }
    const QString nameList = names.join(u',');
    const QString format = QStringLiteral("<1300|>1200;");
    const QString titles = QStringLiteral("日期|總金額;");
    w.beginDocument(10, false, QString(), 2);

    bool first = true;
    for (const StoreRow& store : w.selectedStores(true)) {
        if (!first) {
            // The next store goes to the right column, or to the left column of a new page.
            if (w.sheet.vsp.DocColumn() == 1) {
                w.sheet.vsp.setDocColumn(2);
            } else {
                w.sheet.vsp.DocNewPage();
                w.sheet.vsp.setDocColumn(1);
            }
            w.blankExportLine();
        }
        w.heading(store.id, QStringLiteral(" -至- "), 10, format, titles);

        QString sql = QStringLiteral("Select orderdate ,sum(Qty * matprice) as Tamt from matorder  ") +
                      QStringLiteral(" Where StoreID = ") + QuotStr(store.id) +
                      QStringLiteral("   and orderdate >= ") + w.beginLiteral +
                      QStringLiteral("   and orderdate <= ") + w.endLiteral +
                      w.orderNumberFilter(VrmClause::LowerCase) + w.returnClause();
        if (!nameList.isEmpty()) sql += QStringLiteral(" and matname in ( ") + nameList + u')';
        sql += QStringLiteral(" group by orderdate ") + QStringLiteral(" order by orderdate ");

        QList<std::pair<QString, double>> dayAmounts;  // display date, amount
        w.eachRow(sql, [&](const RecordSet& rs) {
            dayAmounts.append({DBDateDisp(rs.text(QStringLiteral("orderdate"))), numberOf(rs.text(QStringLiteral("TAmt")))});
        });
        double total = 0;
        for (const auto& [date, amount] : dayAmounts) {
            if (w.dropped(amount)) continue;
            total += amount;
            w.tableRow(format, titles, date + u'|' + w.amountText(amount) + u';');
        }
        w.tableRow(format, titles, QStringLiteral("合計|") + w.amountText(total) + u';');
        first = false;
    }
    w.endDocument();
    return true;
}

}  // namespace vrm
