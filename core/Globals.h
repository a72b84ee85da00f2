#pragma once
// What stays process-wide (docs/design.md, "What stays global"): the log paths, which every
// failure report writes to, from any layer, and before any value of the run exists.

#include <QString>

namespace vrm {

inline QString gLogFile;     // full path of the activity log
inline QString gErrFile;     // full path of the error log

}  // namespace vrm
