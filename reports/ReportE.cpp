// Report E: what the central warehouse received on each day of the period, valued at list
// price.

#include "db/Dialect.h"
#include "platform/RecordSet.h"
#include "preview/ReportSheet.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"

namespace vrm {

bool writeReportE(ReportWriter& w) {
    const QString format = w.dayFormat(QStringLiteral("<1300|>500|"), QStringLiteral(">400|"), QStringLiteral(">550|>750;"));
    const QString titles = w.dayTitles();
    w.beginDocument(35, w.days > 16, QStringLiteral("新細明體"), 1);

    double total = 0;
    w.heading(std::nullopt, QStringLiteral("  -至- "), 7, format, titles);
    const QList<Material> materials =
        w.materials(QStringLiteral("select matname ,MatPrice from matlist "), QStringLiteral(" Order by MatType, MatNo "));
    if (materials.isEmpty()) return false;

    for (const Material& m : materials) {
        if (w.events.progress) w.events.progress(m.name);
        const DayRow row = w.dayRow(QStringLiteral("Select opdate  , sum(inQty) as TQty from matio ") +
                                        QStringLiteral(" Where OpDate >= ") + w.beginLiteral +
                                        QStringLiteral("   And OpDate <= ") + w.endLiteral +
                                        QStringLiteral("   And MatName = ") + QuotStr(m.name) +
                                        QStringLiteral("   And StoreID = 'VRM' ") + QStringLiteral(" Group by opdate "),
                                    QStringLiteral("opdate"),
                                    [&](const RecordSet&, double qty) { return m.price * qty; });
        if (w.dropped(row.quantity)) continue;
        w.tableRow(format, titles,
                   m.name + u'|' + w.priceText(m.price) + row.text(false) + u'|' + plainNumber(row.quantity) + u'|' +
                       w.amountText(row.amount) + u';',
                   std::nullopt);
        total += row.amount;
    }
    w.totalLine(QStringLiteral("總金額：") + w.amountText(total));
    w.endDocument();
    return true;
}

}  // namespace vrm
