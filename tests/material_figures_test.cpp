// A section's figures read from the grouped statement whatever order the engine answers its
// rows in: rows of one name apart from each other, a name listed twice, the dates in any
// order, give each list row what its own per-cell statement gives.

#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Dialect.h"
#include "reports/Figures.h"
#include "reports/ListedMaterials.h"
#include "reports/ReportStatements.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace vrm;
using namespace vrm::test;

namespace {

// Turns a day row into one comparable string: the cells joined by spaces, with "-" for a cell that
// has no value, then the quantity and the amount after bars. For example, cells 1, 7 and 4 with
// quantity 12 and amount 30 give "1 7 4 | 12 | 30".
QString dayRowText(const DayRow& row) {
    QStringList cells;
    for (const std::optional<Decimal>& cell : row.cells) cells << (cell ? cell->toString() : QStringLiteral("-"));
    return cells.join(u' ') + QStringLiteral(" | ") + row.quantity.toString() + QStringLiteral(" | ") + row.amount.toString();
}

TEST(MaterialFigures, GroupedRowsInAnyOrderGiveEachListRowItsPerCellFigures) {
    TempInstall install;
    ScopedScriptedDialogs script;
    const DateFormat dates = InitGlobal(install.prog(), install.programName()).dates;
    TestDatabase db(Engine::SQLite);
    db.createSchema();
    // M1 and M3 share a name, so that name appears twice in the list, and both of its list rows
    // must get the same figures.
    db.exec({QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M1', '麵粉', 10, 'A')"),
             QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M2', '砂糖', 20, 'A')"),
             QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M3', '麵粉', 41.5, 'A')"),
             QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M4', '鹽', 5, 'A')")});
    // The first name has two identical lines on the second day, so that day sums to 7. The second
    // name has a negative quantity, and the third name has lines on only one day.
    const char* lines[][3] = {{"麵粉", "2026/03/01 10:00:00", "1"},   {"砂糖", "2026/03/01 11:00:00", "2"},
                              {"麵粉", "2026/03/02 10:00:00", "3.5"}, {"麵粉", "2026/03/02 10:00:00", "3.5"},
                              {"砂糖", "2026/03/03 09:00:00", "-1"},  {"麵粉", "2026/03/03 09:00:00", "4"},
                              {"鹽", "2026/03/02 08:00:00", "6"}};
    // Every order line has a null MatNo and a price of 2.5, so lines match materials only by name
    // and each amount is the quantity times 2.5.
    for (const auto& [name, at, qty] : lines)
        db.exec(QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                               "values ('VRM1', '%1', 'S01', '%2', %3, NULL, 2.5)")
                    .arg(QString::fromUtf8(at), QString::fromUtf8(name), QString::fromUtf8(qty)));
    const std::unique_ptr<AdoConnection> connection = db.connect();
    const ReportContext context{*connection, dialectFor(connection->provider(), connection->connectionString),
                                dates};
    ReportCriteria criteria;
    ReportEvents events;
    ReportStatements sql(criteria, context, events);
    const QDate begin(2026, 3, 1);
    sql.setPeriod(begin, QDate(2026, 3, 3));
    // Materials are read in MatNo order, so list rows 0 and 2 are M1 and M3, the two entries with
    // the same name.
    const ListedMaterials listed(sql.materials(QStringLiteral("select matname ,MatPrice from matlist "),
                                               QStringLiteral(" Order by MatNo ")),
                                 QStringList(4));
    const FigureFields fields{QStringLiteral("OrderDate")};
    const QString where = QStringLiteral(" Where OrderDate >= ") + sql.beginLiteral + QStringLiteral(" And OrderDate ") +
                          sql.endComparison;
    // The reference: one statement per material, filtered by that material's name and grouped by
    // date, so row order cannot matter here.
    MaterialFigures perCell(sql, begin, 3, fields, listed, [&](const Material& m) -> QString {
        return QStringLiteral("Select OrderDate , sum(Qty) as TQty , sum(Qty * MatPrice) as TAmt from MatOrder ") + where +
               QStringLiteral(" And MatName = ") + QuotStr(m.name) + QStringLiteral(" Group by OrderDate ");
    });
    QStringList expected;
    for (qsizetype r = 0; r < listed.materials.size(); ++r) expected << dayRowText(perCell.of(r));
    // Row 0 traced: the day cells are 1, 3.5 + 3.5 = 7 and 4, the quantity is 12, and the amount
    // is 12 × 2.5 = 30. On failure the message prints every row.
    ASSERT_EQ(expected.at(0), QStringLiteral("1 7 4 | 12 | 30")) << expected.join(u'\n').toStdString();
    // Rows 0 and 2 carry the same name, so their figures must agree.
    ASSERT_EQ(expected.at(0), expected.at(2));

    // A single statement for all materials, grouped by name and date. The order clauses below name
    // s and l columns and are appended to whatever forEachMaterial returns.
    const QString grouped = sql.forEachMaterial(
        QStringLiteral("Select MatName , OrderDate , sum(Qty) as TQty , sum(Qty * MatPrice) as TAmt from MatOrder ") + where,
        QStringLiteral(" Group by MatName , OrderDate "),
        {QStringLiteral("OrderDate"), QStringLiteral("TQty"), QStringLiteral("TAmt")});
    // The rows of one name apart, the copies of a row of the name listed twice apart too, or
    // every row in the reverse order: the statement without a type ends with its join.
    for (const char* order : {"", " order by s.OrderDate , l.MatNo", " order by s.OrderDate desc , l.MatNo desc",
                              " order by s.TQty , l.MatNo", " order by l.MatNo desc , s.OrderDate desc"}) {
        // A fresh MaterialFigures reads each ordering, so any dependence on the order in which
        // rows arrive shows up as a mismatch with the per-cell rows.
        MaterialFigures figures(sql, begin, 3, fields, listed, grouped + QString::fromUtf8(order));
        QStringList got;
        for (qsizetype r = 0; r < listed.materials.size(); ++r) got << dayRowText(figures.of(r));
        // The failure message names the order clause that gave different rows.
        EXPECT_EQ(got, expected) << "order: \"" << order << "\"";
    }
}

}  // namespace
