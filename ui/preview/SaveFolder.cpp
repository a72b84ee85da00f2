/*
 * Keeps, for each program name, the folder of the last export file in the settings store and gives
 * it back as the starting folder of the save dialog.
 */
#include "ui/preview/SaveFolder.h"

#include "platform/text/SettingsStore.h"
#include "core/Failure.h"

#include <QDir>
#include <QFileInfo>

namespace vrm {
namespace {

const QString kApplication = QStringLiteral("VRM");
const QString kKey = QStringLiteral("SaveFolder");

}  // namespace

QString saveDialogFolder(const QString& programName) {
    QString kept;
    SkipOnFailure([&] { kept = GetSetting(kApplication, programName, kKey); });
    // Falls back to the current directory when nothing is kept, the read fails, or the folder is
    // gone.
    if (!kept.isEmpty() && QFileInfo(kept).isDir()) return kept;
    return QDir::currentPath();
}

void rememberSaveFolder(const QString& programName, const QString& savedFile) {
    SkipOnFailure([&] { SaveSetting(kApplication, programName, kKey, QFileInfo(savedFile).absolutePath()); });
}

}  // namespace vrm
