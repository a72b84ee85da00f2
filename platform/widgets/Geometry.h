#pragma once
// Placing widgets by twips, as the windows are laid out.

#include "platform/base/Twips.h"

#include <QWidget>

namespace vrm {

inline void placeTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

inline void sizeTwips(QWidget* w, int width, int height) { w->resize(twipsToPixels(width), twipsToPixels(height)); }

}  // namespace vrm
