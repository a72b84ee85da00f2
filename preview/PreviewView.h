#pragma once
// The preview of the print document: shows the one page the document's DocPreviewPage names,
// on white paper, either at DocZoom percent (zoom mode 0) or fitted whole into the view
// (any other mode, 3 in practice). Scrolls when the page is larger than the view.

#include <QScrollArea>

namespace vrm {

class PrintDocument;

class PreviewView : public QScrollArea {
    Q_OBJECT
public:
    explicit PreviewView(const PrintDocument& document, QWidget* parent = nullptr);

    // Pixels per twip at which the page is drawn now.
    double scale() const;
    // Size of the drawn page in pixels.
    QSize pageSizePixels() const;
    // Follows the document's page, zoom and zoom mode; call after changing any of them.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Page;

    const PrintDocument& m_document;
    Page* m_page = nullptr;
};

}  // namespace vrm
