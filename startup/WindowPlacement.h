#pragma once

class QWidget;

namespace vrm {

// Moves a top-level window to the bottom-right corner of its screen; failures are ignored.
void PlaceFormBottomRight(QWidget* window);

}  // namespace vrm
