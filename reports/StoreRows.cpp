#include "reports/StoreRows.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Params.h"
#include "platform/text/SettingsStore.h"
#include "core/Failure.h"
#include "core/Globals.h"

namespace vrm {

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
