#pragma once
// The one mapping from the program's Windows font names to the faces installed here.

#include <QString>

namespace vrm {

// The installed family that stands for a font name of the program.
QString mappedFamily(const QString& programFont);

// Registers the mapping with Qt's font substitution, so a QFont named "細明體" finds its face.
void installFontSubstitutions();

}  // namespace vrm
