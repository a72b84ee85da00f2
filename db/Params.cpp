/*
 * Looks up one ParamID in xxPARAM and answers whether its ParamValue is non-empty; the query runs
 * under Guard, so any failure is logged quietly and the answer stays false.
 */
#include "db/Params.h"
#include "db/DbLabels.h"

#include "platform/sql/AdoConnection.h"
#include "db/Dialect.h"
#include "core/Failure.h"


namespace vrm {

bool getParamValue(AdoConnection& connection, const DialectRow& dialect, const QString& name, QString& value) {
    bool result = false;
    Guard(kParamLookupLabel, [&] {
        QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM");
        // On PostgreSQL both sides are upper-cased, so the ID matches in any case; other engines
        // get the name as given.
        if (dialect.kind == Dialect::PostgreSQL)
            sql += QStringLiteral(" WHERE upper(ParamID) = ") + QuotStr(name.toUpper());
        else
            sql += QStringLiteral(" WHERE ParamID = ") + QuotStr(name);
        RecordSet rs = connection.execute(sql);
        if (!rs.isEOF()) {
            value = rs.text(QStringLiteral("ParamValue"));
            result = !value.isEmpty();
        }
        rs.Close();
    }, OnFailure::Quiet);
    return result;
}

}  // namespace vrm
