#pragma once
// What the logs and the users see of the program's own dialogs: the labels their failures are
// logged under. They are data, kept exactly as they are whatever the code is called now, so
// that a reader of a log finds the code from the label through this table.

#include <QString>

namespace vrm {

// The message dialog loaded.
inline const QString kMessageDialogLoadLabel = QStringLiteral("frmSure_Form_Load");
// The message dialog's records.
inline const QString kMessageDialogRecordsLabel = QStringLiteral("frmSure_PickRST");
// The message dialog shown.
inline const QString kMessageDialogShowLabel = QStringLiteral("frmSure_ShowMsg");
// A message on the status line.
inline const QString kStatusNoticeLabel = QStringLiteral("DispElaMsg");

}  // namespace vrm
