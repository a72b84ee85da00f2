#pragma once
// What the logs and the users see of the program's core: the settings, the development check,
// the single instance: the labels its failures are logged under. They are data, kept exactly as
// they are whatever the code is called now, so that a reader of a log finds the code from the
// label through this table.

#include <QString>

namespace vrm {

// Reading the settings file (InitGlobal).
inline const QString kReadSettingsLabel = QStringLiteral("InitGlobal");
// Telling a development build (ChkDevEnv).
inline const QString kDevelopmentCheckLabel = QStringLiteral("ChkDevEnv");
// The single-instance check at the start.
inline const QString kSingleInstanceLabel = QStringLiteral("Main");

}  // namespace vrm
