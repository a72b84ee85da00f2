#pragma once
// What the windows and the batch command list from the store and material tables: the store
// grid's rows, the zones with their stores for the selection window, the material types.

#include "db/StoreRowKind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vrm {

class AdoConnection;

struct StoreListRow {
    QString id;  // the store ID, or on a zone row the zone code
    QString compNo;
    QString name;
    StoreRowKind kind = StoreRowKind::Store;
};

// The rows of the store grid from the table store: when there are two zones or more, each
// zone row followed by its stores; otherwise the stores alone. Stores of zone 'XXX' are left
// out. `outline` tells which form it is.
QList<StoreListRow> storeListRows(AdoConnection& connection, bool* outline = nullptr);

// A zone of the store selection window and its stores, in the list's order.
struct ZoneStores {
    QString zone;
    QStringList stores;
};

// The group whose withheld stores (StoreRight rows flagged CFlag 'Y' for the application) a
// list leaves out.
struct StoreRightGroup {
    QString apid;
    QString groupID;
};

// Whether the database has the table StoreRight: older sites have none. A failed probe only
// says so.
bool hasStoreRightTable(AdoConnection& connection);

// Every zone but 'XXX' with its stores, less those withheld from `group` when one is given.
QList<ZoneStores> storesByZone(AdoConnection& connection, const std::optional<StoreRightGroup>& group);

// The material types of the material list, in order; none when the list is empty.
QStringList materialTypes(AdoConnection& connection);

}  // namespace vrm
