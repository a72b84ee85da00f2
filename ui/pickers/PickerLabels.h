#pragma once
// What the logs and the users see of the pickers (the calendar, the list picker and the store
// selection window): the labels their failures are logged under. They are data, kept exactly as
// they are whatever the code is called now, so that a reader of a log finds the code from the
// label through this table.

#include <QString>

namespace vrm {

// The calendar filled for a month.
inline const QString kCalendarLabel = QStringLiteral("DoCalendar");
// A day clicked.
inline const QString kCalendarDayLabel = QStringLiteral("fgCal_Click");
// The calendar shown for a pick.
inline const QString kPickDateLabel = QStringLiteral("frmFgDate_PickDate");
// The list picker loaded.
inline const QString kListPickerLoadLabel = QStringLiteral("載入代碼輸入輔助視窗");
// The list picker filled.
inline const QString kListPickerFillLabel = QStringLiteral("DispCode");
// An item clicked.
inline const QString kListPickerItemLabel = QStringLiteral("fgCode_Click");
// The store selection window loaded.
inline const QString kStoreSelectionLoadLabel = QStringLiteral("fmMenuDisp_Form_Load");
// A store or zone clicked.
inline const QString kStoreClickedLabel = QStringLiteral("fmMenuDisp_fgList_Click");
// Every store ticked or cleared.
inline const QString kAllStoresLabel = QStringLiteral("fmStoreDisp_chkSelectStoreAll_Click");
// The choice confirmed.
inline const QString kConfirmStoresLabel = QStringLiteral("fmStoreDisp_cmdOK_Click");
// The window shown for a choice.
inline const QString kSelectStoreLabel = QStringLiteral("SelectStore");
// The choice written into the caller's grid.
inline const QString kSelectStoreToGridLabel = QStringLiteral("SelectStoreToGrid");
// The stores listed by zone.
inline const QString kListStoresLabel = QStringLiteral("StoreDisp");

}  // namespace vrm
