#include "platform/text/SettingsStore.h"

#include "platform/base/Failure.h"
#include "platform/base/RegularFile.h"
#include "platform/text/LegacyText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <functional>
#include <optional>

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

// Whether the bytes read as a store QSettings wrote: UTF-8 text without C0 control characters
// but line ends and tabs (QSettings writes the others escaped, DEL as it is), each line blank, a
// comment, a [section] or a key=value. QSettings itself takes most damage (binary bytes, a line
// cut short) for keys that it skips without a word.
bool looksLikeAStore(const QByteArray& bytes) {
    if (!isValidUtf8(bytes)) return false;
    for (const QByteArray& line : bytes.split('\n')) {
        for (const char c : line)
            if (uchar(c) < 0x20 && c != '\t' && c != '\r') return false;
        const QByteArray text = line.trimmed();
        if (text.isEmpty() || text.startsWith(';') || text.startsWith('#') || text.contains('=')) continue;
        if (!text.startsWith('[') || !text.endsWith(']')) return false;
    }
    return true;
}

// The store, when it is there, must be a regular file: QSettings takes a folder for an empty
// store and waits for good on a FIFO.
void refuseWhatIsNoRegularFile(const QString& path, const QString& doing) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw Failure(ErrCode::PathFileAccess, QStringLiteral("設定檔 %1 不是一般檔案, 無法%2").arg(path, doing));
}

void write(const QString& path, const std::function<void(QSettings&)>& change) {
    refuseWhatIsNoRegularFile(path, QStringLiteral("寫入"));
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
    // A store that is there but cannot be read is said so, with where it is: taken for an empty
    // one, it would read as settings never made.
    refuseWhatIsNoRegularFile(path, QStringLiteral("讀取"));
    const auto unreadable = [&] {
        return Failure(ErrCode::PermissionDenied, QFileInfo(path).isReadable()
                                                      ? QStringLiteral("設定檔 %1 無法讀取").arg(path)
                                                      : QStringLiteral("設定檔 %1 沒有讀取權限, 無法讀取").arg(path));
    };
    const Failure damaged(ErrCode::PathFileAccess, QStringLiteral("設定檔 %1 的內容格式錯誤, 無法讀取").arg(path));
    const std::optional<QByteArray> bytes = readRegularFile(path);
    if (!bytes) throw unreadable();
    if (!looksLikeAStore(*bytes)) throw damaged;
    QSettings store(path, QSettings::IniFormat);
    const QString value = store.value(groupKey(application, section, key), fallback).toString();
    switch (store.status()) {
    case QSettings::NoError: break;
    case QSettings::AccessError: throw unreadable();
    case QSettings::FormatError: throw damaged;
    }
    return value;
}

void SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value) {
    write(settingsStorePath(), [&](QSettings& s) { s.setValue(groupKey(application, section, key), value); });
}

void DeleteSetting(const QString& application, const QString& section, const QString& key) {
    write(settingsStorePath(), [&](QSettings& s) { s.remove(groupKey(application, section, key)); });
}

}  // namespace vrm
