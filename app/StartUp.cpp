#include "app/StartUp.h"
#include "app/AppLabels.h"

#include "db/Connection.h"
#include "core/Dialogs.h"
#include "core/Failure.h"
#include "core/InitGlobal.h"
#include "db/MessageCatalogue.h"

#include <QDir>

namespace vrm {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The rights check's outcome as the user reads it: a menu database that could not be reached
// is said at once, and every refusal ends with the stop text under the last thing said.
bool admitted(const RightCheck& check) {
    QString reason = check.reasonKey.isEmpty() ? QString() : ZKMSG(check.reasonKey);
    if (check.menuUnreachable) {
        const Notice menu{ZKMSG(QStringLiteral("Connect_ZKMENU_Fail")) + kCrLf + check.menuConnection, MsgIcon::Critical};
        showNotice(menu);
        reason = menu.text;
    }
    if (check.granted) return true;
    showNotice({reason + kCrLf + LocalMsg(QStringLiteral("ProgStopRun")), MsgIcon::Critical});
    return false;
}

}  // namespace

StartUpOutcome StartUp(const QString& programFolder, const QString& exeName) {
    StartUpOutcome outcome;
    Guard(kStartUpLabel, [&] {
        if (!QDir::setCurrent(programFolder)) throw Failure(ErrCode::PathNotFound);

        outcome.site = InitGlobal(programFolder, exeName, QStringLiteral("ZKPARAM.INI"));
        outcome.session.userID = outcome.site.defaultUser;
        InitMsgDB(outcome.site);
        const ConnectOutcome connection = InitGCNT(outcome.site, outcome.session);
        if (!connection.connected) {
            if (connection.stop) {
                showNotice(*connection.stop);
                outcome.result = StartUpResult::Stopped;
            }
            return;
        }
        outcome.rights = SetRight(outcome.site.programName, outcome.session);
        outcome.result = admitted(outcome.rights) ? StartUpResult::Ready : StartUpResult::Refused;
    });
    return outcome;
}

}  // namespace vrm
