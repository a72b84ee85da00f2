// Report E: what the central warehouse received on each day of the period, valued at list
// price.

#include "db/Dialect.h"
#include "sheet/ReportSheet.h"
#include "reports/Figures.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"

namespace vrm {
namespace {

// The central warehouse's receipts of the period.
QString warehouseReceipts(const ReportStatements& sql) {
    return QStringLiteral(" Where OpDate >= ") + sql.beginLiteral + QStringLiteral("   And OpDate ") + sql.endComparison;
}

// One material's receipts by date.
QString perMaterialStatement(const ReportStatements& sql, const Material& m) {
    return QStringLiteral("Select opdate  , sum(inQty) as TQty from matio ") + warehouseReceipts(sql) +
           QStringLiteral("   And MatName = ") + QuotStr(m.name) + QStringLiteral("   And StoreID = 'VRM' ") +
           QStringLiteral(" Group by opdate ");
}

// Every material's receipts by date.
QString groupedStatement(const ReportStatements& sql) {
    return sql.forEachMaterial(QStringLiteral("Select MatName , OpDate , sum(inQty) as TQty from matio ") +
                                   warehouseReceipts(sql) + QStringLiteral("   And StoreID = 'VRM' "),
                               QStringLiteral(" Group by MatName , OpDate "), {QStringLiteral("OpDate"), QStringLiteral("TQty")});
}

}  // namespace

ReportOutcome writeReportE(ReportWriter& w) {
    const QString format = w.dayFormat(QStringLiteral("<1300|>500|"), QStringLiteral(">400|"), QStringLiteral(">550|>750;"));
    const QStringList titles = w.dayTitles();
    w.beginDocument(w.days > 16, QStringLiteral("新細明體"), 1);

    Decimal total;
    w.heading(std::nullopt, QStringLiteral("  -至- "), 7, format, titles);
    const QList<Material> materials =
        w.sql.materials(QStringLiteral("select matname ,MatPrice from matlist "), QStringLiteral(" Order by MatType, MatNo "));
    if (materials.isEmpty()) return w.noMaterial();

    // The value of a receipt is its quantity at the material's list price.
    const ListedMaterials& listed = w.listed(materials);
    MaterialFigures figures =
        w.figures({QStringLiteral("OpDate"), true, true}, listed,
                  [&](const Material& m) { return perMaterialStatement(w.sql, m); },
                  [&] { return groupedStatement(w.sql); });
    QStringList cells;  // a row's figures, its room kept from row to row
    cells.reserve(w.days + 3);  // the price, the days, the quantity and the amount
    for (qsizetype r = 0; r < listed.materials.size(); ++r) {
        const Material& m = listed.materials[r];
        if (w.events.progress) w.events.progress(m.name);
        if (w.stopRequested()) return ReportOutcome::Cancelled;
        const DayRow& row = figures.of(r);
        if (w.dropped(row.quantity)) continue;
        cells.clear();
        cells << listed.priceTexts[r];
        row.appendDayCells(cells, false);
        cells << plainNumber(row.quantity) << w.amountText(row.amount);
        w.tableRow(format, titles, m.name, cells, std::nullopt);
        total += row.amount;
    }
    w.totalLine(QStringLiteral("總金額：") + w.amountText(total));
    w.endDocument();
    return ReportOutcome::Finished;
}

}  // namespace vrm
