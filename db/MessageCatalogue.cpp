#include "db/MessageCatalogue.h"
#include "db/DbLabels.h"

#include "core/Environment.h"
#include "core/Failure.h"
#include "core/InitGlobal.h"
#include "core/Dialogs.h"

namespace vrm {
namespace {

// The one lookup the catalogue answers; the key is its parameter.
const QString kLookup = QStringLiteral("Select * From Msg Where MsgID = ?");

QString lookUp(const QString& label, const QString& msgID, const std::optional<QString>& first,
               const std::optional<QString>& second, const std::optional<QString>& third) {
    QString result;
    const bool found = Guard(label, [&] {
        if (!gMsgCnn) throw Failure(ErrCode::ObjectNotSet);
        RecordSet rs = gMsgCnn->execute(kLookup, msgID);
        if (rs.isEOF()) {
            result = msgID;
            return;
        }
        QString text = rs.text(QStringLiteral("MsgText"));
        // Each substitute only when all before it were given; text put in for one placeholder
        // is searched again by the later ones.
        if (first) {
            text.replace(QStringLiteral("%%1"), *first);
            if (second) {
                text.replace(QStringLiteral("%%2"), *second);
                if (third) text.replace(QStringLiteral("%%3"), *third);
            }
        }
        result = text;
    }, OnFailure::Quiet);
    // A message that cannot be looked up shows its key, as an unknown one does: the user sees
    // something to report and the administrator something to search for.
    return found ? result : msgID;
}

}  // namespace

QString catalogueFile(const Site& site) {
    QString name = ReadIni(site.settingsFile, QStringLiteral("PARAM"), QStringLiteral("ZKMSG"));
    if (name.isEmpty()) name = QStringLiteral("ZKMSG.MDB");
    return site.programFolder + u'/' + name;
}

bool InitMsgDB(const Site& site) {
    bool result = false;
    Guard(kCatalogueLabel, [&] {
        const QString path = catalogueFile(site);
        if (!FileExists(path)) {
            MsgBox(QStringLiteral("Error Open MSGDB") + u':' + path, MsgButtons::OK, MsgIcon::Information);
            return;
        }
        auto connection = std::make_unique<AdoConnection>();
        connection->connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;data source=") + path + u';';
        connection->commandTimeout = 5;
        connection->open();
        gMsgCnn = std::move(connection);
        result = true;
    });
    return result;
}

QString LocalMsg(const QString& msgID, const std::optional<QString>& first, const std::optional<QString>& second,
                 const std::optional<QString>& third) {
    return lookUp(QStringLiteral("LocalMsg"), msgID, first, second, third);
}

QString ZKMSG(const QString& msgID, const std::optional<QString>& first, const std::optional<QString>& second,
              const std::optional<QString>& third) {
    return lookUp(QStringLiteral("ZKMSG"), msgID, first, second, third);
}

}  // namespace vrm
