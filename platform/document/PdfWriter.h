#pragma once
// Writes pages of a print document as a PDF file: A4 in the document's orientation, one PDF
// page per document page, painted by PrintDocument::paintPage.

#include <QString>

class QIODevice;

namespace vrm {

class PrintDocument;

// Writes pages fromPage to toPage (1-based, inclusive; toPage 0 means the last page) to the
// device. Throws Failure when the range holds no page or the device cannot be written.
void writePdf(const PrintDocument& document, QIODevice& device, int fromPage, int toPage);

// The same into a file, which is replaced only once the whole PDF is written.
void writePdf(const PrintDocument& document, const QString& path, int fromPage, int toPage);

}  // namespace vrm
