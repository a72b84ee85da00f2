#pragma once
// A printer choice and the Qt printer it stands for.

#include "core/Dialogs.h"

class QPrinter;

namespace vrm {

// The choice a printer is set to.
PrinterChoice printerChoiceOf(const QPrinter& printer);

// Sets the printer to the choice: that printer of the system, its copies, collation, sides,
// colour and page order, printing on paper rather than to a file. A choice that names no printer of the
// system (an empty name included) is a Failure ("沒有印表機") and leaves the printer as it was.
void applyPrinterChoice(QPrinter& printer, const PrinterChoice& choice);

}  // namespace vrm
