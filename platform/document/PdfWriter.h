#pragma once
// Writes pages of a print document as a PDF file: A4 in the document's orientation, one PDF
// page per document page, painted by PrintDocument::paintPage.

#include "platform/document/PdfOutline.h"

#include <QString>

#include <vector>

class QIODevice;

namespace vrm {

class PrintDocument;

// Writes pages fromPage to toPage (1-based, inclusive; toPage 0 means the last page) to the
// device. Throws Failure when the range holds no page or the device cannot be written.
void writePdf(const PrintDocument& document, QIODevice& device, int fromPage, int toPage);

// The same into a file, which is replaced only once the whole PDF is written. With outline
// entries (pages numbered as in the document; those outside the range are left out) the PDF
// carries them as its outline: Qt writes it into a temporary file first, and qpdf copies that
// with the outline into the output (PdfOutline.h).
void writePdf(const PrintDocument& document, const QString& path, int fromPage, int toPage,
              const std::vector<PdfOutlineEntry>& outline = {});

}  // namespace vrm
