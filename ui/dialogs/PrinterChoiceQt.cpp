/*
 * Translates between the program's PrinterChoice and a Qt QPrinter. printerChoiceOf reads the
 * printer's name, copies, collation, duplex mode, greyscale and page order into a choice, and
 * applyPrinterChoice writes them back.
 */
#include "ui/dialogs/PrinterChoiceQt.h"

#include "platform/print/PrintFailures.h"
#include "core/Failure.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace vrm {

PrinterChoice printerChoiceOf(const QPrinter& printer) {
    return {printer.printerName(), printer.copyCount(), printer.collateCopies(), int(printer.duplex()),
            printer.colorMode() == QPrinter::GrayScale, printer.pageOrder() == QPrinter::LastPageFirst};
}

void applyPrinterChoice(QPrinter& printer, const PrinterChoice& choice) {
    // Checked before any setter runs, so a missing printer throws and the printer keeps its
    // settings.
    if (choice.name.isEmpty() || QPrinterInfo::printerInfo(choice.name).isNull())
        throw noPrinterFailure(choice.name, QStringLiteral("Qt: no printer named \"%1\" among the print system's; %2")
                                                .arg(choice.name, lastPrintSystemAnswer().systemText));
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(choice.name);
    // A copy count of 0 or below is raised to 1.
    printer.setCopyCount(std::max(1, choice.copies));
    printer.setCollateCopies(choice.collate);
    printer.setDuplex(QPrinter::DuplexMode(choice.duplexMode));
    printer.setColorMode(choice.greyscale ? QPrinter::GrayScale : QPrinter::Color);
    printer.setPageOrder(choice.lastPageFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
}

}  // namespace vrm
