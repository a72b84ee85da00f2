#include "ui/preview/SaveFolder.h"

#include "platform/text/SettingsStore.h"
#include "core/Failure.h"
#include "core/Globals.h"

#include <QDir>
#include <QFileInfo>

namespace vrm {
namespace {

const QString kApplication = QStringLiteral("VRM");
const QString kKey = QStringLiteral("SaveFolder");

}  // namespace

QString saveDialogFolder() {
    QString kept;
    SkipOnFailure([&] { kept = GetSetting(kApplication, gExeName, kKey); });
    if (!kept.isEmpty() && QFileInfo(kept).isDir()) return kept;
    return QDir::currentPath();
}

void rememberSaveFolder(const QString& savedFile) {
    SkipOnFailure([&] { SaveSetting(kApplication, gExeName, kKey, QFileInfo(savedFile).absolutePath()); });
}

}  // namespace vrm
