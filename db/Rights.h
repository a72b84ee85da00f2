#pragma once
// The user's right to run the program, checked in the suite's menu database.

#include <QString>

class QObject;

namespace vrm {

inline QString gMenuCntStr;  // connection string of the menu database, from the menu's hand-over
inline QString gGrpID;       // the user's group for the rest of the run

// Takes over the identity the menu left (and clears it), and checks that the user exists and
// that the group may run the program. On refusal answers false with the reason in `reason`.
// Buttons of `window` (found by name) are hidden by the group's flags.
bool SetRight(const QString& progID, QString& reason, QObject* window = nullptr);

}  // namespace vrm
