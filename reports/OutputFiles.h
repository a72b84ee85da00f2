#pragma once
// The files a batch run writes: named as typed, relative to the folder the command was
// started in, and never one of the files the program itself runs on.

#include <QString>
#include <QStringList>

namespace vrm {

// The typed name as a whole path, taken from the current folder (the start folder, when it is
// called before the start-up moves to the program folder).
QString fromStartFolder(const QString& typed);

// Whether two names are one file: the same path once cleaned, or, for existing files, the
// same file behind links.
bool sameFile(const QString& a, const QString& b);

// Whether the name leads to the command's own standard output (/dev/stdout, or the file or
// pipe that standard output is).
bool isStandardOutput(const QString& path);

// The files the program runs on: both programs, the message catalogue, the template workbook,
// the settings file and the database file of the connection (when it is a file).
QStringList programFiles();

}  // namespace vrm
