/*
 * Takes the user and group the menu left in the SYS/ZK settings, clears that hand-over, connects
 * to the menu database and reads ZK_User and then ZK_Right. Everything runs under Guard with the
 * rights-check label, so a thrown failure leaves the check not granted, because granted is set
 * only as the last step of each granting path. The refused buttons it collects are what
 * hideRefusedButtons later hides on a window.
 */
#include "db/Rights.h"
#include "db/DbLabels.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/text/SettingsStore.h"
#include "core/Environment.h"
#include "core/Failure.h"

#include <QObject>
#include <QVariant>

namespace vrm {
namespace {

const QString kSys = QStringLiteral("SYS");
const QString kZk = QStringLiteral("ZK");

// The button is refused unless its flag allows it.
void refuseUnless(RightCheck& check, const char* button, const QString& flag) {
    if (flag != u"Y") check.refusedButtons << QString::fromLatin1(button);
}

}  // namespace

RightCheck SetRight(const QString& progID, Session& session) {
    RightCheck check;
    Guard(kRightsCheckLabel, [&] {
        session.menuConnectionString = GetSetting(kSys, kZk, QStringLiteral("ZKMENUCNTSTR"));
        // In the development environment a fixed identity is used, and the hand-over's group and
        // user are neither read nor cleared; the menu connection string has still been taken.
        if (ChkDevEnv()) {
            session.groupID = QStringLiteral("ZKQRV");
            session.userID = QStringLiteral("ZKQRV");
            check.granted = true;
            return;
        }
        session.groupID = GetSetting(kSys, kZk, QStringLiteral("GrpID"));
        session.userID = GetSetting(kSys, kZk, QStringLiteral("UserID"));
        // The hand-over is used once: a second start needs the menu again.
        SaveSetting(kSys, kZk, QStringLiteral("ZKMENUCNTSTR"), QString());
        SaveSetting(kSys, kZk, QStringLiteral("GrpID"), QString());
        SaveSetting(kSys, kZk, QStringLiteral("UserID"), QString());

        std::unique_ptr<AdoConnection> menu;
        // A failed connect is answered, not thrown: only the masked string goes into the check,
        // and the real one stays in the session.
        if (!ConnectADO(session.menuConnectionString, menu)) {
            check.menuUnreachable = true;
            check.menuConnection = maskPasswords(session.menuConnectionString);
            return;
        }

        RecordSet user = menu->execute(QStringLiteral("Select * from ZK_User ") + QStringLiteral(" Where UserID = ") +
                                       QuotStr(session.userID));
        if (user.isEOF()) {
            check.reasonKey = QStringLiteral("ErrorNoUserRec");
            return;
        }
        user.Close();

        // The ProgID is upper-cased together with its quotes, so it matches only an upper-case
        // ProgID in ZK_Right; the group and application IDs are compared as they are.
        RecordSet right = menu->execute(QStringLiteral("Select * from ZK_Right ") + QStringLiteral(" Where GrpID = ") +
                                        QuotStr(session.groupID) + QStringLiteral(" And APID = ") + QuotStr(session.applicationID) +
                                        QStringLiteral(" And ProgID = ") + QuotStr(progID).toUpper());
        if (right.isEOF()) {
            check.reasonKey = QStringLiteral("ErrorNoRightRec");
            return;
        }
        // Only an explicit N refuses the run; any other RFlag, empty included, goes on to the
        // button flags.
        if (right.text(QStringLiteral("RFlag")) == u"N") {
            check.reasonKey = QStringLiteral("ErrorNoRunRight");
            return;
        }
        // The button flags work the other way round: only Y allows, so an empty or any other value
        // refuses. QFlag governs both the query and the browse button.
        refuseUnless(check, "cmdAddnew", right.text(QStringLiteral("AFlag")));
        const QString query = right.text(QStringLiteral("QFlag"));
        refuseUnless(check, "cmdQuery", query);
        refuseUnless(check, "cmdBrowse", query);
        refuseUnless(check, "cmdUpdate", right.text(QStringLiteral("UFlag")));
        refuseUnless(check, "cmdDelete", right.text(QStringLiteral("DFlag")));
        refuseUnless(check, "cmdPrint", right.text(QStringLiteral("PFlag")));
        check.granted = true;
    });
    return check;
}

// The visible property is set through Qt's property system; on an object that declares no such
// property, Qt adds a dynamic one instead.
void hideRefusedButtons(QObject* window, const RightCheck& check) {
    if (!window) return;
    for (const QString& name : check.refusedButtons)
        if (QObject* control = window->findChild<QObject*>(name)) control->setProperty("visible", false);
}

}  // namespace vrm
