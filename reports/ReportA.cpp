// Report A: for each chosen store, the materials it ordered on each day of the period.

#include "db/Dialect.h"
#include "sheet/ReportSheet.h"
#include "reports/Figures.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"

namespace vrm {
namespace {

// The store's order lines of the period.
QString storeLines(const ReportStatements& sql, const QString& store) {
    return QStringLiteral(" Where OrderDate >= ") + sql.beginLiteral + QStringLiteral("   And OrderDate ") +
           sql.endComparison + QStringLiteral("   And StoreID = ") + QuotStr(store);
}

// One material's sums by order date at one store.
QString perMaterialStatement(const ReportStatements& sql, const QString& store, const Material& m) {
    return QStringLiteral("Select orderdate  , sum(Qty) as TQty  , sum(Qty * matprice) as TAmt from MatOrder ") +
           storeLines(sql, store) + QStringLiteral("   And MatName = ") + QuotStr(m.name) +
           sql.orderNumberFilter(VrmClause::NoTrailingBlank) + sql.returnClause() + QStringLiteral(" Group by orderdate ");
}

// Every material's sums by order date at one store.
QString groupedStatement(const ReportStatements& sql, const QString& store) {
    return sql.forEachMaterial(
        QStringLiteral("Select MatName , OrderDate , sum(Qty) as TQty , sum(Qty * matprice) as TAmt from MatOrder ") +
            storeLines(sql, store) + sql.orderNumberFilter(VrmClause::NoTrailingBlank) + sql.returnClause(),
        QStringLiteral(" Group by MatName , OrderDate "),
        {QStringLiteral("OrderDate"), QStringLiteral("TQty"), QStringLiteral("TAmt")});
}

}  // namespace

ReportOutcome writeReportA(ReportWriter& w) {
    const QString format = w.dayFormat(QStringLiteral("<1300|>550|"), QStringLiteral(">420|"), QStringLiteral(">600|>750;"));
    const QStringList titles = w.dayTitles();
    w.beginDocument(w.days > 16, QStringLiteral("新細明體"), 1);

    const QList<StoreRow> stores = w.chosenStores();
    if (stores.isEmpty()) return ReportOutcome::Stopped;
    QStringList cells;  // a row's figures, its room kept from row to row
    cells.reserve(w.days + 3);  // the price, the days, the quantity and the amount
    for (int i = 0; i < stores.size(); ++i) {
        const QString& store = stores.at(i).id;
        if (i > 0) {
            w.sheet.document.DocNewPage();
            w.blankExportLine();
        }
        w.beginStoreSection(store);
        w.heading(store, QStringLiteral("  -至- "), 7, format, titles);
        const QList<Material> materials =
            w.sql.materials(QStringLiteral("select matname ,MatPrice from matlist "), QStringLiteral(" Order by MatType, MatNo "));
        if (materials.isEmpty()) return w.noMaterial();

        w.storeProgress(store, i + 1, int(stores.size()));
        if (w.stopRequested()) return ReportOutcome::Cancelled;
        const ListedMaterials& listed = w.listed(materials);
        MaterialFigures figures =
            w.figures({QStringLiteral("OrderDate")}, listed,
                      [&](const Material& m) { return perMaterialStatement(w.sql, store, m); },
                      [&] { return groupedStatement(w.sql, store); });
        Decimal total;
        for (qsizetype r = 0; r < listed.materials.size(); ++r) {
            if (w.stopRequested()) return ReportOutcome::Cancelled;
            const Material& m = listed.materials[r];
            const DayRow& row = figures.of(r);
            if (w.dropped(row.quantity)) continue;
            cells.clear();
            cells << listed.priceTexts[r];
            row.appendDayCells(cells, false);
            cells << plainNumber(row.quantity) << w.amountText(row.amount);
            w.tableRow(format, titles, m.name, cells);
            total += row.amount;
        }
        w.totalLine(QStringLiteral("總金額：") + w.amountText(total));
    }
    w.endDocument();
    return ReportOutcome::Finished;
}

}  // namespace vrm
