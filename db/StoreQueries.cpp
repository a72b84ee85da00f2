/*
 * Reads the store, StoreRight and matList tables for the lists the windows show. storeListRows
 * counts the zones first and chooses the grid's form from that count. storesByZone reads all zone
 * codes before it queries each zone's stores, and with a group it asks StoreRight once per store.
 * hasStoreRightTable is the probe for that table. Failures of the other queries are not caught
 * here and reach the caller.
 */
#include "db/StoreQueries.h"

#include "db/Dialect.h"
#include "core/Failure.h"
#include "platform/sql/AdoConnection.h"

namespace vrm {

QList<StoreListRow> storeListRows(AdoConnection& connection, bool* outline) {
    QList<StoreListRow> rows;
    RecordSet count = connection.execute(QStringLiteral("select count(distinct zoneno ) as countArea from store ") +
                                         QStringLiteral(" where zoneno <> 'XXX' "));
    // Without a row the count is 0, and a text that toInt cannot read also gives 0.
    const int zones = count.isEOF() ? 0 : count.text(QStringLiteral("CountArea")).toInt();
    count.Close();
    const auto storesOf = [&](const QString& sql) {
        for (RecordSet stores = connection.execute(sql); !stores.isEOF(); stores.MoveNext())
            rows.append({stores.text(QStringLiteral("StoreID")), stores.text(QStringLiteral("CompNo")),
                         stores.text(QStringLiteral("StoreName")), StoreRowKind::Store});
    };
    if (outline) *outline = zones > 1;
    // For example, zones A and B give row A, then A's stores, then row B and B's stores. One zone,
    // or none, gives the stores alone, ordered by zone, ListNo and StoreID.
    if (zones > 1) {
        QStringList zoneCodes;
        // The zone codes are read to the end before the per-zone store queries run, so only one
        // record set of this loop is open at a time.
        for (RecordSet z = connection.execute(QStringLiteral("select distinct zoneno from store ") +
                                              QStringLiteral(" where zoneno <> 'XXX' ") + QStringLiteral(" order by zoneno "));
             !z.isEOF(); z.MoveNext())
            zoneCodes << z.text(QStringLiteral("ZoneNo"));
        for (const QString& zone : zoneCodes) {
            // A zone's heading row carries the zone code as its ID and leaves compNo and name
            // empty.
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

namespace {

// A store is withheld only when a StoreRight row matches the store, the application and the group
// and its CFlag is exactly Y. Without such a row, or with any other flag, the store is kept; when
// several rows match, the first row read decides.
bool withheld(AdoConnection& connection, const QString& store, const StoreRightGroup& group) {
    RecordSet right = connection.execute(QStringLiteral("select * from StoreRight ") + QStringLiteral(" where storeid = ") +
                                         QuotStr(store) + QStringLiteral("   and apid = ") + QuotStr(group.apid) +
                                         QStringLiteral("   and GrpID = ") + QuotStr(group.groupID));
    return !right.isEOF() && right.text(QStringLiteral("CFlag")) == u"Y";
}

}  // namespace

bool hasStoreRightTable(AdoConnection& connection) {
    bool found = false;
    SkipOnFailure([&] {
        // "Where 1 <> 1" returns no rows, so the probe only tests that the statement runs; any
        // failure, not only a missing table, answers false.
        connection.execute(QStringLiteral("Select count(*) from StoreRight ") + QStringLiteral(" Where 1 <> 1 "));
        found = true;
    });
    return found;
}

QList<ZoneStores> storesByZone(AdoConnection& connection, const std::optional<StoreRightGroup>& group) {
    QList<ZoneStores> zones;
    for (RecordSet z = connection.execute(QStringLiteral("SELECT distinct ZoneNo ") + QStringLiteral(" From Store ") +
                                          QStringLiteral("  where zoneno <> 'XXX' ") + QStringLiteral("   ORDER BY ZoneNo"));
         !z.isEOF(); z.MoveNext())
        zones.append({z.text(QStringLiteral("ZoneNo")), {}});
    for (ZoneStores& zone : zones) {
        for (RecordSet s = connection.execute(QStringLiteral("SELECT StoreID  From store") + QStringLiteral("  WHERE ZoneNo = ") +
                                              QuotStr(zone.zone) + QStringLiteral("    ORDER BY ZoneNo, listno , storeid "));
             !s.isEOF(); s.MoveNext()) {
            const QString store = s.text(QStringLiteral("StoreID"));
            // A zone whose stores are all withheld is still listed, with an empty store list.
            if (!group || !withheld(connection, store, *group)) zone.stores << store;
        }
    }
    return zones;
}

QStringList materialTypes(AdoConnection& connection) {
    QStringList types;
    for (RecordSet rs = connection.execute(QStringLiteral("Select distinct MatType from matList ") +
                                           QStringLiteral(" Order by MatType "));
         !rs.isEOF(); rs.MoveNext())
        types << fieldText(rs.value(0));
    return types;
}

}  // namespace vrm
