#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace vrm {

// The top-left corner, in twips, that puts a window at the bottom right of the screen,
// leaving 375 twips above the bottom edge for the task bar.
inline QPoint bottomRightPlacement(QSize screenTwips, QSize windowTwips) {
    return {screenTwips.width() - windowTwips.width(), screenTwips.height() - windowTwips.height() - 375};
}

// Moves a top-level window to the bottom-right corner of its screen; failures are ignored.
void PlaceFormBottomRight(QWidget* window);

}  // namespace vrm
