/*
 * Converts the screen and frame sizes to twips, asks bottomRightPlacement for the corner, and
 * converts that corner back to pixels.
 */
#include "platform/widgets/WindowPlacement.h"

#include "platform/base/Twips.h"

#include <QScreen>
#include <QWidget>

namespace vrm {

void PlaceFormBottomRight(QWidget* window) {
    if (!window) return;
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QSize screenTw(pixelsToTwips(screen->geometry().width()), pixelsToTwips(screen->geometry().height()));
    const QSize windowTw(pixelsToTwips(window->frameGeometry().width()), pixelsToTwips(window->frameGeometry().height()));
    const QPoint topLeft = bottomRightPlacement(screenTw, windowTw);
    // Adding the screen's left and top makes the corner relative to that screen rather than to the
    // whole desktop.
    window->move(screen->geometry().left() + twipsToPixels(topLeft.x()), screen->geometry().top() + twipsToPixels(topLeft.y()));
}

}  // namespace vrm
