#pragma once
// The per-user settings store that the suite shares (application, section, key -> text):
// an INI file per user at $XDG_CONFIG_HOME/zk-suite/settings.ini, readable by its owner only.

#include <QString>

namespace vrm {

// Path of this user's store.
QString settingsStorePath();

// The stored value, or fallback when there is none. A store that is there but cannot be read
// (not a regular file, not readable, its content damaged) throws a Failure that names it.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& fallback = QString());

// Stores a value; a store that cannot be written (or is not a regular file) throws a Failure.
void SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value);

// Removes a value (nothing happens when there is none); throws a Failure like SaveSetting.
void DeleteSetting(const QString& application, const QString& section, const QString& key);

}  // namespace vrm
