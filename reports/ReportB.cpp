// Report B: for each chosen store, every material with its quantity and amount over the
// period, in two page columns.

#include "db/Dialect.h"
#include "sheet/ReportSheet.h"
#include "reports/Figures.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"
#include "reports/StoreSections.h"

namespace vrm {
namespace {

// The start of both statements: the store's order lines of the period.
QString storeLines(const ReportStatements& sql, const QString& store) {
    return QStringLiteral(" Where OrderDate >= ") + sql.beginLiteral + QStringLiteral("   And OrderDate ") +
           sql.endComparison + QStringLiteral("   And StoreID = ") + QuotStr(store) +
           sql.orderNumberFilter(VrmClause::TrailingBlank) + sql.returnClause();
}

// One material's sums at one store, by order date: the report adds them up, and reads every
// date it counts.
QString perMaterialStatement(const ReportStatements& sql, const QString& store, const Material& m) {
    return QStringLiteral("Select orderdate , Sum(Qty) as TQty , sum(qty * matprice) as TAmt from MatOrder ") +
           storeLines(sql, store) + QStringLiteral(" and matname = ") + QuotStr(m.name) +
           QStringLiteral(" Group by orderdate ");
}

// Every material's sums at one store, by order date.
QString groupedStatement(const ReportStatements& sql, const QString& store) {
    return sql.forEachMaterial(
        QStringLiteral("Select MatName , OrderDate , Sum(Qty) as TQty , sum(qty * matprice) as TAmt from MatOrder ") +
            storeLines(sql, store),
        QStringLiteral(" Group by MatName , OrderDate "), {QStringLiteral("OrderDate"), QStringLiteral("TQty"), QStringLiteral("TAmt")});
}

}  // namespace

ReportOutcome writeReportB(ReportWriter& w) {
    const QString format = QStringLiteral("<1800|>850|>700|>1100;");
    const QStringList titles{QStringLiteral("物料名"), QStringLiteral("單價"), QStringLiteral("數量"), QStringLiteral("金額")};
    w.beginDocument(false, QStringLiteral("新細明體"), 2);

    const StoreSections sections{
        .storeBreak = StoreBreak::NewPage,
        .periodJoin = QStringLiteral(" -至- "),
        .tableFontSize = 12,
        .format = format,
        .titles = titles,
        .materials = MaterialListQuery{QStringLiteral("select matname , matprice from matlist "),
                                       QStringLiteral(" order by matno ")},
    };
    return writeStoreSections(w, sections, [&](const QString& store, const QList<Material>& materials) {
        // No day columns: the dates are read, and summed over the period.
        const ListedMaterials& listed = w.listed(materials);
        MaterialFigures figures =
            w.figures({QStringLiteral("OrderDate"), false}, listed,
                      [&](const Material& m) { return perMaterialStatement(w.sql, store, m); },
                      [&] { return groupedStatement(w.sql, store); });
        Decimal total;
        for (qsizetype r = 0; r < listed.materials.size(); ++r) {
            if (w.stopRequested()) return ReportOutcome::Cancelled;
            const Material& m = listed.materials[r];
            const DayRow& row = figures.of(r);
            if (w.dropped(row.quantity)) continue;
            w.tableRow(format, titles, m.name, {listed.priceTexts[r], plainNumber(row.quantity), w.amountText(row.amount)});
            total += row.amount;
        }
        w.skip(150);
        w.sheet.document.setDocAlign(Align::Left);
        w.sheet.document.setDocFontSize(12);
        w.paragraph(QStringLiteral("總金額：") + w.amountText(total));
        return ReportOutcome::Finished;
    });
}

}  // namespace vrm
