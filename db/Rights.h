#pragma once
// The user's right to run the program, checked in the suite's menu database.

#include "db/Session.h"

#include <QString>
#include <QStringList>

class QObject;

namespace vrm {

// What the rights check found.
struct RightCheck {
    bool granted = false;
    // Why not, as a key of the suite's message catalogue ("ErrorNoUserRec", "ErrorNoRightRec",
    // "ErrorNoRunRight"); "" when granted, or when the check could not be made.
    QString reasonKey;
    // The menu database could not be reached: its connection string, passwords masked, to be
    // shown under the catalogue's Connect_ZKMENU_Fail.
    bool menuUnreachable = false;
    QString menuConnection;
    // The buttons (by object name) the group's flags do not allow.
    QStringList refusedButtons;
};

// Takes over the identity the menu left (and clears it) into the session, and checks that
// the user exists and that the group may run the program in the session's application system.
RightCheck SetRight(const QString& progID, Session& session);

// Hides the buttons of `window` (found by name) that the check refused; a name the window
// lacks is skipped.
void hideRefusedButtons(QObject* window, const RightCheck& check);

}  // namespace vrm
