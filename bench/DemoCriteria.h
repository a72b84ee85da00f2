#pragma once
// The criteria the report benchmarks run: the first whole month of the demo database's orders,
// every store chosen, with the dates of a site that keeps the default calendar; and the
// connection they run on.

#include "core/Calendar.h"
#include "platform/engine/RecordSet.h"
#include "platform/sql/AdoConnection.h"
#include "reports/ReportCriteria.h"

#include <QDate>

#include <memory>

namespace vrm::bench {

// The default calendar and separator, as the criteria's dates are written.
inline const DateFormat kSiteDates{QStringLiteral("YYYY/MM/DD"), QStringLiteral("/")};

// An open connection without a limit on a statement's time, as a report's long run needs.
inline std::unique_ptr<AdoConnection> openConnection(const QString& connectionString) {
    auto db = std::make_unique<AdoConnection>();
    db->connectionString = connectionString;
    db->commandTimeout = 0;
    db->open();
    return db;
}

// The demo database's SQLite file, open.
inline std::unique_ptr<AdoConnection> openSqlite(const QString& path) {
    return openConnection(QStringLiteral("Provider=SQLite;Data Source=") + path);
}

inline ReportCriteria firstMonthEveryStore(AdoConnection& db) {
    RecordSet first = db.execute(QStringLiteral("select min(OrderDate) as D from matorder"));
    const QDate begin = QDate::fromString(first.text(QStringLiteral("D")).left(10), QStringLiteral("yyyy/MM/dd"));
    const QDate end = begin.addMonths(1).addDays(-1);
    ReportCriteria criteria;
    criteria.dateBText = begin.toString(QStringLiteral("yyyy/MM/dd"));
    criteria.dateEText = end.toString(QStringLiteral("yyyy/MM/dd"));
    criteria.programName = QStringLiteral("VRM604");
    for (RecordSet rs = db.execute(QStringLiteral("select StoreID from store order by StoreID")); !rs.isEOF(); rs.MoveNext())
        criteria.stores.append({rs.text(QStringLiteral("StoreID")), StoreRowKind::Store, true});
    return criteria;
}

}  // namespace vrm::bench
