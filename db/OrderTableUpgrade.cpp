#include "db/OrderTableUpgrade.h"
#include "db/DbLabels.h"

#include "platform/sql/AdoConnection.h"
#include "db/Dialect.h"
#include "platform/base/Decimal.h"
#include "core/Failure.h"

#include <QScopeGuard>

#include <functional>
#include <optional>

namespace vrm {
namespace {

const QString kAction = QStringLiteral("更新MatOrder");

// Runs a step and answers whether it ran: a failure is the answer (a probe of a missing
// column), kept in `failure` when one is given, unless the step waited out a lock, which no
// answer can come from.
bool succeeds(const std::function<void()>& step, std::optional<Failure>* failure = nullptr) {
    try {
        step();
        return true;
    } catch (const Failure& f) {
        if (f.code() == ErrCode::Timeout) throw;
        if (failure) *failure = f;
        return false;
    }
}

bool succeeds(AdoConnection& connection, const QString& sql, std::optional<Failure>* failure = nullptr) {
    return succeeds([&] { connection.execute(sql); }, failure);
}

// A column's back-fill: the statements, their failure thrown, and the label it is told under.
struct Fill {
    void (*statements)(AdoConnection&);
    const QString& label;
};

// Adds a column and fills it as one transaction, and answers whether both were committed. A
// failure rolls both back, the column too, as the engine does for a run killed half-way: the
// column is absent, and the next start adds and fills it again. A column that could not be
// added (a database the program may only read) or a failed fill is shown under the fill's label
// once the transaction has ended, so that no other workstation waits on the order table
// meanwhile; the column's own failure in the engine's words.
bool addAndFill(AdoConnection& connection, const QString& column, const QString& alter, const Fill& fill) {
    std::optional<Failure> addFailure;
    std::optional<Failure> fillFailure;
    bool committed = false;
    if (succeeds([&] { connection.BeginTrans(); }, &addFailure)) {
        // On every way out, a lock's time-out thrown through here included.
        const auto rollBackUnlessCommitted = qScopeGuard([&] {
            if (!committed) SkipOnFailure([&] { connection.RollbackTrans(); });
        });
        committed = succeeds(connection, alter, &addFailure) &&
                    succeeds([&] { fill.statements(connection); }, &fillFailure) &&
                    succeeds([&] { connection.CommitTrans(); }, &addFailure);
    }
    if (addFailure)
        Guard(fill.label, [&] {
            throw Failure(addFailure->code(),
                          QStringLiteral("無法在 MatOrder 新增欄位 %1: %2").arg(column, addFailure->description()),
                          addFailure->nativeCode());
        });
    if (fillFailure) Guard(fill.label, [&] { throw *fillFailure; });
    return committed;
}

// One column: probe it and, when it is missing, add and fill it; answers whether the table
// still lacks it. A column that is there is left alone: its empty head-office lines were
// ordered without a value (a line without a price prints no amount), and filling them from
// today's list would rewrite history. So an up-to-date database costs the probe and is not
// written to. Without an order table there is nothing to add to: the column is noted as not
// added and nothing is shown, since every report that reads the table says so itself.
bool lacksColumn(const Site& site, const Session& session, const QString& column, const QString& probe,
                 const QString& alterPg, const QString& alterOther, const Fill& fill) {
    AdoConnection& connection = session.database();
    if (succeeds(connection, probe)) return false;
    const bool tableThere = succeeds(connection, QStringLiteral("Select * from matorder ") + QStringLiteral(" Where 1 <> 1 "));
    const bool added =
        tableThere && addAndFill(connection, column, session.dialect.kind == Dialect::PostgreSQL ? alterPg : alterOther, fill);
    // Noted outside the transaction, so that a failed note cannot undo the upgrade. A fill that
    // failed has said why under its own label and took its column back with it: like a failed
    // ALTER, it is noted as a column not added, which is what the database holds.
    WriteAPLog(site, session, kAction,
               added ? QStringLiteral("新增欄位:(") + column + u')' : QStringLiteral("無法新增欄位(") + column + u')');
    return tableThere && !added;
}

// A price as a plain decimal number of at most the column's 4 decimals: no thousands
// separator, "." as the decimal point; 0 for a price that is no number.
QString plainNumber(const QString& text) { return Decimal::parse(text).value_or(Decimal()).rounded(4).toString(); }

// The column is new, so every head-office line is empty: each listing of the material list is
// applied in turn, and of a material listed twice the last listing wins.
void fillMatNo(AdoConnection& connection) {
    RecordSet rs = connection.execute(QStringLiteral("Select matName , MatNO from matlist ") +
                                              QStringLiteral(" Where not ( MatNO is NULL )"));
    for (; !rs.isEOF(); rs.MoveNext()) {
        const QString n = rs.text(QStringLiteral("MatName"));
        const QString m = rs.text(QStringLiteral("MatNo"));
        connection.execute(QStringLiteral("update matorder set MatNO = ") + QuotStr(m) +
                                   QStringLiteral(" Where matname =  ") + QuotStr(n) +
                                   QStringLiteral("   and left(orderno,3) = 'VRM' "));
    }
}

void fillMatPrice(AdoConnection& connection) {
    RecordSet rs = connection.execute(QStringLiteral("Select matName , MatPrice from matlist "));
    for (; !rs.isEOF(); rs.MoveNext()) {
        const QString n = rs.text(QStringLiteral("MatName"));
        const QString p = plainNumber(rs.text(QStringLiteral("MatPrice")));
        connection.execute(QStringLiteral("update matorder set matprice = ") + p +
                                   QStringLiteral(" Where matname =  ") + QuotStr(n) +
                                   QStringLiteral("   and left(orderno,3) = 'VRM' "));
    }
}

}  // namespace

QStringList UpdateDB(const Site& site, const Session& session) {
    QStringList lacking;
    if (lacksColumn(site, session, QStringLiteral("MatNo"), QStringLiteral("Select matno from matorder ") + QStringLiteral(" Where 1 <> 1 "),
                    QStringLiteral("ALTER TABLE matorder ADD COLUMN MatNo varchar(10) NULL"),
                    QStringLiteral("ALTER TABLE matorder ADD MatNo nvarChar(10) NULL "),
                    {&fillMatNo, kUpgradeMatNoLabel}))
        lacking << QStringLiteral("MatNo");
    if (lacksColumn(site, session, QStringLiteral("MatPrice"),
                    QStringLiteral("Select MatPrice from matorder ") + QStringLiteral(" Where 1 <> 1 "),
                    QStringLiteral("ALTER TABLE matorder ADD COLUMN MatPrice numeric(15,4) NULL"),
                    QStringLiteral("ALTER TABLE matorder ADD MatPrice numeric(15,4) NULL "),
                    {&fillMatPrice, kUpgradeMatPriceLabel}))
        lacking << QStringLiteral("MatPrice");
    return lacking;
}

void WriteAPLog(const Site& site, const Session& session, const QString& actionID, const QString& message) {
    Guard(kActivityLogRowLabel, [&] {
        const QString sql = QStringLiteral("INSERT INTO xxAPLOG ( ") + QStringLiteral(" UserID, ") + QStringLiteral(" LoginWS, ") +
               QStringLiteral(" ProgID, ") + QStringLiteral(" ActionID, ") + QStringLiteral(" LogMsg, ") +
               QStringLiteral(" FileDate ") + QStringLiteral(" ) VALUES ( ") + QuotStr(session.userID) + QStringLiteral(", ") +
               QuotStr(site.computerName.left(20)) + QStringLiteral(", ") + QuotStr(site.programName) + QStringLiteral(", ") +
               QuotStr(actionID) + QStringLiteral(", ") + QuotStr(message) + QStringLiteral(", ") + session.dialect.dbNow() +
               QStringLiteral(") ");
        session.database().execute(sql);
    }, OnFailure::Quiet);
}

}  // namespace vrm
