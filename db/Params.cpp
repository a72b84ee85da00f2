#include "db/Params.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "core/Failure.h"

#include <functional>

namespace vrm {

namespace {
// The connection is asked for inside the guard: a missing shared connection is a failure
// like any other.
bool readParam(const std::function<AdoConnection&()>& connectionOf, const DialectRow& dialect, const QString& name,
               QString& value) {
    bool result = false;
    Guard(QStringLiteral("getParamValue"), [&] {
        AdoConnection& connection = connectionOf();
        QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM");
        if (dialect.dbType == u"PG_SQL")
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
}  // namespace

bool getParamValue(AdoConnection& connection, const DialectRow& dialect, const QString& name, QString& value) {
    return readParam([&]() -> AdoConnection& { return connection; }, dialect, name, value);
}

bool getParamValue(const QString& name, QString& value) {
    return readParam(sharedConnection, currentDialect(), name, value);
}

}  // namespace vrm
