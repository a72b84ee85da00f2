/*
 * Runs LoadStoreList and LoadFG against each database engine in kEngines, filling a Grid prepared
 * by SetUpStoreGrid. The fixture builds a temporary install, initialises the globals (keeping the
 * returned Site for its date settings), creates the schema and then sets up the grid. addStore
 * writes rows straight into the store table, and each test opens its Session only after its data
 * is in place. The store-list tests check ordering, the flat versus zone-node layout and that
 * stores in zone XXX or with no zone are left out. The LoadFG tests check date display and failure
 * reporting.
 */
#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/StoreRowKind.h"
#include "platform/widgets/Grid.h"
#include "core/InitGlobal.h"
#include "ui/criteria/StoreList.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace vrm;
using namespace vrm::test;

namespace {

class StoreList : public ::testing::TestWithParam<Engine> {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    std::unique_ptr<TestDatabase> db;
    Grid grid;
    Site site;

    void SetUp() override {
        // Checked before anything is built, so no install or database is created for an engine
        // this check turns away.
        VRM_REQUIRE_ENGINE(GetParam());
        site = InitGlobal(install.prog(), install.programName());
        db = std::make_unique<TestDatabase>(GetParam());
        db->createSchema();
        SetUpStoreGrid(grid);
    }
    // The zone is quoted with any apostrophe doubled, so O'Z is written as 'O''Z', and a null zone
    // becomes the literal NULL. id and name are put in unescaped, so callers pass them without
    // apostrophes. Every store gets company 01.
    void addStore(const char* id, const char* zone, int listNo, const char* name = "店") const {
        db->exec(QStringLiteral("insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('%1', '01', '%2', %3, %4)")
                     .arg(QString::fromUtf8(id), QString::fromUtf8(name),
                          zone ? u'\'' + QString::fromUtf8(zone).replace(u'\'', QStringLiteral("''")) + u'\'' : QStringLiteral("NULL"))
                     .arg(listNo));
    }
    // Reads column 0 of every row including the header, which is why each expected list starts
    // with the header caption.
    QStringList column0() const {
        QStringList out;
        for (int r = 0; r < grid.Rows(); ++r) out << grid.TextMatrix(r, 0);
        return out;
    }
};

TEST_P(StoreList, OneZoneGivesAFlatListInZoneListNoAndStoreOrder) {
    addStore("S03", "Z1", 1);
    addStore("S02", "Z1", 2);
    addStore("S01", "Z1", 2);
    addStore("T01", "XXX", 1);
    addStore("N01", nullptr, 1);
    const Session session = openSession(*db);
    LoadStoreList(grid, session);
    // Only zone Z1 is listed, so the grid is flat. S03 (ListNo 1) comes first, then S01 and S02,
    // which share ListNo 2 and fall back to store id order.
    EXPECT_EQ(column0(), (QStringList{QStringLiteral("分店名"), QStringLiteral("S03"), QStringLiteral("S01"), QStringLiteral("S02")}));
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.RowData(1), storeRowData(StoreRowKind::Store));
    EXPECT_FALSE(grid.IsSubtotal(1));
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("店"));
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_P(StoreList, TwoZonesGiveZoneNodesEachFollowedByItsStores) {
    addStore("S09", "Z2", 1);
    addStore("S01", "O'Z", 2);
    addStore("S05", "O'Z", 1);
    addStore("S02", "Z2", 1);
    addStore("T01", "XXX", 1);
    addStore("N01", nullptr, 1);
    const Session session = openSession(*db);
    LoadStoreList(grid, session);
    // Zones come in key order, O'Z before Z2, each as a node row followed by its stores by ListNo:
    // S05 (1) before S01 (2). S02 comes before S09, since both have ListNo 1 and fall back to id.
    EXPECT_EQ(column0(), (QStringList{QStringLiteral("分店名"), QStringLiteral("O'Z"), QStringLiteral("S05"),
                                      QStringLiteral("S01"), QStringLiteral("Z2"), QStringLiteral("S02"),
                                      QStringLiteral("S09")}));
    // With zone nodes the grid has five columns instead of the flat list's three.
    EXPECT_EQ(grid.Cols(), 5);
    EXPECT_TRUE(grid.IsSubtotal(1));
    EXPECT_EQ(grid.RowData(1), storeRowData(StoreRowKind::Zone));
    EXPECT_EQ(grid.RowData(2), storeRowData(StoreRowKind::Store));
    EXPECT_TRUE(grid.IsSubtotal(4));
    EXPECT_FALSE(grid.IsSubtotal(5));
    // Rows are 0 header, 1 O'Z, 2 S05, 3 S01, 4 Z2, 5 S02, 6 S09, so collapsing row 1 hides S05
    // and S01 but leaves S02 shown.
    grid.setCollapsed(1, true);
    EXPECT_FALSE(grid.RowIsShown(2));
    EXPECT_TRUE(grid.RowIsShown(5));
}

TEST_P(StoreList, NoListedStoreLeavesTheHeaderAlone) {
    addStore("T01", "XXX", 1);
    const Session session = openSession(*db);
    LoadStoreList(grid, session);
    // T01's zone XXX is never listed, so nothing is added below the header.
    EXPECT_EQ(grid.Rows(), 1);
}

TEST_P(StoreList, LoadFGShowsDatesInDisplayFormExceptFileAndUpdateDates) {
    const Session session = openSession(*db);
    // A query that returns no rows makes LoadFG answer false and leaves just the header row.
    EXPECT_FALSE(LoadFG(grid, session, QStringLiteral("select StoreID from store"), site.dates));
    EXPECT_EQ(grid.Rows(), 1);

    db->exec(QStringLiteral("insert into xxAPLOG (UserID, LoginWS, ProgID, ActionID, LogMsg, FileDate) values "
                            "('U', 'W', 'P', 'A', 'M', '2024/01/31 13:05:09')"));
    // Only the PostgreSQL branch adds a column named updDate and a date-only cast, so the other
    // engines check just the first column.
    const QString sql = GetParam() == Engine::PostgreSQL
                            ? QStringLiteral("select FileDate, FileDate as updDate, FileDate::date as Other, UserID from xxAPLOG")
                            : QStringLiteral("select FileDate, UserID from xxAPLOG");
    EXPECT_TRUE(LoadFG(grid, session, sql, site.dates));
    ASSERT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.RowData(1).toInt(), 9);
    EXPECT_EQ(grid.Row(), 1);
    // Columns named FileDate or updDate keep the full timestamp, while the cast column Other is
    // reformatted.
    if (GetParam() == Engine::PostgreSQL) {
        EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("2024/01/31 13:05:09"));  // as it comes
        EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("2024/01/31 13:05:09"));
        EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("2024/01/31"));           // display form
        EXPECT_EQ(grid.TextMatrix(1, 3), QStringLiteral("U"));
    } else {
        EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("2024/01/31 13:05:09"));
    }
}

TEST_P(StoreList, AFailingStatementIsShownWithItsTextAndTheGridStaysUsable) {
    const Session session = openSession(*db);
    EXPECT_FALSE(LoadFG(grid, session, QStringLiteral("select * from nowhere"), site.dates));
    ASSERT_EQ(script->boxes.size(), 1);
    // The message carries the LoadFG label and the failing statement text after pvSQL.
    EXPECT_TRUE(script->boxes[0].text.startsWith(QStringLiteral("處理程序: (LoadFG\npvSQL:select * from nowhere)")));
    // Redraw still answers true after the failure, so the grid is left drawing.
    EXPECT_TRUE(grid.Redraw());
}

// Each test runs once per engine, with the engine's name as the test name suffix.
INSTANTIATE_TEST_SUITE_P(Engines, StoreList, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return engineName(info.param); });

}  // namespace
