// The store selection window on real databases: the list of zones and stores under the
// store rights, choosing rows, "all", confirming and cancelling, and the main window's button.

#include "DbTestSupport.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include "db/Connection.h"
#include "db/Rights.h"
#include "db/StoreRowKind.h"
#include "platform/widgets/Grid.h"
#include "platform/base/Twips.h"
#include "core/InitGlobal.h"
#include "ui/criteria/StoreList.h"
#include "ui/criteria/CriteriaWindow.h"
#include "ScriptedDialogs.h"
#include "ui/pickers/StoreSelectionWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <tuple>

using namespace vrm;
using namespace vrm::test;

namespace {

using Work = std::function<void(StoreSelectionWindow&)>;

// Shows the window modally and, from inside the running modal loop, does what `work` says.
// Whatever happens, the loop ends: the window is hidden if the work left it open, and the
// test fails.
StoreSelectionWindow::ModalStep working(Work work, bool* shownModally = nullptr) {
    // The returned step queues the work on a zero-delay timer before calling exec, so the work
    // runs only once exec's modal loop is handling events. Capturing the window by reference is
    // valid because exec does not return until that loop ends.
    return [work = std::move(work), shownModally](StoreSelectionWindow& window) {
        QTimer::singleShot(0, &window, [&window, work, shownModally] {
            // Recorded before the work runs, while exec still has the window up, so it reflects
            // how exec showed it.
            if (shownModally) *shownModally = window.isVisible() && window.isModal();
            work(window);
            // Hiding the window ends exec, so work that forgets to leave fails the test instead of
            // hanging it.
            if (window.isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                window.hide();
            }
        });
        window.exec();
    };
}

// Puts a modal step into a window for the lifetime of the object and the earlier one back.
class ScopedModalStep {
public:
    // setModalStep hands back the step it replaces. Keeping that step lets the destructor put it
    // back, which matters for the shared window from storeSelectionWindow() that outlives each
    // test.
    ScopedModalStep(StoreSelectionWindow& window, Work work, bool* shownModally = nullptr) : m_window(&window) {
        m_previous = window.setModalStep(working(std::move(work), shownModally));
    }
    // The QPointer turns null if the window was destroyed first, in which case there is nothing to
    // restore.
    ~ScopedModalStep() {
        if (m_window) m_window->setModalStep(std::move(m_previous));
    }
    // Not copyable, because two copies would each try to restore the same earlier step.
    ScopedModalStep(const ScopedModalStep&) = delete;
    ScopedModalStep& operator=(const ScopedModalStep&) = delete;

private:
    QPointer<StoreSelectionWindow> m_window;
    // The step that was in place before construction, restored on destruction.
    StoreSelectionWindow::ModalStep m_previous;
};

// The kind a row's value holds, as a word; "" when it holds none.
QString kindWord(const QVariant& data) {
    // Rows whose data is not a StoreRowKind, such as the header row, give an empty word, so their
    // listRows entry ends in a bare bar.
    if (data.metaType() != QMetaType::fromType<StoreRowKind>()) return {};
    return data.value<StoreRowKind>() == StoreRowKind::Zone ? QStringLiteral("zone") : QStringLiteral("store");
}

// The rows of the list as "zone|store|kind".
QStringList listRows(const StoreSelectionWindow& w) {
    QStringList rows;
    // Starts at row 0, so the header row is part of the result.
    for (int r = 0; r < w.storeGrid->Rows(); ++r)
        rows << w.storeGrid->TextMatrix(r, 0) + u'|' + w.storeGrid->TextMatrix(r, 1) + u'|' + kindWord(w.storeGrid->RowData(r));
    return rows;
}

// The row of a store (column 1), or of a zone node (column 0); -1 when it is not listed.
int storeRow(const StoreSelectionWindow& w, const QString& storeID) {
    // Starts at row 1 to skip the header and skips subtotal rows, so only store rows can match on
    // column 1.
    for (int r = 1; r < w.storeGrid->Rows(); ++r)
        if (!w.storeGrid->IsSubtotal(r) && w.storeGrid->TextMatrix(r, 1) == storeID) return r;
    return -1;
}

int zoneRow(const StoreSelectionWindow& w, const QString& zone) {
    // Only subtotal rows count as zone nodes, since store rows also carry their zone in column 0.
    for (int r = 1; r < w.storeGrid->Rows(); ++r)
        if (w.storeGrid->IsSubtotal(r) && w.storeGrid->TextMatrix(r, 0) == zone) return r;
    return -1;
}

QStringList chosenStores(const StoreSelectionWindow& w) {
    QStringList out;
    // Collects rows in grid order, not click order, so expectations follow the list's order.
    for (int r = 1; r < w.storeGrid->Rows(); ++r)
        if (w.IsChosen(r)) out << w.storeGrid->TextMatrix(r, 1);
    return out;
}

// Whether every cell of the row has the colour.
bool rowPainted(const StoreSelectionWindow& w, int row, const QColor& colour) {
    // Checks every column, so a row painted only in some cells counts as not painted.
    for (int c = 0; c < w.storeGrid->Cols(); ++c)
        if (w.storeGrid->CellBackColor(row, c) != colour) return false;
    return true;
}

void clickRow(StoreSelectionWindow& w, int row, Qt::KeyboardModifiers mods = {}) {
    // An ASSERT in a void helper returns from the helper only, so a bad row skips the click and
    // the calling test's later checks still run.
    ASSERT_GE(row, 1);
    const QRect cell = w.storeGrid->cellRect(row, 1);
    ASSERT_FALSE(cell.isEmpty()) << "row " << row << " is not in view";
    // Clicking the cell centre through the viewport goes through the grid's own mouse handling, as
    // a user's click would.
    QTest::mouseClick(w.storeGrid->viewport(), Qt::LeftButton, mods, cell.center());
}

// storeRow gives -1 for an unlisted id, which clickRow's first assertion rejects.
void clickStore(StoreSelectionWindow& w, const char* storeID) { clickRow(w, storeRow(w, QString::fromUtf8(storeID))); }
// Clicking the real buttons runs their handlers exactly as a user's click does.
void clickOK(StoreSelectionWindow& w) { QTest::mouseClick(w.okButton, Qt::LeftButton); }
void clickCancel(StoreSelectionWindow& w) { QTest::mouseClick(w.cancelButton, Qt::LeftButton); }
void clickAll(StoreSelectionWindow& w) { QTest::mouseClick(w.allStores, Qt::LeftButton); }

// A grid as the caller's store grid, with rows of an earlier choice, the second one selected.
void fillCallerGrid(Grid& grid) {
    // SetUpStoreGrid supplies the header row, so the two items land in rows 1 and 2, and row 2 is
    // OLD2.
    SetUpStoreGrid(grid);
    grid.AddItem(QStringLiteral("OLD1"));
    grid.AddItem(QStringLiteral("OLD2"));
    grid.setSelected(2, true);
}

QStringList column0(const Grid& grid) {
    QStringList out;
    // Starts at FixedRows, so unlike listRows the header row is left out.
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) out << grid.TextMatrix(r, 0);
    return out;
}

// ---- the window without a database ---------------------------------------------------------

TEST(StoreSelectionWindow, HasItsControlsInTheirPlaces) {
    StoreSelectionWindow w;
    expectControlPlaces(w, {
        {"elaList", twipsRect(0, 0, 4560, 5760)},  {"fgList", twipsRect(60, 150, 4290, 5565)},
        {"elaBar", twipsRect(0, 5760, 4560, 555)}, {"chkSelectStoreAll", twipsRect(90, 150, 2205, 315)},
        {"cmdOK", twipsRect(2520, 30, 960, 465)},  {"cmdCancel", twipsRect(3495, 30, 960, 465)},
    });
    // The expected height converts 6315 twips (6825 - 510), the same unit the control places use.
    EXPECT_EQ(w.size(), QSize(twipsToPixels(4560), twipsToPixels(6825 - 510)));
    EXPECT_EQ(w.storeGrid->parentWidget(), w.listFrame);
    EXPECT_EQ(w.okButton->parentWidget(), w.buttonBar);
    EXPECT_EQ(w.font().family(), QStringLiteral("細明體"));
    EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 11.25);
    EXPECT_EQ(w.allStores->text(), QStringLiteral("選擇所有的分店"));
    EXPECT_EQ(w.okButton->text(), QStringLiteral("確定"));
    EXPECT_EQ(w.cancelButton->text(), QStringLiteral("&X取消"));
    EXPECT_EQ(w.storeGrid->Cols(), 2);
    EXPECT_EQ(w.storeGrid->Rows(), 1);
    EXPECT_EQ(w.storeGrid->FixedRows(), 1);
    // Modal from construction, and the list stays unloaded until a selection call loads it, as
    // IsLoaded turns true after SelectStore.
    EXPECT_TRUE(w.isModal());
    EXPECT_FALSE(w.IsLoaded());
}

TEST(StoreSelectionWindow, IsOneWindowThatIsOnlyHiddenBetweenUses) {
    // storeSelectionWindow() hands out one shared window. The QPointer would turn null if hiding
    // and then handling events destroyed it.
    QPointer<StoreSelectionWindow> first = &storeSelectionWindow();
    EXPECT_EQ(&storeSelectionWindow(), first.data());
    first->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(&storeSelectionWindow(), first.data());
}

// ---- the window on a database ----------------------------------------------------------------

// A database of the engine with the program's tables, and a session on it whose user is of
// group G01 in application system QX.
class StoreSelectionBase {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    std::unique_ptr<TestDatabase> db;
    Site settings;
    Session session;
    // Initialises the globals and keeps the Site before building the schema. Stores are added
    // after this and before share, so the session is opened on the finished data.
    void open(Engine engine) {
        settings = InitGlobal(install.prog(), install.programName());
        db = std::make_unique<TestDatabase>(engine);
        db->createSchema();
    }
    void share() { session = openSession(*db); }
    // Only the zone is quoted, with apostrophes doubled so O'Z is stored as written; a null zone
    // inserts NULL and leaves the store without one.
    void addStore(const char* id, const char* zone, int listNo) const {
        db->exec(QStringLiteral("insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('%1', '01', '店', %2, %3)")
                     .arg(QString::fromUtf8(id),
                          zone ? u'\'' + QString::fromUtf8(zone).replace(u'\'', QStringLiteral("''")) + u'\'' : QStringLiteral("NULL"))
                     .arg(listNo));
    }
    // Two zones, the first with an apostrophe in its code, listed out of key order; and stores
    // that are never listed.
    void addChain() const {
        addStore("S09", "Z2", 1);
        addStore("S01", "O'Z", 2);
        addStore("S05", "O'Z", 1);
        addStore("S02", "Z2", 1);
        addStore("T01", "XXX", 1);
        addStore("N01", nullptr, 1);
    }
};

class StoreSelection : public StoreSelectionBase, public ::testing::TestWithParam<Engine> {
protected:
    // Reset in TearDown, so the window is destroyed before the fixture's session, database and
    // install.
    std::unique_ptr<StoreSelectionWindow> window;

    void SetUp() override {
        VRM_REQUIRE_ENGINE(GetParam());
        open(GetParam());
        addChain();
        share();
        window = std::make_unique<StoreSelectionWindow>();
        window->setSession(session);
    }
    void TearDown() override { window.reset(); }

    // The scripted step is in place only for this one call. SelectStore runs it inside its modal
    // loop, and the previous step comes back when select returns.
    bool select(Work work) {
        const ScopedModalStep step(*window, std::move(work));
        return window->SelectStore();
    }
    bool selectToGrid(Grid& grid, Work work) {
        // Same as select, but through SelectStoreToGrid, which can write the confirmed choice into
        // the caller's grid.
        const ScopedModalStep step(*window, std::move(work));
        return window->SelectStoreToGrid(grid);
    }
};

TEST_P(StoreSelection, ListsEachZoneAsANodeFollowedByItsStoresInListOrder) {
    bool shownModally = false;
    QStringList rows;
    {
        // The braces end the scoped step before the checks below, which look at the window after
        // SelectStore has returned.
        const ScopedModalStep step(
            *window,
            [&](StoreSelectionWindow& w) {
                rows = listRows(w);
                EXPECT_TRUE(w.storeGrid->IsSubtotal(1));
                EXPECT_FALSE(w.storeGrid->IsSubtotal(2));
                EXPECT_TRUE(w.storeGrid->OutlineBar());
                EXPECT_FALSE(w.storeGrid->Highlight());
                EXPECT_EQ(w.Tag, QStringLiteral("SelectStore"));
                clickCancel(w);
            },
            &shownModally);
        EXPECT_FALSE(window->SelectStore());
    }
    EXPECT_TRUE(shownModally);
    EXPECT_TRUE(window->IsLoaded());
    EXPECT_TRUE(window->HasStoreRight());
    // Header captions first, then zones in key order with an empty store cell, each followed by
    // its stores by ListNo (S05 before S01) and then by id (S02 before S09).
    EXPECT_EQ(rows, (QStringList{QStringLiteral("區域別|店代號|"), QStringLiteral("O'Z||zone"),
                                 QStringLiteral("O'Z|S05|store"), QStringLiteral("O'Z|S01|store"),
                                 QStringLiteral("Z2||zone"), QStringLiteral("Z2|S02|store"),
                                 QStringLiteral("Z2|S09|store")}));
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_P(StoreSelection, ClickingAStoreRowChoosesAndPaintsItAndClickingAgainClearsIt) {
    select([](StoreSelectionWindow& w) {
        const int s01 = storeRow(w, QStringLiteral("S01"));
        clickRow(w, s01);
        EXPECT_TRUE(w.IsChosen(s01));
        // Chosen rows get this colour in every cell; a cleared row goes back to the grid's
        // BackColor, as checked below.
        EXPECT_TRUE(rowPainted(w, s01, QColor(128, 255, 255)));
        // ZoneNo and StoreID follow the last clicked store, and Changed reads Y once a store has
        // been chosen or cleared.
        EXPECT_EQ(w.ZoneNo, QStringLiteral("O'Z"));
        EXPECT_EQ(w.StoreID, QStringLiteral("S01"));
        EXPECT_EQ(w.Changed(), QStringLiteral("Y"));
        // Choosing a row does not close the window.
        EXPECT_TRUE(w.isVisible());

        const int s09 = storeRow(w, QStringLiteral("S09"));
        clickRow(w, s09);
        EXPECT_EQ(chosenStores(w), (QStringList{QStringLiteral("S01"), QStringLiteral("S09")}));
        EXPECT_EQ(w.StoreID, QStringLiteral("S09"));

        clickRow(w, s01);
        EXPECT_FALSE(w.IsChosen(s01));
        EXPECT_TRUE(rowPainted(w, s01, w.storeGrid->BackColor()));
        EXPECT_EQ(chosenStores(w), QStringList{QStringLiteral("S09")});
        EXPECT_EQ(w.Changed(), QStringLiteral("Y"));
        clickCancel(w);
    });
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_P(StoreSelection, TheGridsOwnGesturesDoNotChooseRows) {
    select([](StoreSelectionWindow& w) {
        clickStore(w, "S05");
        // Arrow keys and space only move the current row, so S05 from the click stays the only
        // choice.
        QTest::keyClick(w.storeGrid, Qt::Key_Down);
        QTest::keyClick(w.storeGrid, Qt::Key_Space);
        QTest::keyClick(w.storeGrid, Qt::Key_Down, Qt::ShiftModifier);
        // From S05 in row 2, Down and Shift+Down each move one row, ending at row 4, the Z2 node,
        // one past S01.
        EXPECT_EQ(w.storeGrid->Row(), storeRow(w, QStringLiteral("S01")) + 1);
        EXPECT_EQ(chosenStores(w), QStringList{QStringLiteral("S05")});
        // A click with Ctrl is a click of the list all the same: it toggles the row once.
        clickStore(w, "S02");
        clickStore(w, "S09");
        clickRow(w, storeRow(w, QStringLiteral("S02")), Qt::ControlModifier);
        EXPECT_EQ(chosenStores(w), (QStringList{QStringLiteral("S05"), QStringLiteral("S09")}));
        // The header and the space below the last row are no rows.
        QTest::mouseClick(w.storeGrid->viewport(), Qt::LeftButton, {}, w.storeGrid->cellRect(0, 1).center());
        QTest::mouseClick(w.storeGrid->viewport(), Qt::LeftButton, {}, QPoint(10, w.storeGrid->viewport()->height() - 3));
        EXPECT_EQ(chosenStores(w), (QStringList{QStringLiteral("S05"), QStringLiteral("S09")}));
        clickCancel(w);
    });
}

TEST_P(StoreSelection, ClickingAZoneRowTwiceCollapsesAndExpandsItWithoutChoosing) {
    select([](StoreSelectionWindow& w) {
        const int zone = zoneRow(w, QStringLiteral("O'Z"));
        const int s05 = storeRow(w, QStringLiteral("S05"));
        const int s01 = storeRow(w, QStringLiteral("S01"));
        // Row numbers for S05 and S01 are taken before collapsing, because clickRow could not
        // reach them while they are hidden.
        EXPECT_FALSE(w.storeGrid->IsCollapsed(zone));  // zones start expanded
        clickRow(w, zone);
        EXPECT_TRUE(w.storeGrid->IsCollapsed(zone));
        EXPECT_FALSE(w.storeGrid->RowIsShown(s05));
        EXPECT_FALSE(w.storeGrid->RowIsShown(s01));
        EXPECT_TRUE(w.storeGrid->RowIsShown(storeRow(w, QStringLiteral("S02"))));
        clickRow(w, zone);
        EXPECT_FALSE(w.storeGrid->IsCollapsed(zone));
        EXPECT_TRUE(w.storeGrid->RowIsShown(s05));
        EXPECT_TRUE(chosenStores(w).isEmpty());
        EXPECT_FALSE(w.IsChosen(zone));
        // Zone clicks leave the change flag untouched, so Changed stays empty rather than N.
        EXPECT_EQ(w.Changed(), QString());
        // A zone row as the current row: confirming does nothing.
        clickOK(w);
        EXPECT_TRUE(w.isVisible());
        clickCancel(w);
    });
}

TEST_P(StoreSelection, AllTickedAndConfirmedWithNoCurrentRowWritesEveryStoreAndNoZone) {
    Grid caller;
    fillCallerGrid(caller);
    EXPECT_TRUE(selectToGrid(caller, [](StoreSelectionWindow& w) {
        // No row is current when the window opens.
        EXPECT_EQ(w.storeGrid->Row(), -1);
        // Ticking all chooses every store row, in list order, while zone rows stay unchosen.
        clickAll(w);
        EXPECT_EQ(chosenStores(w),
                  (QStringList{QStringLiteral("S05"), QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S09")}));
        for (int r = 1; r < w.storeGrid->Rows(); ++r) {
            const bool zone = w.storeGrid->IsSubtotal(r);
            EXPECT_EQ(w.IsChosen(r), !zone) << r;
            if (!zone) {
                EXPECT_TRUE(rowPainted(w, r, QColor(128, 255, 255))) << r;
            }
        }
        EXPECT_EQ(w.Changed(), QStringLiteral("Y"));
        // With Changed at Y, OK confirms even though no row is current.
        clickOK(w);
    }));
    // The caller's old rows OLD1 and OLD2 are replaced by the chosen stores in list order, under
    // the unchanged header.
    EXPECT_EQ(column0(caller),
              (QStringList{QStringLiteral("S05"), QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S09")}));
    EXPECT_EQ(caller.TextMatrix(0, 0), QStringLiteral("分店名"));
    EXPECT_EQ(caller.SelectedRows(), 0);  // the user chooses again in the caller's grid
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_P(StoreSelection, ClearingAllClearsEveryStoreAndConfirmingWithNoCurrentRowDoesNothing) {
    EXPECT_FALSE(select([](StoreSelectionWindow& w) {
        clickAll(w);
        clickAll(w);
        EXPECT_FALSE(w.allStores->isChecked());
        // Unticking sets Changed to N, and with N and no current row, OK keeps the window open.
        EXPECT_EQ(w.Changed(), QStringLiteral("N"));
        EXPECT_TRUE(chosenStores(w).isEmpty());
        for (int r = 1; r < w.storeGrid->Rows(); ++r) {
            if (!w.storeGrid->IsSubtotal(r)) {
                EXPECT_TRUE(rowPainted(w, r, w.storeGrid->BackColor())) << r;
            }
        }
        clickOK(w);
        EXPECT_TRUE(w.isVisible());
        clickCancel(w);
    }));
}

TEST_P(StoreSelection, ConfirmingOnAStoreRowWritesTheChosenStoresInListOrder) {
    Grid caller;
    fillCallerGrid(caller);
    EXPECT_TRUE(selectToGrid(caller, [](StoreSelectionWindow& w) {
        clickStore(w, "S09");
        clickStore(w, "S02");
        clickStore(w, "S05");
        clickStore(w, "S02");  // chosen and cleared again; the current row
        clickOK(w);
    }));
    // Only S05 and S09 remain chosen, written in list order (S05 under O'Z before S09 under Z2),
    // not in click order.
    EXPECT_EQ(column0(caller), (QStringList{QStringLiteral("S05"), QStringLiteral("S09")}));
    EXPECT_EQ(caller.SelectedRows(), 0);
    // ZoneNo and StoreID keep the last clicked row, S02 in Z2, even though that click cleared it.
    EXPECT_EQ(window->ZoneNo, QStringLiteral("Z2"));
    EXPECT_EQ(window->StoreID, QStringLiteral("S02"));
    EXPECT_TRUE(window->isHidden());
}

TEST_P(StoreSelection, ConfirmingAfterClearingEveryRowEmptiesTheCallersGrid) {
    Grid caller;
    fillCallerGrid(caller);
    EXPECT_TRUE(selectToGrid(caller, [](StoreSelectionWindow& w) {
        clickStore(w, "S01");
        clickStore(w, "S01");
        clickOK(w);
    }));
    // The clearing click still sets Changed, so OK writes the empty choice and only the header row
    // remains.
    EXPECT_EQ(caller.Rows(), 1);
}

TEST_P(StoreSelection, TheNextOpeningStartsAfreshButAllKeepsItsTick) {
    Grid caller;
    fillCallerGrid(caller);
    EXPECT_TRUE(selectToGrid(caller, [](StoreSelectionWindow& w) {
        clickAll(w);
        clickOK(w);
    }));
    // Header plus the four stores.
    ASSERT_EQ(caller.Rows(), 5);
    // A selection in the caller's grid, so the second opening can be shown to leave it alone.
    caller.setSelected(1, true);
    // "All" is still ticked, but no row is chosen and nothing was touched: confirming leaves
    // the window and answers false, and the caller's grid stays as it was.
    EXPECT_FALSE(selectToGrid(caller, [](StoreSelectionWindow& w) {
        EXPECT_TRUE(w.allStores->isChecked());
        EXPECT_TRUE(chosenStores(w).isEmpty());
        EXPECT_EQ(w.Changed(), QString());
        // The list is loaded again: header, two zone nodes and four stores make 7 rows.
        EXPECT_EQ(w.storeGrid->Rows(), 7);
        clickOK(w);
    }));
    EXPECT_EQ(column0(caller),
              (QStringList{QStringLiteral("S05"), QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S09")}));
    EXPECT_TRUE(caller.IsSelected(1));
}

TEST_P(StoreSelection, AFailingListIsReportedUnderItsLabelAndTheWindowStillOpens) {
    // Runs after the session is opened in SetUp, so only the window's own list query meets the
    // missing table.
    db->exec(QStringLiteral("drop table store"));
    bool opened = false;
    EXPECT_FALSE(select([&](StoreSelectionWindow& w) {
        opened = true;
        EXPECT_EQ(w.storeGrid->Rows(), 1);
        clickCancel(w);
    }));
    EXPECT_TRUE(opened);
    ASSERT_EQ(script->boxes.size(), 1);
    // The box text is streamed on failure so a mismatched label can be read from the test output.
    EXPECT_TRUE(script->boxes[0].text.startsWith(QStringLiteral("處理程序: (StoreDisp)"))) << script->boxes[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreSelection, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return engineName(info.param); });

// ---- leaving without confirming --------------------------------------------------------------

struct LeaveCase {
    const char* name;
    Work leave;
    // PrintTo makes gtest print a case by its name rather than by the raw bytes of a struct
    // holding a std::function.
    friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

// Ways of leaving without OK, each run inside the modal loop. Every one must end with the window
// hidden, or the working step reports the failure.
const LeaveCase kLeaveCases[] = {
    {"CancelButton", clickCancel},
    {"AltX",
     [](StoreSelectionWindow& w) {
         // The access key is taken by the active window, so the window is activated before Alt+X
         // is sent.
         QApplication::setActiveWindow(&w);
         QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
         // The access key holds the button down for a moment; its click comes from the
         // button's own timer, which runs while events are handled.
         ASSERT_TRUE(w.cancelButton->isDown());
         while (w.isVisible() && w.cancelButton->isDown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
     }},
    {"CloseBox", [](StoreSelectionWindow& w) { w.close(); }},
    {"Escape", [](StoreSelectionWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
};

class StoreSelectionLeaving : public StoreSelectionBase,
                              public ::testing::TestWithParam<std::tuple<Engine, LeaveCase>> {
protected:
    void SetUp() override {
        VRM_REQUIRE_ENGINE(std::get<0>(GetParam()));
        open(std::get<0>(GetParam()));
        addChain();
        share();
    }
};

TEST_P(StoreSelectionLeaving, KeepsTheCallersGridAsItWas) {
    StoreSelectionWindow window;
    window.setSession(session);
    Grid caller;
    fillCallerGrid(caller);
    const Work leave = std::get<1>(GetParam()).leave;
    const ScopedModalStep step(window, [&](StoreSelectionWindow& w) {
        // A real change is made first, ticking all and then toggling S02, so leaving has something
        // to throw away.
        clickAll(w);
        clickStore(w, "S02");
        leave(w);
    });
    // Whatever the way of leaving, the call answers false, and the caller's rows and selection
    // stay as fillCallerGrid left them.
    EXPECT_FALSE(window.SelectStoreToGrid(caller));
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(column0(caller), (QStringList{QStringLiteral("OLD1"), QStringLiteral("OLD2")}));
    EXPECT_FALSE(caller.IsSelected(1));
    EXPECT_TRUE(caller.IsSelected(2));
    EXPECT_TRUE(script->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, StoreSelectionLeaving, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kLeaveCases)),
                         [](const auto& info) {
                             // Test names join the engine name and the case name with an
                             // underscore.
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// ---- the store rights --------------------------------------------------------------------------

struct RightCase {
    const char* name;
    // Run after the stores are added and before the session is opened.
    const char* statement;  // run before the window loads; nullptr for none
    bool listed;            // whether S02 is listed
    // What HasStoreRight must answer; false only for the case that drops the table.
    bool tableFound = true;
    friend void PrintTo(const RightCase& c, std::ostream* os) { *os << c.name; }
};

// Only FlagY withholds S02. The flag must be exactly upper-case Y, and the row must match both
// group G01 and application QX; a lower-case y, another group or another application lists the
// store.
const RightCase kRightCases[] = {
    {"NoRow", nullptr, true},
    {"FlagY", "insert into StoreRight (StoreID, APID, GrpID, CFlag) values ('S02', 'QX', 'G01', 'Y')", false},
    {"FlagN", "insert into StoreRight (StoreID, APID, GrpID, CFlag) values ('S02', 'QX', 'G01', 'N')", true},
    {"FlagNull", "insert into StoreRight (StoreID, APID, GrpID, CFlag) values ('S02', 'QX', 'G01', NULL)", true},
    {"FlagLowerY", "insert into StoreRight (StoreID, APID, GrpID, CFlag) values ('S02', 'QX', 'G01', 'y')", true},
    {"OtherGroup", "insert into StoreRight (StoreID, APID, GrpID, CFlag) values ('S02', 'QX', 'G02', 'Y')", true},
    {"OtherApplication", "insert into StoreRight (StoreID, APID, GrpID, CFlag) values ('S02', 'QY', 'G01', 'Y')", true},
    {"NoTable", "drop table StoreRight", true, false},
};

class StoreRights : public StoreSelectionBase, public ::testing::TestWithParam<std::tuple<Engine, RightCase>> {
protected:
    void SetUp() override {
        VRM_REQUIRE_ENGINE(std::get<0>(GetParam()));
        open(std::get<0>(GetParam()));
    }
};

TEST_P(StoreRights, OnlyAFlagYForTheGroupAndApplicationWithholdsAStore) {
    const RightCase& c = std::get<1>(GetParam());
    addStore("S01", "Z1", 1);
    addStore("S02", "Z2", 1);
    // Runs before share, so the session is opened on the final state of the tables.
    if (c.statement) db->exec(QString::fromUtf8(c.statement));
    share();
    StoreSelectionWindow window;
    window.setSession(session);
    QStringList rows;
    const ScopedModalStep step(window, [&](StoreSelectionWindow& w) {
        rows = listRows(w);
        clickCancel(w);
    });
    EXPECT_FALSE(window.SelectStore());
    // Reflects whether the StoreRight table was found, not whether it holds a row for the store.
    EXPECT_EQ(window.HasStoreRight(), c.tableFound);
    // A zone whose stores are all withheld stays as an empty node.
    QStringList expected{QStringLiteral("區域別|店代號|"), QStringLiteral("Z1||zone"), QStringLiteral("Z1|S01|store"),
                         QStringLiteral("Z2||zone")};
    if (c.listed) expected << QStringLiteral("Z2|S02|store");
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(script->boxes.isEmpty());  // a missing table is not a failure
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreRights, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kRightCases)),
                         [](const auto& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// ---- the main window's button ------------------------------------------------------------------

struct ButtonCase {
    const char* name;
    Work work;
    // Starts after FixedRows, as the file's column0 helper reads it.
    QStringList rowsAfter;  // storeGrid's column 0 below the header
    friend void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }
};

// Confirmed replaces the form's grid with S05 and S09 in list order. Cancelled leaves the zone and
// store rows the form loaded.
const ButtonCase kButtonCases[] = {
    {"Confirmed",
     [](StoreSelectionWindow& w) {
         clickStore(w, "S09");
         clickStore(w, "S05");
         clickOK(w);
     },
     {QStringLiteral("S05"), QStringLiteral("S09")}},
    {"Cancelled",
     [](StoreSelectionWindow& w) {
         clickStore(w, "S09");
         clickCancel(w);
     },
     {QStringLiteral("O'Z"), QStringLiteral("S05"), QStringLiteral("S01"), QStringLiteral("Z2"), QStringLiteral("S02"),
      QStringLiteral("S09")}},
};

class SelectStoreButton : public StoreSelectionBase, public ::testing::TestWithParam<std::tuple<Engine, ButtonCase>> {
protected:
    void SetUp() override {
        VRM_REQUIRE_ENGINE(std::get<0>(GetParam()));
        open(std::get<0>(GetParam()));
        addChain();
        share();
    }
};

TEST_P(SelectStoreButton, PutsTheConfirmedChoiceIntoTheStoreGridWhileItsFrameStaysHidden) {
    const ButtonCase& c = std::get<1>(GetParam());
    CriteriaWindow form(settings, session);
    form.load();
    // After load, the form's grid holds a header, two zone nodes and four stores.
    ASSERT_EQ(form.storeGrid->Rows(), 7);
    // The button uses the shared window from storeSelectionWindow(), so the scripted step goes on
    // that window and comes off again when the test ends.
    const ScopedModalStep step(storeSelectionWindow(), c.work);
    // click returns only after the modal selection finishes, because the scripted step ends the
    // loop inside it.
    form.storesButton->click();
    EXPECT_EQ(column0(*form.storeGrid), c.rowsAfter);
    EXPECT_EQ(form.storeGrid->SelectedRows(), 0);
    // The form's store frame stays hidden while its grid is still filled.
    EXPECT_TRUE(form.storeFrame->isHidden());
    EXPECT_TRUE(storeSelectionWindow().isHidden());
    EXPECT_TRUE(script->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectStoreButton,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kButtonCases)),
                         [](const auto& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
