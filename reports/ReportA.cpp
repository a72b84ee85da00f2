// Report A: for each chosen store, the materials it ordered on each day of the period.

#include "db/Dialect.h"
#include "platform/RecordSet.h"
#include "preview/ReportSheet.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"

namespace vrm {

bool writeReportA(ReportWriter& w) {
    const QString format = w.dayFormat(QStringLiteral("<1300|>550|"), QStringLiteral(">420|"), QStringLiteral(">600|>750;"));
    const QString titles = w.dayTitles();
    w.beginDocument(35, w.days > 16, QStringLiteral("新細明體"), 1);

    bool first = true;
    for (const StoreRow& store : w.selectedStores(true)) {
        if (!first) {
            w.sheet.vsp.DocNewPage();
            w.blankExportLine();
        }
        w.heading(store.id, QStringLiteral("  -至- "), 7, format, titles);
        const QList<Material> materials =
            w.materials(QStringLiteral("select matname ,MatPrice from matlist "), QStringLiteral(" Order by MatType, MatNo "));
        if (materials.isEmpty()) return false;

        double total = 0;
        for (const Material& m : materials) {
            const DayRow row = w.dayRow(
                w.dailyOrderSums() + QStringLiteral("   And StoreID = ") + QuotStr(store.id) +
                    QStringLiteral("   And MatName = ") + QuotStr(m.name) +
                    w.orderNumberFilter(VrmClause::NoTrailingBlank) + w.returnClause() +
                    QStringLiteral(" Group by orderdate "),
                QStringLiteral("orderdate"), orderAmount);
            if (w.dropped(row.quantity)) continue;
            const QString text = m.name + u'|' + w.priceText(m.price) + row.text(false) + u'|' +
                                 plainNumber(row.quantity) + u'|' + w.amountText(row.amount) + u';';
            w.tableRow(format, titles, text);
            total += row.amount;
        }
        w.totalLine(QStringLiteral("總金額：") + w.amountText(total));
        first = false;
    }
    w.endDocument();
    return true;
}

}  // namespace vrm
