// Report A: for each chosen store, the materials it ordered on each day of the period.

#include "db/Dialect.h"
#include "preview/ReportSheet.h"
#include "reports/Figures.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"

namespace vrm {
namespace {

// One material's sums by order date at one store.
QString perMaterialStatement(const ReportStatements& sql, const QString& store, const Material& m) {
    return QStringLiteral("Select orderdate  , sum(Qty) as TQty  , sum(Qty * matprice) as TAmt from MatOrder ") +
           QStringLiteral(" Where OrderDate >= ") + sql.beginLiteral + QStringLiteral("   And OrderDate < ") +
           sql.afterEndLiteral + QStringLiteral("   And StoreID = ") + QuotStr(store) +
           QStringLiteral("   And MatName = ") + QuotStr(m.name) + sql.orderNumberFilter(VrmClause::NoTrailingBlank) +
           sql.returnClause() + QStringLiteral(" Group by orderdate ");
}

// Every material's sums by day at one store.
QString groupedStatement(const ReportStatements& sql, const QString& store) {
    const QString day = sql.dayOf(QStringLiteral("OrderDate"));
    return sql.forEachMaterial(
        QStringLiteral("Select MatName , ") + day +
            QStringLiteral(" as OrderDay , sum(Qty) as TQty , sum(Qty * matprice) as TAmt from MatOrder ") +
            QStringLiteral(" Where OrderDate >= ") + sql.beginLiteral + QStringLiteral("   And OrderDate < ") +
            sql.afterEndLiteral + QStringLiteral("   And StoreID = ") + QuotStr(store) +
            sql.orderNumberFilter(VrmClause::NoTrailingBlank) + sql.returnClause() +
            QStringLiteral(" Group by MatName , ") + day,
        {QStringLiteral("OrderDay"), QStringLiteral("TQty"), QStringLiteral("TAmt")});
}

}  // namespace

bool writeReportA(ReportWriter& w) {
    const QString format = w.dayFormat(QStringLiteral("<1300|>550|"), QStringLiteral(">420|"), QStringLiteral(">600|>750;"));
    const QString titles = w.dayTitles();
    w.beginDocument(w.days > 16, QStringLiteral("新細明體"), 1);

    const QList<StoreRow> stores = w.selectedStores(true);
    for (int i = 0; i < stores.size(); ++i) {
        const QString& store = stores.at(i).id;
        if (i > 0) {
            w.sheet.vsp.DocNewPage();
            w.blankExportLine();
        }
        w.heading(store, QStringLiteral("  -至- "), 7, format, titles);
        const QList<Material> materials =
            w.sql.materials(QStringLiteral("select matname ,MatPrice from matlist "), QStringLiteral(" Order by MatType, MatNo "));
        if (materials.isEmpty()) return false;

        w.storeProgress(store, i + 1, int(stores.size()));
        MaterialFigures figures = w.figures(
            {QStringLiteral("orderdate")}, [&](const Material& m) { return perMaterialStatement(w.sql, store, m); },
            {QStringLiteral("OrderDay")}, [&] { return groupedStatement(w.sql, store); });
        Decimal total;
        for (const Material& m : materials) {
            const DayRow row = figures.of(m);
            if (w.dropped(row.quantity)) continue;
            w.tableRow(format, titles,
                       m.name + u'|' + w.priceText(m.price) + row.text(false) + u'|' + plainNumber(row.quantity) + u'|' +
                           w.amountText(row.amount) + u';');
            total += row.amount;
        }
        w.totalLine(QStringLiteral("總金額：") + w.amountText(total));
    }
    w.endDocument();
    return true;
}

}  // namespace vrm
