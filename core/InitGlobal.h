#pragma once
// Folders, log paths and the program-wide settings from section PARAM of ZKPARAM.INI.

#include "core/Site.h"

#include <QString>

namespace vrm {

// Fixes the folders and log paths, trims oversized logs and reads the settings: the site this
// run serves, for the program of that name in that folder. A failure is logged and leaves the
// site as far as it was read.
Site InitGlobal(const QString& programFolder, const QString& programName,
                const QString& settingsFileName = QStringLiteral("ZKPARAM.INI"));

// The log paths alone (gLogFile, gErrFile in the LOG folder beside the program's), for what
// must be logged before the settings are read.
void SetLogPaths(const QString& programFolder, const QString& programName);

// A key of an INI file; "" when the file, section or key is missing; at most 255 characters.
QString ReadIni(const QString& path, const QString& section, const QString& key);

// Deletes the file when it is larger than limitKB × 1024 bytes; never fails. A link there is
// measured by what it points to and removed itself, never what it points to.
void ChkLogSize(const QString& path, double limitKB = 100);

// The login name of the user running the program.
QString GetLoginUser();

// The network name of this workstation.
QString GetComputerName();

}  // namespace vrm
