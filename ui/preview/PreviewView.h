#pragma once
// The preview of the print document: shows the one page the document's DocPreviewPage names,
// on white paper, either at DocZoom percent (zoom mode 0) or fitted whole into the view
// (any other mode, 3 in practice). Scrolls when the page is larger than the view.
//
// The view only shows the document: the wheel scrolls it, and where that goes past an end of
// the page, or with Ctrl held, the view asks its window for another page or zoom.

#include <QScrollArea>

namespace vrm {

class PrintDocument;

class PreviewView : public QScrollArea {
    Q_OBJECT
public:
    explicit PreviewView(const PrintDocument& document, QWidget* parent = nullptr);

    // Pixels per twip at which the page is drawn now.
    double scale() const;
    // The scale as a zoom percentage (100 is 15 twips a pixel), in the fitted view too.
    double percent() const;
    // Size of the drawn page in pixels.
    QSize pageSizePixels() const;
    // Follows the document's page, zoom and zoom mode; call after changing any of them.
    void refresh();
    // As refresh, after a change of zoom: keeps the point of the page that was under `at`
    // (in the view's viewport) under it, as far as the page can be scrolled.
    void refreshAround(QPoint at);
    // Scrolls to the head or the foot of the page.
    void showHead();
    void showFoot();

Q_SIGNALS:
    // The view has followed the document (page, zoom, or its own size).
    void refreshed();
    // The wheel went on past the foot (+1) or the head (-1) of the page, by a whole notch.
    void pageTurnWanted(int direction);
    // Ctrl+wheel: `steps` notches up (zoom in) or down, the pointer at `at` in the viewport.
    void zoomWanted(int steps, QPoint at);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Page;

    const PrintDocument& m_document;
    Page* m_page = nullptr;
    double m_drawnScale = 0;  // the scale the page was last sized at
    // Wheel turns not yet a whole notch (touchpads send small ones), towards a page turn or a
    // zoom step.
    int m_turnAngle = 0;
    int m_zoomAngle = 0;
};

}  // namespace vrm
