#pragma once
// What the logs and the users see of the report sheet and its exports, which the preview and
// the batch command share: the labels its failures are logged under. They are data, kept
// exactly as they are whatever the code is called now, so that a reader of a log finds the code
// from the label through this table.

#include <QString>

namespace vrm {

// The sheet's first settings and logo.
inline const QString kSheetLoadLabel = QStringLiteral("frmPrint_Form_Load");
// A report's document settings.
inline const QString kResetPageLabel = QStringLiteral("frmPrint_ResetPage");
// A line mirrored into the export.
inline const QString kExportLineLabel = QStringLiteral("frmPrint_AddFGLine");
// The end of a report's document.
inline const QString kEndDocumentLabel = QStringLiteral("frmPrint_vsp_EndDoc");
// The export saved as CSV.
inline const QString kSaveCsvLabel = QStringLiteral("frmPrint_cmdSaveDoc_Click");
// The export saved as a workbook.
inline const QString kSaveXlsLabel = QStringLiteral("frmPrint_cmdSaveXLS_Click");
// Writing a workbook.
inline const QString kWorkbookLabel = QStringLiteral("frmVSPBlank_Save2XLS");
// Every page printed.
inline const QString kPrintAllLabel = QStringLiteral("cmdPrint_Click");

}  // namespace vrm
