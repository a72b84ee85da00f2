#include "DbTestSupport.h"
#include "ReadOnlyFolder.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/text/LegacyText.h"
#include "core/Failure.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "db/OrderTableUpgrade.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace vrm;
using namespace vrm::test;

namespace {

class OrderTableUpgrade : public ::testing::TestWithParam<Engine> {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    std::unique_ptr<TestDatabase> db;
    Site site;

    void SetUp() override {
        VRM_REQUIRE_ENGINE(GetParam());
        install.writeIni("[PARAM]\nDefUserID=U001\n");
        site = InitGlobal(install.prog(), install.programName());
        site.programName = QStringLiteral("VRM604");
        db = std::make_unique<TestDatabase>(GetParam());
    }

    // The head-office lines, a line of another prefix, and the material list.
    void fill() const {
        db->exec({QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M01', '麵粉', 35, 'A')"),
                  QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M02', 'Baker''s 酵母', 12.5, 'A')"),
                  QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values (NULL, '封口貼紙', NULL, 'B')"),
                  QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty) values ('VRM001', '2024/01/05 00:00:00', 'S1', '麵粉', 2)"),
                  QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty) values ('VRM002', '2024/01/05 00:00:00', 'S1', 'Baker''s 酵母', 1)"),
                  QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty) values ('VRM003', '2024/01/05 00:00:00', 'S1', '封口貼紙', 1)"),
                  QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty) values ('PO001', '2024/01/05 00:00:00', 'S1', '麵粉', 3)")});
    }

    QStringList logMessages() const {
        QStringList out;
        auto c = db->connect();
        for (RecordSet rs = c->execute(QStringLiteral("select LogMsg, ActionID, ProgID, UserID from xxAPLOG"));
             !rs.isEOF(); rs.MoveNext()) {
            EXPECT_EQ(rs.text(QStringLiteral("ActionID")), QStringLiteral("更新MatOrder"));
            EXPECT_EQ(rs.text(QStringLiteral("ProgID")), QStringLiteral("VRM604"));
            EXPECT_EQ(rs.text(QStringLiteral("UserID")), QStringLiteral("U001"));
            out << rs.text(QStringLiteral("LogMsg"));
        }
        out.sort();  // here, not by the engine: the engines collate Chinese text differently
        return out;
    }

    bool hasColumn(const char* column) const {
        try {
            db->connect()->execute(QStringLiteral("select %1 from matorder where 1 <> 1").arg(QString::fromLatin1(column)));
            return true;
        } catch (const Failure&) {
            return false;
        }
    }

    // Makes the database one the program may only read: an SQLite file nobody may write (root
    // included), a PostgreSQL database whose sessions are read-only. Answers why it cannot be
    // done here ("" when it is done).
    QString makeReadOnly(std::unique_ptr<ScopedReadOnlyFolder>& lock) const {
        if (db->engine() == Engine::SQLite) {
            lock = std::make_unique<ScopedReadOnlyFolder>(db->connectionString().section(QStringLiteral("Data Source="), 1));
            return lock->failure();
        }
        const QString name = db->connect()->execute(QStringLiteral("select current_database() as n")).text(QStringLiteral("n"));
        db->exec(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(name));
        return {};
    }

    QString lineOf(const char* orderNo, const char* column) const {
        auto c = db->connect();
        RecordSet rs = c->execute(QStringLiteral("select %1 from matorder where OrderNo = '%2'")
                                      .arg(QString::fromLatin1(column), QString::fromLatin1(orderNo)));
        return rs.isEOF() ? QStringLiteral("<none>") : rs.text(QString::fromLatin1(column));
    }
};

TEST_P(OrderTableUpgrade, AnOrderTableWithoutItsPriceColumnGetsItFilledForHeadOfficeOrders) {
    db->createSchema(SchemaPart::Main, /*withUpgradeColumns=*/false);
    db->exec(QStringLiteral("ALTER TABLE matorder ADD COLUMN MatNo varchar(10) NULL"));
    fill();
    const Session session = openSession(*db);

    UpdateDB(site, session);

    EXPECT_EQ(logMessages(), QStringList{QStringLiteral("新增欄位:(MatPrice)")});
    EXPECT_DOUBLE_EQ(lineOf("VRM001", "MatPrice").toDouble(), 35.0);
    EXPECT_DOUBLE_EQ(lineOf("VRM002", "MatPrice").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(lineOf("VRM003", "MatPrice").toDouble(), 0.0);  // a null list price gives 0
    EXPECT_EQ(lineOf("VRM003", "MatPrice").isEmpty(), false);
    EXPECT_EQ(lineOf("PO001", "MatPrice"), QString());  // other orders keep null
    // The column that was there is not written: its empty lines are the site's own.
    EXPECT_EQ(lineOf("VRM001", "MatNo"), QString());
    EXPECT_EQ(lineOf("PO001", "MatNo"), QString());
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_P(OrderTableUpgrade, AnOrderTableWithoutBothColumnsGetsBothAndTheirNumbers) {
    db->createSchema(SchemaPart::Main, /*withUpgradeColumns=*/false);
    fill();
    // A material listed twice: each listing is applied in turn, so the last one wins.
    db->exec({QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('D1', '雞蛋', 5, 'A')"),
              QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('D2', '雞蛋', 6, 'A')"),
              QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty) values ('VRM005', '2024/01/05 00:00:00', 'S1', '雞蛋', 1)")});
    const Session session = openSession(*db);

    UpdateDB(site, session);

    EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("新增欄位:(MatNo)"), QStringLiteral("新增欄位:(MatPrice)")}));
    EXPECT_EQ(lineOf("VRM001", "MatNo"), QStringLiteral("M01"));
    EXPECT_EQ(lineOf("VRM002", "MatNo"), QStringLiteral("M02"));
    EXPECT_EQ(lineOf("VRM003", "MatNo"), QString());  // a material without number
    EXPECT_EQ(lineOf("PO001", "MatNo"), QString());
    EXPECT_EQ(lineOf("VRM005", "MatNo"), QStringLiteral("D2"));
    EXPECT_DOUBLE_EQ(lineOf("VRM005", "MatPrice").toDouble(), 6.0);
}

// The empty head-office lines of an up-to-date table are lines ordered without a number or a
// price, which the reports print without an amount: a start leaves them, and every other line,
// as they are, and notes nothing. On PostgreSQL no row gets a new version either.
TEST_P(OrderTableUpgrade, AnUpToDateTableIsNotWritten) {
    db->createSchema(SchemaPart::Main, /*withUpgradeColumns=*/true);
    fill();
    db->exec(QStringLiteral("update matorder set MatNo = 'OLD', MatPrice = 30 where OrderNo in ('VRM001', 'PO001')"));
    QStringList columns{QStringLiteral("OrderNo"), QStringLiteral("MatNo"), QStringLiteral("MatPrice")};
    if (db->engine() == Engine::PostgreSQL) columns << QStringLiteral("xmin::text as RowVersion");
    const auto lines = [&] {
        QStringList out;
        auto c = db->connect();
        for (RecordSet rs = c->execute(QStringLiteral("select ") + columns.join(u',') +
                                       QStringLiteral(" from matorder order by OrderNo"));
             !rs.isEOF(); rs.MoveNext()) {
            QStringList line;
            for (const QString& column : columns) line << rs.text(column.split(u' ').last());
            out << line.join(u'/');
        }
        return out;
    };
    const QStringList before = lines();
    const Session session = openSession(*db);

    UpdateDB(site, session);

    EXPECT_EQ(lines(), before);
    EXPECT_EQ(lineOf("VRM002", "MatPrice"), QString());  // a listed material's line keeps no price
    EXPECT_EQ(lineOf("VRM001", "MatNo"), QStringLiteral("OLD"));
    EXPECT_TRUE(logMessages().isEmpty());
    EXPECT_TRUE(script->boxes.isEmpty());
}

// A fill that fails takes its column back with it, so that the next start adds and fills it
// again; meanwhile the activity log says the column was not added, which is what the database
// holds.
TEST_P(OrderTableUpgrade, AFillThatFailsTakesItsColumnBackForTheNextStart) {
    db->createSchema(SchemaPart::Main, /*withUpgradeColumns=*/false);
    fill();
    db->exec(QStringLiteral("ALTER TABLE matlist RENAME TO matlist_away"));
    const Session session = openSession(*db);
    // While the failure's box is open the upgrade holds nothing: another workstation's
    // statement on the order table goes through at once.
    int heldWrites = 0;
    script->whileBoxIsOpen = [&](const MessageBoxRequest&) {
        AdoConnection other;
        other.connectionString = db->connectionString();
        other.commandTimeout = 2;
        try {
            other.open();
            other.execute(QStringLiteral("update matorder set Qty = Qty where OrderNo = 'VRM001'"));
        } catch (const Failure&) {
            ++heldWrites;
        }
    };

    EXPECT_EQ(UpdateDB(site, session), (QStringList{QStringLiteral("MatNo"), QStringLiteral("MatPrice")}));
    EXPECT_EQ(heldWrites, 0);

    EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("無法新增欄位(MatNo)"), QStringLiteral("無法新增欄位(MatPrice)")}));
    EXPECT_FALSE(hasColumn("MatNo"));
    EXPECT_FALSE(hasColumn("MatPrice"));
    EXPECT_EQ(script->boxes.size(), 2);
    const QString errors = fromCp950(readAll(install.errFile()));
    for (const char* label : {"fmVRM604_UpdateMatNo", "fmVRM604_UpdateMatPrice"})
        EXPECT_TRUE(errors.contains(QStringLiteral("處理程序: (%1)").arg(QString::fromLatin1(label)))) << label;

    db->exec(QStringLiteral("ALTER TABLE matlist_away RENAME TO matlist"));
    EXPECT_EQ(UpdateDB(site, session), QStringList());

    EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("新增欄位:(MatNo)"), QStringLiteral("新增欄位:(MatPrice)"),
                                          QStringLiteral("無法新增欄位(MatNo)"), QStringLiteral("無法新增欄位(MatPrice)")}));
    EXPECT_EQ(lineOf("VRM001", "MatNo"), QStringLiteral("M01"));
    EXPECT_DOUBLE_EQ(lineOf("VRM002", "MatPrice").toDouble(), 12.5);
}

// A database the program may only read: each column that could not be added is shown under its
// label in the engine's own words, in a box and in the error log.
TEST_P(OrderTableUpgrade, AColumnThatCannotBeAddedIsShownInTheEnginesWords) {
    db->createSchema(SchemaPart::Main, /*withUpgradeColumns=*/false);
    fill();
    std::unique_ptr<ScopedReadOnlyFolder> lock;
    const QString why = makeReadOnly(lock);
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const Session session = openSession(*db);

    EXPECT_EQ(UpdateDB(site, session), (QStringList{QStringLiteral("MatNo"), QStringLiteral("MatPrice")}));

    const QString engineWords = GetParam() == Engine::SQLite ? QStringLiteral("attempt to write a readonly database")
                                                             : QStringLiteral("read-only transaction");
    const QString errors = fromCp950(readAll(install.errFile()));
    ASSERT_EQ(script->boxes.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString column = i == 0 ? QStringLiteral("MatNo") : QStringLiteral("MatPrice");
        SCOPED_TRACE(column.toStdString());
        const QString& box = script->boxes[i].text;
        EXPECT_TRUE(box.startsWith(QStringLiteral("處理程序: (fmVRM604_Update%1)").arg(column))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("無法在 MatOrder 新增欄位 %1: ").arg(column))) << box.toStdString();
        EXPECT_TRUE(box.contains(engineWords)) << box.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("無法在 MatOrder 新增欄位 %1: ").arg(column))) << errors.toStdString();
    }
    EXPECT_TRUE(errors.contains(engineWords)) << errors.toStdString();
    EXPECT_FALSE(hasColumn("MatNo"));
    EXPECT_FALSE(hasColumn("MatPrice"));
}

TEST_P(OrderTableUpgrade, WithoutAnOrderTableBothColumnsAreNotedAsNotAdded) {
    db->createSchema(SchemaPart::Main);
    db->exec(QStringLiteral("DROP TABLE matorder"));
    const Session session = openSession(*db);
    EXPECT_EQ(UpdateDB(site, session), QStringList());  // nothing to add to: the reports say so themselves
    EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("無法新增欄位(MatNo)"), QStringLiteral("無法新增欄位(MatPrice)")}));
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_P(OrderTableUpgrade, AFailingActivityLogIsNotedQuietly) {
    db->createSchema(SchemaPart::Main, /*withUpgradeColumns=*/false);
    db->exec(QStringLiteral("DROP TABLE xxAPLOG"));
    const Session session = openSession(*db);
    UpdateDB(site, session);
    EXPECT_TRUE(script->boxes.isEmpty());
    EXPECT_EQ(fromCp950(readAll(install.errFile())).count(QStringLiteral("處理程序: (WriteAPLog)")), 2);
    EXPECT_EQ(lineOf("nothing", "MatPrice"), QStringLiteral("<none>"));  // the columns were still added
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderTableUpgrade, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return engineName(info.param); });

}  // namespace
