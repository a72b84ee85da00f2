/*
 * Paints the status line's message panel and reports left clicks on it. Each setter stores its
 * value and asks for a repaint. paintEvent then draws the window colour, the flood bar from the
 * left, a frame and the caption, so the caption stays on top of the bar.
 */
#include "platform/widgets/StatusPanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace vrm {

StatusPanel::StatusPanel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

void StatusPanel::setCaption(const QString& caption) {
    if (caption == m_caption) return;
    m_caption = caption;
    update();
}

void StatusPanel::setFloodPercent(int percent) {
    // A value out of range is clamped first, so 150 is stored as 100. An unchanged value skips the
    // repaint.
    percent = std::clamp(percent, 0, 100);
    if (percent == m_floodPercent) return;
    m_floodPercent = percent;
    update();
}

void StatusPanel::setFloodColor(const QColor& color) {
    m_floodColor = color;
    update();
}

void StatusPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), palette().window());
    if (m_floodPercent > 0) {
        QRect flood = rect();
        // Integer division scales the bar, so a 250-pixel panel at 37 percent floods 92 pixels.
        flood.setWidth(rect().width() * m_floodPercent / 100);
        p.fillRect(flood, m_floodColor);
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(frame);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_caption);
}

void StatusPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace vrm
