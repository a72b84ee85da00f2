// The list picker on the offscreen platform: its list filled from a record set of a real
// SQLite database, and the ways of leaving it, pressed from inside the running modal loop.

#include "DbTestSupport.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include "platform/widgets/Grid.h"
#include "platform/engine/RecordSet.h"
#include "platform/base/Twips.h"
#include "platform/widgets/WindowPlacement.h"
#include "core/Environment.h"
#include "ui/dialogs/QtDialogs.h"
#include "ScriptedDialogs.h"
#include "ui/pickers/ListPickerDialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

using namespace vrm;
using namespace vrm::test;

namespace {

// ModalRun is filled from inside the modal loop and read by the test after PickItem has returned.
// showings counts the calls of the modal step, so 0 means PickItem never tried to show the window.
struct ModalRun {
    int showings = 0;
    bool shownModally = false;
    bool openAfterAction = false;
    QStringList listed;  // the rows while the window was up
};

// Shows the picker modally and, from inside the running modal loop, does what `act` says.
// Whatever happens the loop ends: a window the action left open is closed with "離開".
ListPickerDialog::ModalStep during(std::function<void(ListPickerDialog&)> act, ModalRun* run) {
    // The step captures `run` by pointer, so the ModalRun must outlive every PickItem call made
    // while this step is installed.
    return [act = std::move(act), run](ListPickerDialog& dlg) {
        ++run->showings;
        // A zero-delay timer is queued before exec() and fires only once exec's event loop runs,
        // so everything below happens while the dialog is up and modal. With &dlg as its context
        // object, the timer is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &dlg, [&dlg, act, run] {
            run->shownModally = dlg.isVisible() && dlg.isModal();
            // The grid is read before `act` runs, so `listed` holds what PickItem filled in rather
            // than what the action left. Column 0 of each row is taken, and a null MatType arrives
            // as a null QString.
            for (int row = 0; row < dlg.itemGrid->Rows(); ++row) run->listed << dlg.itemGrid->TextMatrix(row, 0);
            act(dlg);
            // This is recorded before the fallback click below, so a case can tell whether its own
            // action closed the window or the fallback had to.
            run->openAfterAction = dlg.isVisible();
            // Without this click, an action that neither picks nor cancels would leave exec()
            // blocking and the test would hang.
            if (dlg.isVisible()) QTest::mouseClick(dlg.cancelButton, Qt::LeftButton);
        });
        // exec() returns once the dialog is hidden by a pick, a cancel or a close. The step then
        // returns and PickItem continues with its result.
        dlg.exec();
    };
}

// Clicks the grid's viewport at the centre of the rectangle cellRect gives for the row's first
// column, as a user's click on that item would.
void clickRow(ListPickerDialog& dlg, int row) {
    QTest::mouseClick(dlg.itemGrid->viewport(), Qt::LeftButton, {}, dlg.itemGrid->cellRect(row, 0).center());
}

// Members are built in declaration order and destroyed in reverse. The connection therefore closes
// before the test database and install are torn down.
class ListPicker : public ::testing::Test {
protected:
    vrm::test::TempInstall install;
    ScopedScriptedDialogs script;
    vrm::test::TestDatabase db{Engine::SQLite};
    std::unique_ptr<AdoConnection> connection;

    // Three rows with ListNo 1, 2 and 3. The middle one has a null MatType, so the list gets an
    // empty entry at row 1.
    void SetUp() override {
        db.exec(QStringList{
            QStringLiteral("create table matlist (MatType varchar(10), ListNo integer)"),
            QStringLiteral("insert into matlist values ('麵粉類', 1)"),
            QStringLiteral("insert into matlist values (null, 2)"),
            QStringLiteral("insert into matlist values ('油品', 3)"),
        });
        connection = db.connect();
    }

    // `where` is spliced between the table name and the order clause. The empty default gives all
    // three rows in ListNo order, and "where 1 = 0" gives a record set that is already at its end.
    RecordSet types(const QString& where = {}) {
        return connection->execute(QStringLiteral("select MatType, ListNo from matlist ") + where +
                                   QStringLiteral(" order by ListNo"));
    }
};

// ---- the window --------------------------------------------------------------------------

TEST_F(ListPicker, HasItsControlsInTheirPlaces) {
    // Built but never shown or filled: these checks cover only the state the constructor leaves.
    ListPickerDialog dlg;
    EXPECT_EQ(dlg.itemGrid->geometry(), twipsRect(30, 0, 4110, 6435));
    EXPECT_EQ(dlg.cancelButton->geometry(), twipsRect(3090, 6450, 1020, 720));
    EXPECT_EQ(dlg.size(), QSize(276, 479));  // 4140 × 7185 twips
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("選取項目輔助視窗"));
    EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dlg.font().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(dlg.font().pointSize(), 12);
    EXPECT_EQ(dlg.cancelButton->text(), QStringLiteral("離開"));
    EXPECT_EQ(dlg.cancelButton->font().family(), QStringLiteral("細明體"));
    EXPECT_EQ(dlg.cancelButton->font().pointSize(), 12);
    EXPECT_EQ(dlg.itemGrid->FixedRows(), 0);
    // With no PickItem call yet, the grid is empty.
    EXPECT_EQ(dlg.itemGrid->Rows(), 0);
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(ListPicker, IsPlacedAtTheBottomRightOfTheScreen) {
    ListPickerDialog dlg;
    const QRect screen = dlg.screen()->geometry();
    // The expected corner is computed in twips from the screen and frame sizes, then converted
    // back to pixels and offset by the screen's origin. This repeats the dialog's own round trip,
    // so twips rounding cannot make the comparison fail.
    const QPoint topLeft =
        bottomRightPlacement(QSize(pixelsToTwips(screen.width()), pixelsToTwips(screen.height())),
                             QSize(pixelsToTwips(dlg.frameGeometry().width()), pixelsToTwips(dlg.frameGeometry().height())));
    EXPECT_EQ(dlg.pos(), screen.topLeft() + QPoint(twipsToPixels(topLeft.x()), twipsToPixels(topLeft.y())));
}

// ---- picking and leaving -----------------------------------------------------------------

struct PickCase {
    std::string name;
    std::function<void(ListPickerDialog&)> act;
    // The value PickItem is expected to return: true only when an item row was clicked.
    bool answer;
    QString item;  // pvItem afterwards; it starts as "before"
    // True when the action left the window up and the fallback "離開" click in `during` had to end
    // the loop.
    bool openAfterAction;
    // Makes gtest print the case's name instead of a byte dump of the struct.
    friend void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }
};

class PickItem : public ListPicker, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickItem, AnswersWhetherAnItemWasClicked) {
    const PickCase& c = GetParam();
    ListPickerDialog dlg;
    ModalRun run;
    dlg.setModalStep(during(c.act, &run));
    RecordSet rs = types();
    QString item = QStringLiteral("before");
    // PickItem takes the record set and writes the picked text into `item` only on a pick. For a
    // non-pick the string keeps "before".
    EXPECT_EQ(dlg.PickItem(rs, item), c.answer);
    EXPECT_EQ(item, c.item);
    EXPECT_EQ(run.showings, 1);
    EXPECT_TRUE(run.shownModally);
    EXPECT_EQ(run.openAfterAction, c.openAfterAction);
    EXPECT_EQ(run.listed, (QStringList{QStringLiteral("麵粉類"), QString(), QStringLiteral("油品")}));
    // Filling the list consumes the record set, leaving it at EOF whichever way the window was
    // left.
    EXPECT_TRUE(rs.isEOF());  // read to its end
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(script->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ListPicker, PickItem,
    ::testing::Values(
        PickCase{"ClickFirst", [](ListPickerDialog& d) { clickRow(d, 0); }, true, QStringLiteral("麵粉類"), false},
        PickCase{"ClickLast", [](ListPickerDialog& d) { clickRow(d, 2); }, true, QStringLiteral("油品"), false},
        PickCase{"ClickNull", [](ListPickerDialog& d) { clickRow(d, 1); }, true, QString(), false},
        PickCase{"ArrowsThenClick",
                 [](ListPickerDialog& d) {
                     // The arrow keys only move the current row. The click on row 0 decides the
                     // pick, so the answer is the first item rather than the row the arrows
                     // reached.
                     QTest::keyClick(d.itemGrid, Qt::Key_Down);
                     QTest::keyClick(d.itemGrid, Qt::Key_Down);
                     clickRow(d, 0);
                 },
                 true, QStringLiteral("麵粉類"), false},
        PickCase{"Escape", [](ListPickerDialog& d) { QTest::keyClick(d.itemGrid, Qt::Key_Escape); }, false,
                 QStringLiteral("before"), false},
        PickCase{"EscapeAfterAMove",
                 [](ListPickerDialog& d) {
                     // A move before Escape does not turn Escape into a pick.
                     QTest::keyClick(d.itemGrid, Qt::Key_Down);
                     QTest::keyClick(d.itemGrid, Qt::Key_Escape);
                 },
                 false, QStringLiteral("before"), false},
        PickCase{"CancelButton", [](ListPickerDialog& d) { QTest::mouseClick(d.cancelButton, Qt::LeftButton); }, false,
                 QStringLiteral("before"), false},
        PickCase{"CloseBox", [](ListPickerDialog& d) { d.close(); }, false, QStringLiteral("before"), false},
        PickCase{"ClickBelowTheLastItem",
                 [](ListPickerDialog& d) {
                     // The click lands 40 pixels below the last cell, where there is no row.
                     // Nothing is picked, the window stays open, and the fallback cancel ends the
                     // loop.
                     const QRect last = d.itemGrid->cellRect(2, 0);
                     QTest::mouseClick(d.itemGrid->viewport(), Qt::LeftButton, {},
                                       QPoint(last.center().x(), last.bottom() + 40));
                 },
                 false, QStringLiteral("before"), true},
        PickCase{"ClickBelowTheLastItemAfterAMove",
                 [](ListPickerDialog& d) {
                     // A current row chosen by the arrow key is not picked by a click outside any
                     // row.
                     QTest::keyClick(d.itemGrid, Qt::Key_Down);
                     const QRect last = d.itemGrid->cellRect(2, 0);
                     QTest::mouseClick(d.itemGrid->viewport(), Qt::LeftButton, {},
                                       QPoint(last.center().x(), last.bottom() + 40));
                 },
                 false, QStringLiteral("before"), true},
        PickCase{"EnterDoesNothing",
                 [](ListPickerDialog& d) {
                     // Return with a current row neither picks nor closes the window, so only the
                     // fallback click ends the loop.
                     QTest::keyClick(d.itemGrid, Qt::Key_Down);
                     QTest::keyClick(d.itemGrid, Qt::Key_Return);
                 },
                 false, QStringLiteral("before"), true}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return info.param.name; });

// An empty record set makes PickItem answer false without calling the modal step, so the click
// never happens and the grid stays empty.
TEST_F(ListPicker, WithoutARecordNoWindowAppears) {
    ListPickerDialog dlg;
    ModalRun run;
    dlg.setModalStep(during([](ListPickerDialog& d) { clickRow(d, 0); }, &run));
    RecordSet rs = types(QStringLiteral("where 1 = 0"));
    QString item = QStringLiteral("before");
    EXPECT_FALSE(dlg.PickItem(rs, item));
    EXPECT_EQ(item, QStringLiteral("before"));
    EXPECT_EQ(run.showings, 0);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.itemGrid->Rows(), 0);
    EXPECT_TRUE(script->boxes.isEmpty());
}

// The record set is moved past its first row before PickItem. Listing starts at the current
// record, so row 0 is the null MatType and the pick yields a null string.
TEST_F(ListPicker, OnlyTheRemainingRecordsAreListed) {
    ListPickerDialog dlg;
    ModalRun run;
    dlg.setModalStep(during([](ListPickerDialog& d) { clickRow(d, 0); }, &run));
    RecordSet rs = types();
    rs.MoveNext();
    QString item;
    EXPECT_TRUE(dlg.PickItem(rs, item));
    EXPECT_EQ(run.listed, (QStringList{QString(), QStringLiteral("油品")}));
    EXPECT_EQ(item, QString());
}

// The same dialog is used twice. The second fill replaces the three rows instead of adding to
// them.
TEST_F(ListPicker, EachShowingRefillsTheList) {
    ListPickerDialog dlg;
    ModalRun first;
    dlg.setModalStep(during([](ListPickerDialog& d) { clickRow(d, 2); }, &first));
    RecordSet all = types();
    QString item;
    ASSERT_TRUE(dlg.PickItem(all, item));
    EXPECT_EQ(dlg.itemGrid->Rows(), 3);

    ModalRun second;
    dlg.setModalStep(during([](ListPickerDialog& d) { QTest::keyClick(d.itemGrid, Qt::Key_Escape); }, &second));
    RecordSet one = types(QStringLiteral("where ListNo = 3"));
    EXPECT_FALSE(dlg.PickItem(one, item));
    EXPECT_EQ(second.listed, QStringList{QStringLiteral("油品")});
    // A cancelled showing does not clear the string, which still holds the text picked in the
    // first showing.
    EXPECT_EQ(item, QStringLiteral("油品"));  // unchanged from the pick before
    // Picked() reflects only the latest showing, which was cancelled.
    EXPECT_FALSE(dlg.Picked());
}

// ---- one window, through the seam --------------------------------------------------------

struct SeamCase {
    std::string name;
    QStringList items;
    std::function<void(ListPickerDialog&)> act;
    // nullopt when nothing is picked, either because the window was left without a pick or because
    // there were no texts to offer.
    std::optional<QString> picked;
    // Expected number of times the modal step runs: 0 when the list of texts is empty.
    int showings;
    friend void PrintTo(const SeamCase& c, std::ostream* os) { *os << c.name; }
};

class PickerSeam : public ListPicker, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(PickerSeam, OffersTheTextsInTheOnePicker) {
    const SeamCase& c = GetParam();
    // listPicker() hands back the same instance on every call; the checks here and at the end
    // confirm that it does.
    ListPickerDialog& dlg = listPicker();
    EXPECT_EQ(&dlg, &listPicker());
    // For its lifetime, this makes dialogs() go through the Qt dialogs, so pickItem reaches the
    // shared picker.
    const ScopedQtDialogs qt;
    ModalRun run;
    // setModalStep returns the step it replaces. That step is put back at the end because the
    // picker instance outlives this test.
    const ListPickerDialog::ModalStep previous = dlg.setModalStep(during(c.act, &run));
    EXPECT_EQ(dialogs().pickItem(c.items), c.picked);
    EXPECT_EQ(run.showings, c.showings);
    // `listed` is filled only when the window was shown, so it is compared only then.
    if (c.showings > 0) {
        EXPECT_EQ(run.listed, c.items);
    }
    EXPECT_EQ(&dlg, &listPicker());
    dlg.setModalStep(previous);
}

INSTANTIATE_TEST_SUITE_P(
    ListPicker, PickerSeam,
    ::testing::Values(
        SeamCase{"Click",
                 {QStringLiteral("油品"), QStringLiteral("麵粉類")},
                 [](ListPickerDialog& d) { clickRow(d, 1); },
                 QStringLiteral("麵粉類"),
                 1},
        SeamCase{"TextWithATab", {QStringLiteral("A\tB")}, [](ListPickerDialog& d) { clickRow(d, 0); }, QStringLiteral("A\tB"), 1},
        SeamCase{"Escape",
                 {QStringLiteral("油品")},
                 [](ListPickerDialog& d) { QTest::keyClick(d.itemGrid, Qt::Key_Escape); },
                 std::nullopt,
                 1},
        SeamCase{"NoTexts", {}, [](ListPickerDialog& d) { clickRow(d, 0); }, std::nullopt, 0}),
    [](const ::testing::TestParamInfo<SeamCase>& info) { return info.param.name; });

}  // namespace
