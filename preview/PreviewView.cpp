/*
 * Shows one page of a PrintDocument in a scroll area. The Page child paints it at
 * PreviewView::scale, and refresh resizes that child to pageSizePixels and repaints it, on
 * construction and on every resize of the view.
 */
#include "preview/PreviewView.h"

#include "platform/document/PrintDocument.h"
#include "platform/base/Twips.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace vrm {
namespace {

constexpr int kMarginPixels = 8;  // room around the paper in the fitted view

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
        // A page number outside the document leaves blank white paper.
        if (page < 1 || page > m_document.DocPageCount()) return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double s = m_view.scale();
        // The document draws in twips, and the painter's scale turns them into pixels.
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
    // The page keeps the size refresh gives it, so the area scrolls when the page is larger than
    // the viewport.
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
        // Percentage view: the zoom is clamped to at least 1 percent, so a zoom of 80 gives 0.8 /
        // kTwipsPerPixel pixels per twip.
        return std::max(1.0, m_document.DocZoom()) / 100.0 / kTwipsPerPixel;
    }
    // Fitted view: the smaller ratio keeps the whole page inside. A 816x616 viewport leaves
    // 800x600, and a 12000x16000 twip page gives min(0.0667, 0.0375) = 0.0375.
    const QSize room = viewport()->size() - QSize(2 * kMarginPixels, 2 * kMarginPixels);
    const double sx = std::max(1, room.width()) / double(page.width());
    const double sy = std::max(1, room.height()) / double(page.height());
    return std::min(sx, sy);
}

QSize PreviewView::pageSizePixels() const {
    const QSize page = m_document.pageSizeTwips();
    const double s = scale();
    // Each side is kept at least one pixel.
    return QSize(std::max(1, qRound(page.width() * s)), std::max(1, qRound(page.height() * s)));
}

void PreviewView::refresh() {
    m_page->resize(pageSizePixels());
    m_page->update();
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    // The base class resizes the viewport first, so the fitted scale reads the new size.
    QScrollArea::resizeEvent(event);
    refresh();
}

}  // namespace vrm
