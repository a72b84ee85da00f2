#pragma once
// What a row of a store list is: the heading row of a zone (its ID is the zone code, ZoneNo of
// the table store) or a store. The store grid of the main window, the store selection window
// and the report criteria all mark their rows with it; a grid keeps it as the row's value.

#include <QMetaType>
#include <QVariant>

namespace vrm {

enum class StoreRowKind { Zone, Store };

// The kind as a grid row's value.
inline QVariant storeRowData(StoreRowKind kind) { return QVariant::fromValue(kind); }

// The kind of a grid row from its value; a row whose value holds no kind is taken for a store.
inline StoreRowKind storeRowKind(const QVariant& rowData) {
    return rowData.metaType() == QMetaType::fromType<StoreRowKind>() ? rowData.value<StoreRowKind>()
                                                                      : StoreRowKind::Store;
}

}  // namespace vrm
