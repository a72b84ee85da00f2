#include "platform/text/SettingsStore.h"

#include "platform/base/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <functional>

namespace vrm {
namespace {

QString groupKey(const QString& application, const QString& section, const QString& key) {
    return application + u'/' + section + u'/' + key;
}

// The file holds a scrambled database password: create it owner-only before QSettings
// writes it (QSettings keeps the permissions of the file it replaces).
void ensurePrivateFile(const QString& path) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw Failure(ErrCode::PathNotFound, QStringLiteral("無法建立設定資料夾: ") + info.absolutePath());
    if (!info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw Failure(ErrCode::PermissionDenied, QStringLiteral("無法建立設定檔: ") + path);
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void write(const QString& path, const std::function<void(QSettings&)>& change) {
    ensurePrivateFile(path);
    QSettings store(path, QSettings::IniFormat);
    change(store);
    store.sync();
    if (store.status() != QSettings::NoError)
        throw Failure(ErrCode::PathFileAccess, QStringLiteral("無法寫入設定檔: ") + path);
}

}  // namespace

QString settingsStorePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/zk-suite/settings.ini");
}

QString GetSetting(const QString& application, const QString& section, const QString& key, const QString& fallback) {
    const QString path = settingsStorePath();
    if (!QFileInfo::exists(path)) return fallback;
    QSettings store(path, QSettings::IniFormat);
    return store.value(groupKey(application, section, key), fallback).toString();
}

void SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value) {
    write(settingsStorePath(), [&](QSettings& s) { s.setValue(groupKey(application, section, key), value); });
}

void DeleteSetting(const QString& application, const QString& section, const QString& key) {
    write(settingsStorePath(), [&](QSettings& s) { s.remove(groupKey(application, section, key)); });
}

}  // namespace vrm
