/*
 * Prints pages firstPage through last of the document on the printer, one sheet per page, as full
 * A4 pages with no margins. A document without pages prints nothing, and a range outside it is an
 * InvalidCall Failure.
 */
#include "preview/DocPrinting.h"

#include "platform/document/PrintDocument.h"
#include "startup/Failure.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace vrm {

void DocPrint(const PrintDocument& document, QPrinter& printer, int firstPage, int lastPage) {
    const int pages = document.DocPageCount();
    if (pages < 1) return;
    // A lastPage of 0 means through the document's last page.
    const int last = lastPage == 0 ? pages : lastPage;
    if (firstPage < 1 || last > pages || firstPage > last)
        throw Failure(ErrCode::InvalidCall, QStringLiteral("DocPrint: pages %1 to %2 of %3").arg(firstPage).arg(last).arg(pages));

    // Orientation 1 is landscape and any other value is portrait.
    printer.setFullPage(true);
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             document.DocOrientation() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0));
    printer.setPageLayout(layout);

    QPainter painter;
    if (!painter.begin(&printer))
        throw Failure(ErrCode::DeviceIO, QStringLiteral("The printer could not be started."));
    for (int page = firstPage; page <= last; ++page) {
        // Every page after the first needs its own sheet, and the painter is ended before the
        // throw so the printer is not left mid-job.
        if (page > firstPage && !printer.newPage()) {
            painter.end();
            throw Failure(ErrCode::DeviceIO, QStringLiteral("The printer could not start a new page."));
        }
        document.paintPage(page, painter);
    }
    if (!painter.end()) throw Failure(ErrCode::DeviceIO, QStringLiteral("The printer could not finish the print."));
}

}  // namespace vrm
