#include "ui/criteria/OrderTableUpgrade.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/base/Decimal.h"
#include "startup/Failure.h"
#include "startup/Globals.h"

#include <functional>

namespace vrm {
namespace {

const QString kAction = QStringLiteral("更新MatOrder");

// Runs a step and answers whether it ran: a failure is the answer (a probe of a missing
// column), unless the step waited out a lock, which no answer can come from.
bool succeeds(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const Failure& f) {
        if (f.code() == ErrCode::Timeout) throw;
        return false;
    }
}

bool succeeds(const QString& sql) {
    gSQL = sql;
    return succeeds([] { sharedConnection().execute(gSQL); });
}

// The statements of one transaction: committed by commit(), rolled back otherwise.
class Transaction {
public:
    Transaction() { sharedConnection().BeginTrans(); }
    ~Transaction() {
        if (!m_ended) SkipOnFailure([] { sharedConnection().RollbackTrans(); });
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        sharedConnection().CommitTrans();
        m_ended = true;
    }
    void rollback() {
        m_ended = true;
        sharedConnection().RollbackTrans();
    }

private:
    bool m_ended = false;
};

// One column: probe it, add it when missing, and fill the head-office lines that have no
// value yet. Adding and filling are one transaction, so a run stopped half-way or a fill that
// failed leaves the column absent, and the next start adds it again.
void upgradeColumn(const QString& column, const QString& probe, const QString& alterPg, const QString& alterOther,
                   bool (*fill)()) {
    const bool present = succeeds(probe);
    {
        Transaction transaction;
        if (!present && !succeeds(gDBType == u"PG_SQL" ? alterPg : alterOther)) {
            transaction.rollback();
            WriteAPLog(gExeName, kAction, QStringLiteral("無法新增欄位(") + column + u')');
            return;
        }
        if (!fill()) {
            // The fill has said why under its own label. Rolled back with it, a column added
            // here is absent again, which its note says, and the next start adds it again.
            transaction.rollback();
            if (!present) WriteAPLog(gExeName, kAction, QStringLiteral("無法新增欄位(") + column + u')');
            return;
        }
        if (!succeeds([&] { transaction.commit(); })) return;
    }
    // Noted after the commit: a failed note must not undo the upgrade.
    if (!present) WriteAPLog(gExeName, kAction, QStringLiteral("新增欄位:(") + column + u')');
}

// A price as a plain decimal number of at most the column's 4 decimals: no thousands
// separator, "." as the decimal point; 0 for a price that is no number.
QString plainNumber(const QString& text) { return Decimal::parse(text).value_or(Decimal()).rounded(4).toString(); }

// The materials that still have head-office lines without a value in the column.
QString withEmptyLines(const QString& column) {
    return QStringLiteral(" MatName in ( Select MatName from matorder Where ") + column +
           QStringLiteral(" is NULL and left(orderno,3) = 'VRM' ) ");
}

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

bool UpdateMatNo() {
    return Guard(QStringLiteral("fmVRM604_UpdateMatNo"), [] {
        gSQL = QStringLiteral("Select matName , MatNO from matlist ") + QStringLiteral(" Where not ( MatNO is NULL )") +
               QStringLiteral(" and") + withEmptyLines(QStringLiteral("MatNo"));
        RecordSet rs = sharedConnection().execute(gSQL);
        for (; !rs.isEOF(); rs.MoveNext()) {
            const QString n = rs.text(QStringLiteral("MatName"));
            const QString m = rs.text(QStringLiteral("MatNo"));
            gSQL = QStringLiteral("update matorder set MatNO = ") + QuotStr(m) + QStringLiteral(" Where matname =  ") +
                   QuotStr(n) + QStringLiteral("   and left(orderno,3) = 'VRM' ") + QStringLiteral(" and MatNO is NULL ");
            sharedConnection().execute(gSQL);
        }
    });
}

bool UpdateMatPrice() {
    return Guard(QStringLiteral("fmVRM604_UpdateMatPrice"), [] {
        // A material without a list price fills its lines with 0, so they are filled once.
        gSQL = QStringLiteral("Select matName , MatPrice from matlist ") + QStringLiteral(" Where") +
               withEmptyLines(QStringLiteral("MatPrice"));
        RecordSet rs = sharedConnection().execute(gSQL);
        for (; !rs.isEOF(); rs.MoveNext()) {
            const QString n = rs.text(QStringLiteral("MatName"));
            const QString p = plainNumber(rs.text(QStringLiteral("MatPrice")));
            gSQL = QStringLiteral("update matorder set matprice = ") + p + QStringLiteral(" Where matname =  ") +
                   QuotStr(n) + QStringLiteral("   and left(orderno,3) = 'VRM' ") + QStringLiteral(" and matprice is NULL ");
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
