/*
 * Paints a document's pages into a PDF through QPdfWriter, with Qt's deflate set to its fastest
 * level while writing. The path overload keeps only the outline entries inside the page range and
 * renumbers them from 1. With no entries left it writes straight to the output file. Otherwise it
 * writes to a temporary file and passes that through writeWithOutline, then commits the output.
 */
#include "platform/document/PdfWriter.h"

#include "platform/document/PdfDeflate.h"
#include "platform/document/PrintDocument.h"
#include "platform/base/Failure.h"
#include "platform/base/OutputFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

namespace vrm {

void writePdf(const PrintDocument& document, QIODevice& device, int fromPage, int toPage) {
    const int count = document.DocPageCount();
    const int from = std::max(fromPage, 1);
    // A toPage of 0 or less means the last page. For fromPage 0, toPage 0 and 5 pages, pages 1 to
    // 5 are written.
    const int to = toPage <= 0 ? count : std::min(toPage, count);
    if (from > to)
        throw Failure(ErrCode::InvalidCall,
                      QStringLiteral("No pages to write (pages %1 to %2 of %3)").arg(fromPage).arg(toPage).arg(count));

    const QSize size = document.pageSizeTwips();
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("VRM604"));
    // The paper is always A4; it is turned landscape when the document's page is wider than tall.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    writer.setResolution(1200);

    // This lives until painter.end(), so the streams Qt deflates while finishing the file are
    // covered too.
    const FastPdfDeflate fastDeflate;
    QPainter painter;
    if (!painter.begin(&writer)) throw Failure(ErrCode::DeviceIO, QStringLiteral("The PDF cannot be started"));
    for (int page = from; page <= to; ++page) {
        // begin() opens the first page, so a new page is only started between pages.
        if (page > from) writer.newPage();
        document.paintPage(page, painter);
    }
    if (!painter.end()) throw Failure(ErrCode::DeviceIO, QStringLiteral("The PDF cannot be finished"));
}

void writePdf(const PrintDocument& document, const QString& path, int fromPage, int toPage,
              const std::vector<PdfOutlineEntry>& outline) {
    const int from = std::max(fromPage, 1);
    const int to = toPage <= 0 ? document.DocPageCount() : std::min(toPage, document.DocPageCount());
    std::vector<PdfOutlineEntry> entries;
    for (const PdfOutlineEntry& entry : outline)
        if (entry.page >= from && entry.page <= to) entries.push_back({entry.title, entry.page - from + 1});

    OutputFile file(path);
    if (entries.empty()) {
        writePdf(document, file.device(), fromPage, toPage);
    } else {
        QTemporaryFile pages;
        if (!pages.open()) throw file.failure(pages.errorString());
        writePdf(document, pages, fromPage, toPage);
        // writeWithOutline opens the file by name, so the written bytes must reach it first.
        if (!pages.flush()) throw file.failure(pages.errorString());
        writeWithOutline(pages.fileName(), file.device(), entries);
    }
    file.commit();
}

}  // namespace vrm
