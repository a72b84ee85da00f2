#pragma once
// What the Windows profile reader offers: one value of an INI file by section and key.

#include <QString>

namespace vrm {

// The value of key in section of the INI file at path, read as the Windows profile reader
// reads it: section and key names compared without regard to case, the first matching
// section and key win, blanks around the value dropped, one pair of enclosing quotes
// removed, the value cut at a NUL and to bufferChars - 1 characters. "" for a missing file,
// section or key, and for a path that is no regular file. The file is UTF-16 when it starts
// with that byte order mark (either byte order), UTF-8 (with or without BOM) when its bytes
// are valid UTF-8, else code page 950.
QString readProfileString(const QString& path, const QString& section, const QString& key,
                          int bufferChars = 256);

}  // namespace vrm
