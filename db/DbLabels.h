#pragma once
// What the logs and the users see of the database layer: the labels its failures are logged
// under. They are data, kept exactly as they are whatever the code is called now, so that a
// reader of a log finds the code from the label through this table.

#include <QString>

namespace vrm {

// Opening the shared connection (InitGCNT).
inline const QString kOpenConnectionLabel = QStringLiteral("basADODB_InitGCNT");
// A connection that could not be made, before its masked string.
inline const QString kConnectAttemptLabel = QStringLiteral("ConnectADO:");
// Reading the connection's dialect.
inline const QString kDialectLabel = QStringLiteral("basADODB_SetDBType");
// The rights check.
inline const QString kRightsCheckLabel = QStringLiteral("SetRight");
// A lookup in xxPARAM.
inline const QString kParamLookupLabel = QStringLiteral("getParamValue");
// A row of the activity-log table xxAPLOG.
inline const QString kActivityLogRowLabel = QStringLiteral("WriteAPLog");
// Opening the message catalogue.
inline const QString kCatalogueLabel = QStringLiteral("InitMsgDB");
// A date shown in the site's form.
inline const QString kDateDisplayLabel = QStringLiteral("DBDateDisp");
// A typed date read for storing.
inline const QString kDateSaveLabel = QStringLiteral("DBDateSave");
// Separators put into a typed date.
inline const QString kDateSeparatorsLabel = QStringLiteral("dateAddSep");
// A date written into SQL text.
inline const QString kDateLiteralLabel = QStringLiteral("QuotDate");
// The stored password unscrambled.
inline const QString kEncryptLabel = QStringLiteral("Encrypt");
// The order table's MatNo column added and filled.
inline const QString kUpgradeMatNoLabel = QStringLiteral("fmVRM604_UpdateMatNo");
// The order table's MatPrice column added and filled.
inline const QString kUpgradeMatPriceLabel = QStringLiteral("fmVRM604_UpdateMatPrice");

}  // namespace vrm
