#pragma once
// The suite's 8-bit text: Big5 (code page 950) logs and settings files.

#include <QByteArray>
#include <QString>

namespace vrm {

// The text in code page 950; a character the code page lacks becomes '?'.
QByteArray toCp950(const QString& text);

// Code page 950 bytes as text; a byte sequence that is not Big5 becomes U+FFFD.
QString fromCp950(const QByteArray& bytes);

// Whether the bytes are well-formed UTF-8 (an empty array is).
bool isValidUtf8(const QByteArray& bytes);

}  // namespace vrm
