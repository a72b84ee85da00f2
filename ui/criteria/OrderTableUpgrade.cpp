#include "ui/criteria/OrderTableUpgrade.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/Decimal.h"
#include "startup/Failure.h"
#include "startup/Globals.h"

namespace vrm {
namespace {

const QString kAction = QStringLiteral("更新MatOrder");

// Runs a statement and answers whether it ran; its failure is the answer, nothing else.
bool succeeds(const QString& sql) {
    gSQL = sql;
    try {
        sharedConnection().execute(gSQL);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

// One column: probe it, add it when missing, note the outcome and fill it.
void upgradeColumn(const QString& column, const QString& probe, const QString& alterPg, const QString& alterOther,
                   void (*fill)()) {
    if (succeeds(probe)) return;
    const bool added = succeeds(gDBType == u"PG_SQL" ? alterPg : alterOther);
    if (!added) {
        WriteAPLog(gExeName, kAction, QStringLiteral("無法新增欄位(") + column + u')');
        return;
    }
    WriteAPLog(gExeName, kAction, QStringLiteral("新增欄位:(") + column + u')');
    fill();
}

// A price as a plain decimal number of at most the column's 4 decimals: no thousands
// separator, "." as the decimal point; 0 for a price that is no number.
QString plainNumber(const QString& text) { return Decimal::parse(text).value_or(Decimal()).rounded(4).toString(); }

}  // namespace

void UpdateDB() {
    upgradeColumn(QStringLiteral("MatNo"), QStringLiteral("Select matno from matorder ") + QStringLiteral(" Where 1 <> 1 "),
                  QStringLiteral("ALTER TABLE matorder ADD COLUMN MatNo varchar(10) NULL"),
                  QStringLiteral("ALTER TABLE matorder ADD MatNo nvarChar(10) NULL "), &UpdateMatNo);
    upgradeColumn(QStringLiteral("MatPrice"),
                  QStringLiteral("Select MatPrice from matorder ") + QStringLiteral(" Where 1 <> 1 "),
                  QStringLiteral("ALTER TABLE matorder ADD COLUMN MatPrice numeric(15,4) NULL"),
                  QStringLiteral("ALTER TABLE matorder ADD MatPrice numeric(15,4) NULL "), &UpdateMatPrice);
}

void UpdateMatNo() {
    Guard(QStringLiteral("fmVRM604_UpdateMatNo"), [] {
        gSQL = QStringLiteral("Select matName , MatNO from matlist ") + QStringLiteral(" Where not ( MatNO is NULL )");
        RecordSet rs = sharedConnection().execute(gSQL);
        for (; !rs.isEOF(); rs.MoveNext()) {
            const QString n = rs.text(QStringLiteral("MatName"));
            const QString m = rs.text(QStringLiteral("MatNo"));
            gSQL = QStringLiteral("update matorder set MatNO = ") + QuotStr(m) + QStringLiteral(" Where matname =  ") +
                   QuotStr(n) + QStringLiteral("   and left(orderno,3) = 'VRM' ");
            sharedConnection().execute(gSQL);
        }
    });
}

void UpdateMatPrice() {
    Guard(QStringLiteral("fmVRM604_UpdateMatPrice"), [] {
        gSQL = QStringLiteral("Select matName , MatPrice from matlist ");
        RecordSet rs = sharedConnection().execute(gSQL);
        for (; !rs.isEOF(); rs.MoveNext()) {
            const QString n = rs.text(QStringLiteral("MatName"));
            const QString p = plainNumber(rs.text(QStringLiteral("MatPrice")));
            gSQL = QStringLiteral("update matorder set matprice = ") + p + QStringLiteral(" Where matname =  ") +
                   QuotStr(n) + QStringLiteral("   and left(orderno,3) = 'VRM' ");
            sharedConnection().execute(gSQL);
        }
    });
}

void WriteAPLog(const QString& progID, const QString& actionID, const QString& message) {
    Guard(QStringLiteral("WriteAPLog"), [&] {
        gSQL = QStringLiteral("INSERT INTO xxAPLOG ( ") + QStringLiteral(" UserID, ") + QStringLiteral(" LoginWS, ") +
               QStringLiteral(" ProgID, ") + QStringLiteral(" ActionID, ") + QStringLiteral(" LogMsg, ") +
               QStringLiteral(" FileDate ") + QStringLiteral(" ) VALUES ( ") + QuotStr(gUserID) + QStringLiteral(", ") +
               QuotStr(gComputerName.left(20)) + QStringLiteral(", ") + QuotStr(progID) + QStringLiteral(", ") +
               QuotStr(actionID) + QStringLiteral(", ") + QuotStr(message) + QStringLiteral(", ") + gDBNow +
               QStringLiteral(") ");
        sharedConnection().execute(gSQL);
    }, OnFailure::Quiet);
}

}  // namespace vrm
