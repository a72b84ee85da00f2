// Report A: for each chosen store, the materials it ordered on each day of the period.

#include "db/Dialect.h"
#include "reports/Figures.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"
#include "reports/StoreSections.h"

namespace vrm {
namespace {

// The store's order lines of the period.
QString storeLines(const ReportStatements& sql, const QString& store) {
    // Shared by both statements: the period's start is inclusive, and its end is compared as
    // sql.endComparison gives it.
    return QStringLiteral(" Where OrderDate >= ") + sql.beginLiteral + QStringLiteral("   And OrderDate ") +
           sql.endComparison + QStringLiteral("   And StoreID = ") + QuotStr(store);
}

// One material's sums by order date at one store.
QString perMaterialStatement(const ReportStatements& sql, const QString& store, const Material& m) {
    // Grouping by orderdate gives one row per stored date, not per day; MaterialFigures adds the
    // dates of one day into that day's cell.
    return QStringLiteral("Select orderdate  , sum(Qty) as TQty  , sum(Qty * matprice) as TAmt from MatOrder ") +
           storeLines(sql, store) + QStringLiteral("   And MatName = ") + QuotStr(m.name) +
           sql.orderNumberFilter(VrmClause::NoTrailingBlank) + sql.returnClause() + QStringLiteral(" Group by orderdate ");
}

// Every material's sums by order date at one store.
QString groupedStatement(const ReportStatements& sql, const QString& store) {
    // The same filters as the per-material statement, without the name, grouped by MatName as
    // well, so one run serves every listed material.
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
    // The first argument is true only for periods over 16 days.
    w.beginDocument(w.days > 16, QStringLiteral("新細明體"), 1);

    const StoreSections sections{
        .storeBreak = StoreBreak::NewPage,
        .periodJoin = QStringLiteral("  -至- "),
        .tableFontSize = 7,
        .format = format,
        .titles = titles,
        .materials = MaterialListQuery{QStringLiteral("select matname ,MatPrice from matlist "),
                                       QStringLiteral(" Order by MatType, MatNo ")},
    };
    QStringList cells;  // a row's figures, its room kept from row to row
    // For a 31-day period that is 34 cells: the price, 31 days, the quantity and the amount.
    cells.reserve(w.days + 3);  // the price, the days, the quantity and the amount
    return writeStoreSections(w, sections, [&](const QString& store, const QList<Material>& materials) {
        const ListedMaterials& listed = w.listed(materials);
        // Both statement builders are handed over; each captures the store of this section by
        // reference, so it must be run while this callback is running.
        MaterialFigures figures =
            w.figures({QStringLiteral("OrderDate")}, listed,
                      [&](const Material& m) { return perMaterialStatement(w.sql, store, m); },
                      [&] { return groupedStatement(w.sql, store); });
        Decimal total;
        for (qsizetype r = 0; r < listed.materials.size(); ++r) {
            if (w.stopRequested()) return ReportOutcome::Cancelled;
            const Material& m = listed.materials[r];
            // The row is valid only until the next call to of(), so it is fully read before the
            // loop moves on.
            const DayRow& row = figures.of(r);
            // A dropped row is neither printed nor added to the total.
            if (w.dropped(row.quantity)) continue;
            cells.clear();
            cells << listed.priceTexts[r];
            // With false, a day whose quantity is 0 still prints its 0; only days without rows
            // stay empty.
            row.appendDayCells(cells, false);
            cells << plainNumber(row.quantity) << w.amountText(row.amount);
            w.tableRow(format, titles, m.name, cells);
            // The total holds only the amounts of printed rows, so it matches the table.
            total += row.amount;
        }
        w.totalLine(QStringLiteral("總金額：") + w.amountText(total));
        return ReportOutcome::Finished;
    });
}

}  // namespace vrm
