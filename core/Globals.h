#pragma once
// What stays process-wide (docs/design.md, "What stays global"): the program's folder and
// name and the log paths, which logging needs before any value exists; the session's user and
// date quote until the session becomes a value.

#include <QString>

namespace vrm {

inline QString gAppPath;     // the program folder (folder of the executable)
inline QString gExeName;     // the executable's file name without extension

inline QString gLogFile;     // full path of the activity log
inline QString gErrFile;     // full path of the error log
inline QString gUserID;      // current user's ID
// How dates are quoted in SQL text: "'" from the settings, then "#" or the marker "TO_DATE"
// once the connection's dialect is known.
inline QString gDateQuot;

}  // namespace vrm
