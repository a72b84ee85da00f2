#include "ui/preview/DocPrinting.h"

#include "platform/document/PrintDocument.h"
#include "platform/print/PrintFailures.h"
#include "core/Failure.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace vrm {
namespace {

bool printsToFile(const QPrinter& printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

// Why the printer could not start, in the user's words. A printer made on a system without
// printers is left by Qt set to PDF without a file: that, or a printer without a name, is no
// printer at all.
Failure notStarted(const QPrinter& printer) {
    const QString qtWords = QStringLiteral("Qt: the printer could not be started; ");
    if (printsToFile(printer)) {
        if (printer.outputFileName().isEmpty())
            return noPrinterFailure(QString(), qtWords + lastPrintSystemAnswer().systemText);
        return printFailure(QStringLiteral("無法寫入列印檔「%1」").arg(printer.outputFileName()),
                            QStringLiteral("Qt: the PDF output file could not be opened"));
    }
    if (printer.printerName().isEmpty()) return noPrinterFailure(QString(), qtWords + lastPrintSystemAnswer().systemText);
    const PrintSystemAnswer answer = lastPrintSystemAnswer();
    if (answer.kind != PrintSystemAnswer::Kind::Accepted) return printRefusedFailure(printer.printerName(), answer);
    return printFailure(QStringLiteral("印表機%1無法開始列印").arg(quotedPrinter(printer.printerName())),
                        qtWords + answer.systemText);
}

// The printer that stopped part way, in the user's words.
Failure stopped(const QPrinter& printer, const QString& qtWords) {
    const QString where = printsToFile(printer) ? QStringLiteral("列印檔「%1」").arg(printer.outputFileName())
                                                : QStringLiteral("印表機") + quotedPrinter(printer.printerName());
    return printFailure(where + QStringLiteral("無法完成列印"), qtWords);
}

}  // namespace

void DocPrint(const PrintDocument& document, QPrinter& printer, int firstPage, int lastPage) {
    const int pages = document.DocPageCount();
    if (pages < 1) return;
    const int last = lastPage == 0 ? pages : lastPage;
    if (firstPage < 1 || last > pages || firstPage > last)
        throw Failure(ErrCode::InvalidCall, QStringLiteral("DocPrint: pages %1 to %2 of %3").arg(firstPage).arg(last).arg(pages));

    printer.setFullPage(true);
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             document.DocOrientation() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0));
    printer.setPageLayout(layout);

    QPainter painter;
    if (!painter.begin(&printer)) throw notStarted(printer);
    for (int page = firstPage; page <= last; ++page) {
        if (page > firstPage && !printer.newPage()) {
            painter.end();
            throw stopped(printer, QStringLiteral("Qt: the printer could not start a new page"));
        }
        document.paintPage(page, painter);
    }
    if (!painter.end()) throw stopped(printer, QStringLiteral("Qt: the printer could not finish the print"));
    // Qt hands the job to the print system as the painter ends, and does not look at the answer.
    if (!printsToFile(printer)) {
        const PrintSystemAnswer answer = lastPrintSystemAnswer();
        if (answer.kind != PrintSystemAnswer::Kind::Accepted) throw printRefusedFailure(printer.printerName(), answer);
    }
}

}  // namespace vrm
