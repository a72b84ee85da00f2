// Report B: for each chosen store, every material with its quantity and amount over the
// period, in two page columns.

#include "db/Dialect.h"
#include "platform/RecordSet.h"
#include "preview/ReportSheet.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"

namespace vrm {

bool writeReportB(ReportWriter& w) {
    const QString format = QStringLiteral("<1800|>850|>700|>1100;");
    const QString titles = QStringLiteral("物料名|單價|數量|金額;");
    w.beginDocument(35, false, QStringLiteral("新細明體"), 2);

    bool first = true;
    for (const StoreRow& store : w.selectedStores(true)) {
        if (!first) {
            w.sheet.vsp.DocNewPage();
            w.blankExportLine();
        }
        w.heading(store.id, QStringLiteral(" -至- "), 12, format, titles);
        const QList<Material> materials =
            w.materials(QStringLiteral("select matname , matprice from matlist "), QStringLiteral(" order by matno "));
        if (materials.isEmpty()) return false;

        double total = 0;
        for (const Material& m : materials) {
            // No grouping: at most one row, and none gives 0 and 0.
            double quantity = 0;
            double amount = 0;
            w.eachRow(QStringLiteral("Select Sum(Qty) as TQty , sum(qty * matprice) as TAmt from MatOrder ") +
                          QStringLiteral(" Where OrderDate >= ") + w.beginLiteral +
                          QStringLiteral("   And OrderDate <= ") + w.endLiteral +
                          QStringLiteral("   And StoreID = ") + QuotStr(store.id) +
                          w.orderNumberFilter(VrmClause::TrailingBlank) + w.returnClause() +
                          QStringLiteral(" and matname = ") + QuotStr(m.name),
                      [&](const RecordSet& rs) {
                          quantity = numberOf(rs.text(QStringLiteral("TQty")));
                          amount = numberOf(rs.text(QStringLiteral("TAmt")));
                      });
            if (w.dropped(quantity)) continue;
            w.tableRow(format, titles,
                       m.name + u'|' + w.priceText(m.price) + u'|' + plainNumber(quantity) + u'|' + w.amountText(amount) + u';');
            total += amount;
        }
        w.skip(150);
        w.sheet.vsp.setDocAlign(6);
        w.sheet.vsp.setDocFontSize(12);
        w.paragraph(QStringLiteral("總金額：") + w.amountText(total));
        first = false;
    }
    w.endDocument();
    return true;
}

}  // namespace vrm
