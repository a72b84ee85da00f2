/*
 * Paints a status line in the bar's free area right of its child buttons, repainting only that
 * strip on a change and eliding text that does not fit.
 */
#include "ui/preview/PreviewBar.h"

#include <QPainter>

#include <algorithm>

namespace vrm {
namespace {

constexpr int kGapPixels = 16;  // between the last button and the text, and at the bar's end

}  // namespace

PreviewBar::PreviewBar(QWidget* parent) : QFrame(parent) {}

void PreviewBar::setStatusText(const QString& text) {
    // The same text needs no repaint.
    if (text == m_statusText) return;
    m_statusText = text;
    update(statusRect());
}

QRect PreviewBar::statusRect() const {
    int left = 0;
    // Starts past the rightmost direct child's right edge; with no children the text begins
    // kGapPixels from x 0.
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        left = std::max(left, child->geometry().right() + 1);
    const QRect inside = contentsRect();
    return QRect(QPoint(left + kGapPixels, inside.top()), QPoint(inside.right() - kGapPixels, inside.bottom()));
}

void PreviewBar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect place = statusRect();
    // A bar too narrow for both gaps gives no width, so nothing is painted.
    if (place.width() <= 0 || m_statusText.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString shown = fontMetrics().elidedText(m_statusText, Qt::ElideRight, place.width());
    painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace vrm
