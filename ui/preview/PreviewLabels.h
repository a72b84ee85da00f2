#pragma once
// What the logs and the users see of the preview window: the labels its failures are logged
// under. They are data, kept exactly as they are whatever the code is called now, so that a
// reader of a log finds the code from the label through this table.

#include <QString>

namespace vrm {

// The page on screen printed.
inline const QString kPrintPageLabel = QStringLiteral("cmdPrintPage_Click");
// Printing on a printer chosen first.
inline const QString kPrintOnChosenPrinterLabel = QStringLiteral("cmdSetupPrinter_Click");
// A typed page number.
inline const QString kGoToPageLabel = QStringLiteral("frmPrint_GoToPage");
// A typed store ID.
inline const QString kGoToStoreLabel = QStringLiteral("frmPrint_GoToStore");

}  // namespace vrm
