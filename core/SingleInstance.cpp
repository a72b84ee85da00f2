#include "core/SingleInstance.h"
#include "core/CoreLabels.h"

#include "core/Dialogs.h"
#include "core/EndProgram.h"
#include "core/InitGlobal.h"
#include "core/Logging.h"

#include <QDir>
#include <QFileInfo>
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
    m_error = m_lock->error();
}

QString SingleInstance::failure() const {
    if (m_held || anotherIsRunning()) return {};
    const QString marker = m_lock->fileName();
    const QString folder = QFileInfo(marker).absolutePath();
    // QLockFile does not keep the system's reason; the folder's own state tells the likely one.
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("無法建立執行標記 %1: 執行期資料夾 %2 不存在").arg(marker, folder);
    if (access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("無法建立執行標記 %1: 執行期資料夾 %2 無法寫入").arg(marker, folder);
    return QStringLiteral("無法建立執行標記 %1").arg(marker);
}

SingleInstance::~SingleInstance() = default;

void EndUnlessAlone(const SingleInstance& instance, const QString& programFolder, const QString& exeName) {
    if (instance.anotherIsRunning()) EndProgram(0);
    const QString why = instance.failure();
    if (why.isEmpty()) return;
    // No setting has been read yet; the error log's place follows from the program's own.
    SetLogPaths(programFolder, exeName);
    WriteErrNote(kSingleInstanceLabel, Failure(ErrCode::PathFileAccess, why));
    MsgBox(why + QStringLiteral("\r\n程式停止執行"), MsgButtons::OK, MsgIcon::Critical);
    EndProgram(1);
}

}  // namespace vrm
