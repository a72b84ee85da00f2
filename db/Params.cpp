#include "db/Params.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "startup/Failure.h"

namespace vrm {

bool getParamValue(const QString& name, QString& value) {
    bool result = false;
    Guard(QStringLiteral("getParamValue"), [&] {
        gSQL = QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM");
        if (gDBType == u"PG_SQL")
            gSQL += QStringLiteral(" WHERE upper(ParamID) = ") + QuotStr(name.toUpper());
        else
            gSQL += QStringLiteral(" WHERE ParamID = ") + QuotStr(name);
        RecordSet rs = sharedConnection().execute(gSQL);
        if (!rs.isEOF()) {
            value = rs.text(QStringLiteral("ParamValue"));
            result = !value.isEmpty();
        }
        rs.Close();
    }, OnFailure::Quiet);
    return result;
}

}  // namespace vrm
