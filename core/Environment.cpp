/*
 * Small file, time and executable checks; ChkDevEnv resolves the running program's path and
 * compares it with build-time values, under a guarded label.
 */
#include "core/Environment.h"
#include "core/CoreLabels.h"

#include "core/Failure.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <thread>

namespace vrm {

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

void WaitSec(float seconds) {
    // Truncates: 0.0015 s gives 1 ms, 0.0009 s gives 0 and no sleep.
    const long ms = static_cast<long>(seconds * 1000.0f);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool isDevelopmentRun(const QString& runningExe, const QString& builtExe, bool debugBuild) {
    if (!debugBuild || runningExe.isEmpty() || builtExe.isEmpty()) return false;
    const QString running = QFileInfo(runningExe).canonicalFilePath();
    // Both paths are canonicalised, so links and relative forms compare equal; a running path that
    // cannot be resolved comes back empty and never matches.
    return !running.isEmpty() && running == QFileInfo(builtExe).canonicalFilePath();
}

bool ChkDevEnv() {
    bool result = false;
    Guard(kDevelopmentCheckLabel, [&] {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        result = isDevelopmentRun(exe, QStringLiteral(VRM_BUILT_PROGRAM), VRM_DEBUG_BUILD != 0);
    });
    return result;
}

}  // namespace vrm
