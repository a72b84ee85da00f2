// Report D: report A's table for the chosen stores together, with the business tax when the
// site asks for it.

#include "db/Dialect.h"
#include "db/Params.h"
#include "sheet/ReportSheet.h"
#include "reports/Figures.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"

#include <QStringList>

namespace vrm {

namespace {

// 5 % of the total, to a whole unit, halves up: floor(total × 0.05 + 0.5), worked out exactly
// as floor((total × 5 + 50) / 100).
Decimal businessTax(const Decimal& total) { return (total * 5 + Decimal::whole(50)).floorDividedBy(100); }

// The chosen stores' order lines of the period.
QString storesLines(const ReportStatements& sql, const QString& storeList) {
    return QStringLiteral(" Where OrderDate >= ") + sql.beginLiteral + QStringLiteral("   And OrderDate ") +
           sql.endComparison + QStringLiteral("   And StoreID in ( ") + storeList + u')';
}

// One material's sums by order date over the chosen stores.
QString perMaterialStatement(const ReportStatements& sql, const QString& storeList, const Material& m) {
    return QStringLiteral("Select orderdate  , sum(Qty) as TQty  , sum(Qty * matprice) as TAmt from MatOrder ") +
           storesLines(sql, storeList) + QStringLiteral("   And MatName = ") + QuotStr(m.name) + sql.returnClause() +
           sql.orderNumberFilter(VrmClause::TrailingBlank) + QStringLiteral(" Group by orderdate ");
}

// Every material's sums by order date over the chosen stores.
QString groupedStatement(const ReportStatements& sql, const QString& storeList) {
    return sql.forEachMaterial(
        QStringLiteral("Select MatName , OrderDate , sum(Qty) as TQty , sum(Qty * matprice) as TAmt from MatOrder ") +
            storesLines(sql, storeList) + sql.returnClause() + sql.orderNumberFilter(VrmClause::TrailingBlank),
        QStringLiteral(" Group by MatName , OrderDate "),
        {QStringLiteral("OrderDate"), QStringLiteral("TQty"), QStringLiteral("TAmt")});
}

}  // namespace

ReportOutcome writeReportD(ReportWriter& w) {
    const QString format = w.dayFormat(QStringLiteral("<1300|>550|"), QStringLiteral(">420|"), QStringLiteral(">600|>750;"));
    const QStringList titles = w.dayTitles();
    w.beginDocument(w.days > 16, QStringLiteral("新細明體"), 1);

    QStringList literals;
    for (const StoreRow& store : w.chosenStores()) literals.append(QuotStr(store.id));
    if (literals.isEmpty()) return ReportOutcome::Stopped;
    const QString storeList = literals.join(u',');

    w.heading(QString(storeList).remove(u'\''), QStringLiteral("  -至- "), 7, format, titles);
    const QList<Material> materials =
        w.sql.materials(QStringLiteral("select matname ,MatPrice from matlist "), QStringLiteral(" order by matno "));
    if (materials.isEmpty()) return w.noMaterial();

    const ListedMaterials& listed = w.listed(materials);
    MaterialFigures figures =
        w.figures({QStringLiteral("OrderDate")}, listed,
                  [&](const Material& m) { return perMaterialStatement(w.sql, storeList, m); },
                  [&] { return groupedStatement(w.sql, storeList); });
    Decimal total;
    QStringList cells;  // a row's figures, its room kept from row to row
    cells.reserve(w.days + 3);  // the price, the days, the quantity and the amount
    for (qsizetype r = 0; r < listed.materials.size(); ++r) {
        if (w.stopRequested()) return ReportOutcome::Cancelled;
        const Material& m = listed.materials[r];
        const DayRow& row = figures.of(r);
        if (w.dropped(row.quantity)) continue;
        cells.clear();
        cells << listed.priceTexts[r];
        row.appendDayCells(cells, true);
        cells << (row.quantity.isZero() ? QString() : plainNumber(row.quantity)) << w.amountText(row.amount);
        w.tableRow(format, titles, m.name, cells);
        total += row.amount;
    }

    // A parameter that cannot be read counts as missing: the plain total line.
    QString taxSwitch;
    if (getParamValue(w.context.connection, w.context.dialect, QStringLiteral("VRM604_D_AddTax"), taxSwitch))
        taxSwitch = taxSwitch.toUpper();
    else taxSwitch.clear();
    QString line;
    if (taxSwitch == QStringLiteral("Y")) {
        const Decimal tax = businessTax(total);
        const QString blanks(7, u' ');
        line = QStringLiteral("合計金額：") + w.amountText(total) + blanks + QStringLiteral("營業稅：") + w.amountText(tax) +
               blanks + QStringLiteral("總計金額：") + w.amountText(total + tax);
    } else {
        line = QStringLiteral("總金額：") + w.amountText(total);
    }
    w.totalLine(line);
    w.endDocument();
    return ReportOutcome::Finished;
}

}  // namespace vrm
