#include "reports/StoreRows.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Params.h"
#include "platform/text/SettingsStore.h"
#include "core/Failure.h"
#include "core/Globals.h"

namespace vrm {

QList<StoreListRow> storeListRows(bool* outline) {
    QList<StoreListRow> rows;
    gSQL = QStringLiteral("select count(distinct zoneno ) as countArea from store ") + QStringLiteral(" where zoneno <> 'XXX' ");
    RecordSet count = sharedConnection().execute(gSQL);
    const int zones = count.isEOF() ? 0 : count.text(QStringLiteral("CountArea")).toInt();
    count.Close();
    const auto storesOf = [&](const QString& sql) {
        for (RecordSet stores = sharedConnection().execute(sql); !stores.isEOF(); stores.MoveNext())
            rows.append({stores.text(QStringLiteral("StoreID")), stores.text(QStringLiteral("CompNo")),
                         stores.text(QStringLiteral("StoreName")), StoreRowKind::Store});
    };
    if (outline) *outline = zones > 1;
    if (zones > 1) {
        gSQL = QStringLiteral("select distinct zoneno from store ") + QStringLiteral(" where zoneno <> 'XXX' ") +
               QStringLiteral(" order by zoneno ");
        QStringList zoneCodes;
        for (RecordSet z = sharedConnection().execute(gSQL); !z.isEOF(); z.MoveNext()) zoneCodes << z.text(QStringLiteral("ZoneNo"));
        for (const QString& zone : zoneCodes) {
            rows.append({zone, QString(), QString(), StoreRowKind::Zone});
            storesOf(QStringLiteral("Select StoreID , CompNo, StoreName from Store ") + QStringLiteral(" Where zoneno = ") +
                     QuotStr(zone) + QStringLiteral(" Order by  ListNo , storeid"));
        }
    } else {
        storesOf(QStringLiteral("Select StoreID , CompNo, StoreName from Store ") + QStringLiteral(" where zoneno <> 'XXX' ") +
                 QStringLiteral(" Order by zoneno , ListNo , storeid"));
    }
    return rows;
}

QList<StoreRow> unselected(const QList<StoreListRow>& rows) {
    QList<StoreRow> stores;
    for (const StoreListRow& r : rows) stores.append({r.id, r.kind, false});
    return stores;
}

QString readShiftMatRpt() {
    QString shift;
    return getParamValue(QStringLiteral("ShiftMatRpt"), shift) ? shift.toUpper() : QStringLiteral("N");
}

bool storedOption(const QString& key) {
    return GetSetting(QStringLiteral("VRM"), gExeName, key).toUpper() == u"Y";
}

void storeOption(const QString& key, bool ticked) {
    SkipOnFailure([&] { SaveSetting(QStringLiteral("VRM"), gExeName, key, ticked ? QStringLiteral("Y") : QStringLiteral("N")); });
}

}  // namespace vrm
