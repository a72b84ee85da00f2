#include "ui/preview/PreviewView.h"

#include "platform/document/PrintDocument.h"
#include "platform/base/Twips.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace vrm {
namespace {

constexpr int kMarginPixels = 8;  // room around the paper in the fitted view
constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;  // 120: one notch of a mouse wheel

// Whole notches in `angle`; what is left of it stays for the next turn.
int takeNotches(int& angle) {
    const int notches = angle / kNotch;
    angle -= notches * kNotch;
    return notches;
}

}  // namespace

// The paper: paints the current page of the document at the view's scale.
class PreviewView::Page : public QWidget {
public:
    Page(const PreviewView& view, const PrintDocument& document, QWidget* parent)
        : QWidget(parent), m_view(view), m_document(document) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const int page = m_document.DocPreviewPage();
        if (page < 1 || page > m_document.DocPageCount()) return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double s = m_view.scale();
        painter.scale(s, s);
        m_document.paintPageInTwips(page, painter);
    }

private:
    const PreviewView& m_view;
    const PrintDocument& m_document;
};

PreviewView::PreviewView(const PrintDocument& document, QWidget* parent) : QScrollArea(parent), m_document(document) {
    setObjectName(QStringLiteral("vsp"));
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(pal);
    m_page = new Page(*this, document, this);
    setWidget(m_page);
    refresh();
}

double PreviewView::scale() const {
    const QSize page = m_document.pageSizeTwips();
    if (page.isEmpty()) return 1.0 / kTwipsPerPixel;
    if (m_document.DocZoomMode() == 0) {
        return std::max(1.0, m_document.DocZoom()) / 100.0 / kTwipsPerPixel;
    }
    const QSize room = viewport()->size() - QSize(2 * kMarginPixels, 2 * kMarginPixels);
    const double sx = std::max(1, room.width()) / double(page.width());
    const double sy = std::max(1, room.height()) / double(page.height());
    return std::min(sx, sy);
}

double PreviewView::percent() const { return scale() * kTwipsPerPixel * 100.0; }

QSize PreviewView::pageSizePixels() const {
    const QSize page = m_document.pageSizeTwips();
    const double s = scale();
    return QSize(std::max(1, qRound(page.width() * s)), std::max(1, qRound(page.height() * s)));
}

void PreviewView::refresh() {
    m_drawnScale = scale();
    m_page->resize(pageSizePixels());
    m_page->update();
    Q_EMIT refreshed();
}

void PreviewView::refreshAround(QPoint at) {
    const QPointF onPage = QPointF(at - m_page->pos()) / m_drawnScale;
    refresh();
    // Where the page is larger than the view its position is the scroll value; where it is
    // smaller it is centred, and the scroll bar has nothing to take.
    horizontalScrollBar()->setValue(qRound(onPage.x() * m_drawnScale - at.x()));
    verticalScrollBar()->setValue(qRound(onPage.y() * m_drawnScale - at.y()));
}

void PreviewView::showHead() { verticalScrollBar()->setValue(verticalScrollBar()->minimum()); }

void PreviewView::showFoot() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

void PreviewView::wheelEvent(QWheelEvent* event) {
    const int angle = event->angleDelta().y();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        event->accept();
        m_zoomAngle += angle;
        if (const int steps = takeNotches(m_zoomAngle))
            Q_EMIT zoomWanted(steps, event->position().toPoint());
        return;
    }
    // Down the document is the wheel turned towards the user.
    const bool down = angle < 0;
    const auto atEnd = [&] {
        const QScrollBar* bar = verticalScrollBar();
        return down ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
    };
    if (angle == 0 || !atEnd()) {
        // Scrolling within the page (or across it) is the scroll area's own.
        m_turnAngle = 0;
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    if ((m_turnAngle < 0) != down) m_turnAngle = 0;  // a turn back starts afresh
    m_turnAngle += angle;
    // Each whole notch turns a page while the view stays at an end of it, as a page shown whole
    // does; the head of a page larger than the view is read before the wheel turns on.
    for (int notches = std::abs(takeNotches(m_turnAngle)); notches > 0 && atEnd(); --notches)
        Q_EMIT pageTurnWanted(down ? 1 : -1);
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    refresh();
}

}  // namespace vrm
