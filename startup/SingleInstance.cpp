#include "startup/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace vrm {

QString SingleInstance::markerPath(const QString& programName) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + u'/' + programName + QStringLiteral("-") + QString::number(getuid()) + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString& programName)
    : m_lock(std::make_unique<QLockFile>(markerPath(programName))) {
    // A lock whose owner process is gone counts as stale at once and is taken over.
    m_lock->setStaleLockTime(0);
    m_held = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

}  // namespace vrm
