#pragma once
// What the logs and the users see of the criteria window: the labels its failures are logged
// under, and its window title. They are data, kept exactly as they are whatever the code is
// called now, so that a reader of a log finds the code from the label through this table.

#include <QString>

namespace vrm {

// The window's title.
inline const QString kCriteriaWindowTitle = QStringLiteral("fmVRM604");
// The window's load step.
inline const QString kCriteriaLoadLabel = QStringLiteral("Form_Load");
// The criteria set up as the window loads.
inline const QString kSetUpFormLabel = QStringLiteral("InitForm");
// The criteria check every report runs first.
inline const QString kCheckCriteriaLabel = QStringLiteral("DataCheck");
// The store selection window.
inline const QString kPickStoresLabel = QStringLiteral("fmVRM604_cmdSelectStore_Click");
// The material type list.
inline const QString kPickMaterialTypeLabel = QStringLiteral("fmVRM604_cmdSelectMatType_Click");
// A double click in the material type box.
inline const QString kMaterialTypeDoubleClickLabel = QStringLiteral("fmVRM604_txtMatType_DblClick");
// The start date box left.
inline const QString kFromDateCheckLabel = QStringLiteral("fmVRM604_txtDateB_Validate");
// The end date box left.
inline const QString kToDateCheckLabel = QStringLiteral("fmVRM604_txtDateE_Validate");
// The calendar for the start date.
inline const QString kFromDatePickLabel = QStringLiteral("fmVRM604_txtDateB_DblClick");
// The calendar for the end date.
inline const QString kToDatePickLabel = QStringLiteral("fmVRM604_txtDateE_DblClick");
// The store grid filled.
inline const QString kLoadStoreListLabel = QStringLiteral("frmMenu_LoadStoreList");
// A grid filled from SQL text, before the text.
inline const QString kLoadGridLabel = QStringLiteral("LoadFG\r\npvSQL:");

}  // namespace vrm
