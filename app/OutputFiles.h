#pragma once
// The files a batch run writes: named as typed, relative to the folder the command was
// started in, and never one of the files the program itself runs on.

#include "core/Site.h"
#include "db/Session.h"

#include <QString>
#include <QStringList>

namespace vrm {

// The typed name as a whole path, taken from the current folder (the start folder, when it is
// called before the start-up moves to the program folder). A UsageError when the name is
// relative and the current folder cannot be named (it was removed).
QString fromStartFolder(const QString& typed);

// Whether two names are one file: the same path once cleaned, or the same device and inode
// (behind symbolic links, or a hard link); a file not made yet, the same name in the same folder.
bool sameFile(const QString& a, const QString& b);

// Whether the name leads to the command's own standard output (/dev/stdout, or the file or
// pipe that standard output is).
bool isStandardOutput(const QString& path);

// The files the program runs on: both programs, the message catalogue, the template workbook,
// the settings file, the per-user settings store, the two logs, and the database files of the
// session's connection and of the menu's hand-over (when they are files).
QStringList programFiles(const Site& site, const Session& session);

}  // namespace vrm
