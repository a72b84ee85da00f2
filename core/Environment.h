#pragma once
// Small environment operations shared by the whole program.

#include <QString>

namespace vrm {

// True when the path names an existing entry that is not a folder; never fails.
bool FileExists(const QString& path);

// Blocks the calling thread for the integer part of seconds × 1000 ms; no events run.
void WaitSec(float seconds);

// True when this is a developer's run: a debug build of the program started where it was built.
bool ChkDevEnv();

// Whether the running executable is the program file a debug build produced (a copy of it
// elsewhere, or another program linking the same code, is not).
bool isDevelopmentRun(const QString& runningExe, const QString& builtExe, bool debugBuild);

}  // namespace vrm
