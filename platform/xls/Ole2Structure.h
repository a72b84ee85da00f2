#pragma once
// The structure of an OLE2 compound file checked from its bytes, before libgsf reads it, and
// the bounds the reader keeps. Internal to platform/Ole2File.

#include "platform/base/Failure.h"

#include <QByteArray>

namespace vrm::ole2 {

// Bounds on what a file from outside may make us hold: far above any workbook template, far
// below what would exhaust memory or the stack (libgsf walks the directory recursively).
inline constexpr qsizetype kMaxFileSize = qsizetype(512) * 1024 * 1024;
inline constexpr int kMaxEntries = 10000;
inline constexpr int kMaxDepth = 32;  // storages within storages below the root

inline constexpr int kMaxNameLength = 31;  // UTF-16 units, without the terminator

// "Not a workbook", and "a damaged workbook" with the part found wrong.
Failure notAWorkbook();
Failure damaged(const char* part);

// Checks the header, the allocation tables' chains and the directory tree within the bounds;
// answers how many storages and streams the directory reaches. A Failure when anything is
// out of place.
int checkStructure(const QByteArray& bytes);

}  // namespace vrm::ole2
