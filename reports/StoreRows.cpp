/*
 * Turns the store list rows into store rows with none selected, reads the session database's
 * ShiftMatRpt parameter, and reads and writes the window's tick-box options as "Y" or "N" settings
 * under the program's name.
 */
#include "reports/StoreRows.h"
#include "db/DbLabels.h"

#include "db/Dialect.h"
#include "db/Params.h"
#include "platform/text/SettingsStore.h"
#include "core/Failure.h"

namespace vrm {

QList<StoreRow> unselected(const QList<StoreListRow>& rows) {
    QList<StoreRow> stores;
    // Each row keeps its id and kind, and false marks it not selected.
    for (const StoreListRow& r : rows) stores.append({r.id, r.kind, false});
    return stores;
}

QString readShiftMatRpt(const Session& session) {
    QString shift;
    bool found = false;
    // A session without its connection is noted quietly, as a lookup that fails is.
    Guard(kParamLookupLabel, [&] {
        found = getParamValue(session.database(), session.dialect, QStringLiteral("ShiftMatRpt"), shift);
    }, OnFailure::Quiet);
    // A missing parameter and a lookup that fails both answer "N"; a found "y" comes back as "Y".
    return found ? shift.toUpper() : QStringLiteral("N");
}

bool storedOption(const QString& programName, const QString& key) {
    // Only a stored "Y" or "y" reads as ticked; any other value reads as unticked.
    return GetSetting(QStringLiteral("VRM"), programName, key).toUpper() == u"Y";
}

void storeOption(const QString& programName, const QString& key, bool ticked) {
    // Ticked is kept as "Y" and unticked as "N", which storedOption reads back.
    SkipOnFailure([&] { SaveSetting(QStringLiteral("VRM"), programName, key, ticked ? QStringLiteral("Y") : QStringLiteral("N")); });
}

}  // namespace vrm
