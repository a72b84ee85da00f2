#pragma once
// The user's right to run the program, checked in the suite's menu database.

#include <QString>
#include <QStringList>

class QObject;

namespace vrm {

inline QString gMenuCntStr;  // connection string of the menu database, from the menu's hand-over
inline QString gGrpID;       // the user's group for the rest of the run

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

// Takes over the identity the menu left (and clears it), and checks that the user exists and
// that the group may run the program.
RightCheck SetRight(const QString& progID);

// Hides the buttons of `window` (found by name) that the check refused; a name the window
// lacks is skipped.
void hideRefusedButtons(QObject* window, const RightCheck& check);

}  // namespace vrm
