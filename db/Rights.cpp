#include "db/Rights.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/SettingsStore.h"
#include "startup/Environment.h"
#include "startup/Failure.h"
#include "startup/Globals.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/MessageCatalogue.h"

#include <QObject>
#include <QVariant>

namespace vrm {
namespace {

const QString kSys = QStringLiteral("SYS");
const QString kZk = QStringLiteral("ZK");

// Hides the named button unless the flag allows it; a name the window lacks is skipped.
void showByFlag(QObject* window, const char* button, const QString& flag) {
    QObject* control = window->findChild<QObject*>(QString::fromLatin1(button));
    if (control && flag != u"Y") control->setProperty("visible", false);
}

}  // namespace

bool SetRight(const QString& progID, QString& reason, QObject* window) {
    bool result = false;
    reason.clear();
    Guard(QStringLiteral("SetRight"), [&] {
        gMenuCntStr = GetSetting(kSys, kZk, QStringLiteral("ZKMENUCNTSTR"));
        if (ChkDevEnv()) {
            gGrpID = QStringLiteral("ZKQRV");
            gUserID = QStringLiteral("ZKQRV");
            result = true;
            return;
        }
        gGrpID = GetSetting(kSys, kZk, QStringLiteral("GrpID"));
        gUserID = GetSetting(kSys, kZk, QStringLiteral("UserID"));
        // The hand-over is used once: a second start needs the menu again.
        SaveSetting(kSys, kZk, QStringLiteral("ZKMENUCNTSTR"), QString());
        SaveSetting(kSys, kZk, QStringLiteral("GrpID"), QString());
        SaveSetting(kSys, kZk, QStringLiteral("UserID"), QString());

        std::unique_ptr<AdoConnection> menu;
        if (!ConnectADO(gMenuCntStr, menu)) {
            gMsg = ZKMSG(QStringLiteral("Connect_ZKMENU_Fail")) + QStringLiteral("\r\n") + maskPasswords(gMenuCntStr);
            // Start-up passes gMsg itself as the reason, so the text stays for its stop box.
            MsgBox(gMsg, MsgButtons::OK, MsgIcon::Critical);
            return;
        }

        RecordSet user = menu->execute(QStringLiteral("Select * from ZK_User ") + QStringLiteral(" Where UserID = ") +
                                       QuotStr(gUserID));
        if (user.isEOF()) {
            reason = ZKMSG(QStringLiteral("ErrorNoUserRec"));
            return;
        }
        user.Close();

        RecordSet right = menu->execute(QStringLiteral("Select * from ZK_Right ") + QStringLiteral(" Where GrpID = ") +
                                        QuotStr(gGrpID) + QStringLiteral(" And APID = ") + QuotStr(gAPID) +
                                        QStringLiteral(" And ProgID = ") + QuotStr(progID).toUpper());
        if (right.isEOF()) {
            reason = ZKMSG(QStringLiteral("ErrorNoRightRec"));
            return;
        }
        if (right.text(QStringLiteral("RFlag")) == u"N") {
            reason = ZKMSG(QStringLiteral("ErrorNoRunRight"));
            return;
        }
        if (window) {
            showByFlag(window, "cmdAddnew", right.text(QStringLiteral("AFlag")));
            const QString query = right.text(QStringLiteral("QFlag"));
            showByFlag(window, "cmdQuery", query);
            showByFlag(window, "cmdBrowse", query);
            showByFlag(window, "cmdUpdate", right.text(QStringLiteral("UFlag")));
            showByFlag(window, "cmdDelete", right.text(QStringLiteral("DFlag")));
            showByFlag(window, "cmdPrint", right.text(QStringLiteral("PFlag")));
        }
        result = true;
    });
    return result;
}

}  // namespace vrm
