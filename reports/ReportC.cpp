// Report C: for each chosen store, the amount it ordered on each day of the period, two
// stores to a page.

#include "db/Dates.h"
#include "db/Dialect.h"
#include "platform/engine/RecordSet.h"
#include "reports/Figures.h"
#include "reports/Numbers.h"
#include "reports/ReportWriter.h"
#include "reports/StoreSections.h"

#include <QStringList>

namespace vrm {
namespace {

// A store's amounts by order date, of the type's materials when a type is chosen; the report
// adds the dates of one day up. Both ways of fetching the figures read it: it is one statement
// a store already.
QString amountsStatement(const ReportStatements& sql, const QString& store, const QString& nameList) {
    QString statement = QStringLiteral("Select orderdate ,sum(Qty * matprice) as Tamt from matorder  ") +
                        QStringLiteral(" Where StoreID = ") + QuotStr(store) + QStringLiteral("   and orderdate >= ") +
                        sql.beginLiteral + QStringLiteral("   and orderdate ") + sql.endComparison +
                        sql.orderNumberFilter(VrmClause::LowerCase) + sql.returnClause();
    if (!nameList.isEmpty()) statement += QStringLiteral(" and matname in ( ") + nameList + u')';
    return statement + QStringLiteral(" group by orderdate ") + QStringLiteral(" order by orderdate ");
}

}  // namespace

ReportOutcome writeReportC(ReportWriter& w) {
    // The names of the type's materials restrict the order lines that are summed; without a
    // type every line of the store is, and the list only tells whether there is a material at
    // all. A type that no material has, or no material, ends the run as the other reports end.
    QStringList names;
    w.sql.eachRow(QStringLiteral("select matname from matlist ") + w.sql.typeClause(),
                  [&](const RecordSet& rs) { names.append(QuotStr(rs.text(QStringLiteral("MatName")))); });
    if (names.isEmpty()) return w.noMaterial();
    const QString nameList = w.sql.matType.isEmpty() ? QString() : names.join(u',');
    const QString format = QStringLiteral("<1300|>1200;");
    const QStringList titles{QStringLiteral("日期"), QStringLiteral("總金額")};
    w.beginDocument(false, QString(), 2);

    // Two stores to a page: the next store goes to the right column, or to the left column of
    // a new page.
    const StoreSections sections{
        .storeBreak = StoreBreak::NextColumn,
        .periodJoin = QStringLiteral(" -至- "),
        .tableFontSize = 10,
        .format = format,
        .titles = titles,
        .materials = std::nullopt,  // the names read above serve every store
    };
    return writeStoreSections(w, sections, [&](const QString& store, const QList<Material>&) {
        const QList<std::pair<QDate, Decimal>> days =
            amountsByDay(w.sql, w.begin, w.days, amountsStatement(w.sql, store, nameList), QStringLiteral("orderdate"));
        Decimal total;
        for (const auto& [date, amount] : days) {
            if (w.dropped(amount)) continue;
            total += amount;
            w.tableRow(format, titles, DBDateDisp(date, w.context.dates), {w.amountText(amount)});
        }
        w.tableRow(format, titles, QStringLiteral("合計"), {w.amountText(total)});
        return ReportOutcome::Finished;
    });
}

}  // namespace vrm
