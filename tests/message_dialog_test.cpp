/*
 * Checks the message dialog. prepareMessage places the buttons, hides the message frame for blank
 * text, sets the height and fills the record list. showMessage runs the dialog modally and returns
 * which way it was closed. The modal loop is driven by a step given to setModalStep. `pressing`
 * builds such a step, and its action runs inside exec() through a zero timer. messageDialog()
 * hands out one shared window, so tests that change its step put the previous step back.
 * MessageDialogRecords adds a small SQLite table of stores to draw record sets from.
 */
#include "DbTestSupport.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include "platform/widgets/Grid.h"
#include "platform/base/Twips.h"
#include "ui/dialogs/QtDialogs.h"
#include "ScriptedDialogs.h"
#include "ui/dialogs/MessageDialog.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

using namespace vrm;
using namespace vrm::test;

namespace {

// Shows the dialog modally and, from inside the running modal loop, does what `press` says
// (a button click, a close). Whatever happens, the loop ends: the dialog is hidden if the
// action did not hide it, and the test fails.
MessageDialog::ModalStep pressing(std::function<void(MessageDialog&)> press, bool* shownModally = nullptr) {
    // The action is moved into the step, and the flag pointer may be null when the caller does not
    // ask whether the dialog was modal.
    return [press = std::move(press), shownModally](MessageDialog& dlg) {
        // exec() blocks, so the action is queued first; a zero timer fires only once exec's own
        // event loop is running.
        QTimer::singleShot(0, &dlg, [&dlg, press, shownModally] {
            // Read at the moment of the action, while exec() is still running.
            if (shownModally) *shownModally = dlg.isVisible() && dlg.isModal();
            press(dlg);
            // Hiding the dialog ends exec(), so a press that leaves the dialog open fails the test
            // instead of hanging it.
            if (dlg.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dlg.hide();
            }
        });
        dlg.exec();
    };
}

void clickOK(MessageDialog& dlg) { QTest::mouseClick(dlg.okButton, Qt::LeftButton); }
void clickCancel(MessageDialog& dlg) { QTest::mouseClick(dlg.cancelButton, Qt::LeftButton); }
// close() stands for the close box, which the answer cases expect to count as a refusal.
void closeBox(MessageDialog& dlg) { dlg.close(); }

class MessageDialogTest : public ::testing::Test {
protected:
    vrm::test::TempInstall install;
    ScopedScriptedDialogs script;
};

// A real SQLite table of stores to pick record sets from.
class MessageDialogRecords : public MessageDialogTest {
protected:
    vrm::test::TestDatabase db{Engine::SQLite};
    std::unique_ptr<AdoConnection> connection;

    void SetUp() override {
        // A01 has a null note, and B02 has a longer note of mixed text; the column width checks
        // rely on this.
        db.exec(QStringList{
            QStringLiteral("create table store (StoreID varchar(10), Qty integer, Note varchar(40))"),
            QStringLiteral("insert into store values ('A01', 5, null)"),
            QStringLiteral("insert into store values ('B02', 12, '總店 main store')"),
        });
        connection = db.connect();
    }

    // Ordered by StoreID, so A01 always fills the first record column and B02 the second.
    RecordSet select(const QString& where) {
        return connection->execute(QStringLiteral("select StoreID, Qty, Note from store ") + where +
                                   QStringLiteral(" order by StoreID"));
    }
};

// ---- the window --------------------------------------------------------------------------

TEST_F(MessageDialogTest, HasItsControlsInTheirPlaces) {
    MessageDialog dlg;
    // Each control is looked up by name and compared with its rectangle given in twips.
    expectControlPlaces(dlg, {
        {"vsElastic2", twipsRect(0, 0, 6195, 4605)}, {"ela1", twipsRect(90, 90, 6015, 4425)},
        {"elaMsg", twipsRect(60, 135, 5850, 4080)},  {"elaList", twipsRect(90, 2940, 6015, 1590)},
        {"fgList", twipsRect(120, 90, 5790, 1410)},  {"elaSure", twipsRect(0, 4605, 6195, 795)},
        {"cmdOK", twipsRect(1320, 90, 1875, 615)},   {"cmdCancel", twipsRect(4080, 90, 1875, 615)},
    });
    EXPECT_EQ(dlg.size(), QSize(413, 360));  // 6195 × 5400 twips inside the frame
    // The parent chain is checked as well, because button and frame positions are relative to
    // their own frames.
    EXPECT_EQ(dlg.messageFrame->parentWidget(), dlg.body);
    EXPECT_EQ(dlg.messageLabel->parentWidget(), dlg.messageFrame);
    EXPECT_EQ(dlg.recordGrid->parentWidget(), dlg.listFrame);
    EXPECT_EQ(dlg.okButton->parentWidget(), dlg.buttonFrame);
    // Both buttons share the same bold font at the same size.
    for (const QPushButton* b : {dlg.okButton, dlg.cancelButton}) {
        EXPECT_EQ(b->font().family(), QStringLiteral("新細明體"));
        EXPECT_DOUBLE_EQ(b->font().pointSizeF(), 14.25);
        EXPECT_TRUE(b->font().bold());
    }
    EXPECT_EQ(dlg.okButton->text(), QStringLiteral("確定"));
    EXPECT_EQ(dlg.cancelButton->text(), QStringLiteral("取消"));
}

TEST_F(MessageDialogTest, LoadEmptiesTheMessageAndTheList) {
    MessageDialog dlg;
    EXPECT_EQ(dlg.messageLabel->text(), QString());
    EXPECT_EQ(dlg.recordGrid->Rows(), 0);
    EXPECT_EQ(dlg.recordGrid->Cols(), 0);
    EXPECT_TRUE(dlg.listFrame->isHidden());
    EXPECT_TRUE(script->boxes.isEmpty());
}

// ---- buttons -----------------------------------------------------------------------------

struct ButtonCase {
    std::string name;
    QString pvReturn;
    bool cancelShown;
    // okLeft and cancelLeft are left edges in twips; cancelLeft is ignored when Cancel is hidden.
    int okLeft;
    int cancelLeft;
};

class SureButtons : public MessageDialogTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(SureButtons, AreCentredAloneOrSpacedWithThreeEqualGaps) {
    const ButtonCase& c = GetParam();
    // The arguments are the body width 6195 and the two button widths of 1875. Alone, OK is
    // centred: (6195 − 1875) / 2 = 2160. With Cancel there are three equal gaps: (6195 − 2 × 1875)
    // / 3 = 815, which puts Cancel at 815 + 1875 + 815 = 3505.
    const SureButtonPlaces places = sureButtonPlaces(c.pvReturn, 6195, 1875, 1875);
    EXPECT_EQ(places.cancelShown, c.cancelShown);
    EXPECT_EQ(places.okLeft, c.okLeft);
    if (c.cancelShown) {
        EXPECT_EQ(places.cancelLeft, c.cancelLeft);
    }

    MessageDialog dlg;
    // The arguments are the message, title, return mode, optional record set, both captions and
    // the short flag. The captions given here replace the defaults.
    ASSERT_TRUE(dlg.prepareMessage(QStringLiteral("訊息"), QStringLiteral("標題"), c.pvReturn, nullptr,
                               QStringLiteral("是"), QStringLiteral("否"), false));
    // The twips layout from sureButtonPlaces must match the button's pixel position.
    EXPECT_EQ(dlg.okButton->x(), twipsToPixels(c.okLeft));
    EXPECT_EQ(dlg.cancelButton->isHidden(), !c.cancelShown);
    if (c.cancelShown) {
        EXPECT_EQ(dlg.cancelButton->x(), twipsToPixels(c.cancelLeft));
    }
    EXPECT_EQ(dlg.okButton->text(), QStringLiteral("是"));
    EXPECT_EQ(dlg.cancelButton->text(), QStringLiteral("否"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("標題"));
}

INSTANTIATE_TEST_SUITE_P(FrmSure, SureButtons,
                         ::testing::Values(ButtonCase{"UpperN", QStringLiteral("N"), false, 2160, 0},
                                           ButtonCase{"LowerN", QStringLiteral("n"), false, 2160, 0},
                                           ButtonCase{"Y", QStringLiteral("Y"), true, 815, 3505},
                                           ButtonCase{"Empty", QString(), true, 815, 3505}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

// ---- message and size --------------------------------------------------------------------

struct MessageCase {
    std::string name;
    QString msg;
    bool frameShown;
};

class SureMessageFrame : public MessageDialogTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(SureMessageFrame, IsHiddenForABlankMessage) {
    MessageDialog dlg;
    ASSERT_TRUE(dlg.prepareMessage(GetParam().msg, {}, QStringLiteral("N")));
    EXPECT_EQ(dlg.messageLabel->text(), GetParam().msg);
    // Text made only of spaces counts as blank, just like empty text; text with a line break is
    // shown.
    EXPECT_EQ(dlg.messageFrame->isHidden(), !GetParam().frameShown);
    EXPECT_TRUE(dlg.listFrame->isHidden());  // no list: only the buttons are left
}

INSTANTIATE_TEST_SUITE_P(FrmSure, SureMessageFrame,
                         ::testing::Values(MessageCase{"Empty", QString(), false},
                                           MessageCase{"Spaces", QStringLiteral("   "), false},
                                           MessageCase{"Text", QStringLiteral("資料庫連線失敗"), true},
                                           MessageCase{"TwoLines", QStringLiteral("第一行\r\n第二行"), true}),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

struct HeightCase {
    std::string name;
    bool shortSize;
    bool withList;
    int height;
};

class SureHeight : public MessageDialogRecords, public ::testing::WithParamInterface<HeightCase> {};

// The design height is 4200 twips only when short is asked for and no list is shown; every other
// case uses 5910.
TEST_P(SureHeight, IsShortOnlyWhenAskedAndWithoutAList) {
    const HeightCase& c = GetParam();
    MessageDialog dlg;
    RecordSet rs = select(QString());
    ASSERT_TRUE(dlg.prepareMessage(QStringLiteral("訊息"), {}, QStringLiteral("N"), c.withList ? &rs : nullptr,
                               QStringLiteral("確定"), QStringLiteral("取消"), c.shortSize));
    EXPECT_EQ(dlg.HeightTwips(), c.height);
    // 5910 − 510 = 5400 twips, the same as the 360 pixels of the design size; a short dialog gives
    // 4200 − 510 = 3690 twips.
    EXPECT_EQ(dlg.height(), twipsToPixels(c.height - 510));  // the frame takes 510 twips
    // The button frame stays pinned to the bottom edge at its full height, whichever height is
    // chosen.
    EXPECT_EQ(dlg.buttonFrame->geometry().bottom(), dlg.height() - 1);
    EXPECT_EQ(dlg.buttonFrame->height(), twipsToPixels(795));
}

INSTANTIATE_TEST_SUITE_P(FrmSure, SureHeight,
                         ::testing::Values(HeightCase{"ShortWithoutList", true, false, 4200},
                                           HeightCase{"TallWithoutList", false, false, 5910},
                                           HeightCase{"ShortAskedWithList", true, true, 5910},
                                           HeightCase{"TallWithList", false, true, 5910}),
                         [](const ::testing::TestParamInfo<HeightCase>& info) { return info.param.name; });

TEST_F(MessageDialogTest, IsCentredOnTheScreenAboveTheTaskBar) {
    MessageDialog dlg;
    ASSERT_TRUE(dlg.prepareMessage(QStringLiteral("訊息"), {}, QStringLiteral("N")));
    const QRect screen = dlg.screen()->geometry();
    // The dialog is centred in twips on the full screen. For example, a 28800-twip-wide screen
    // gives (28800 − 6195) / 2 = 11302 with integer division.
    const int left = (pixelsToTwips(screen.width()) - 6195) / 2;
    // The height used is the tall 5910, and another 375 twips are taken off the screen height
    // before halving.
    const int top = (pixelsToTwips(screen.height()) - 5910 - 375) / 2;
    EXPECT_EQ(dlg.pos(), screen.topLeft() + QPoint(twipsToPixels(left), twipsToPixels(top)));
}

// ---- the list ----------------------------------------------------------------------------

TEST_F(MessageDialogRecords, OneRecordGivesOneColumnBesideTheFieldNames) {
    MessageDialog dlg;
    RecordSet rs = select(QStringLiteral("where StoreID = 'A01'"));
    // fillRecords reads the set through to its end, which the next check confirms.
    dlg.fillRecords(rs);
    EXPECT_TRUE(rs.isEOF());
    Grid& g = *dlg.recordGrid;
    // Records are laid out across: one row per field, with the field names in the first fixed
    // column and one column per record.
    ASSERT_EQ(g.Rows(), 3);
    ASSERT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("StoreID"));
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("Qty"));
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("Note"));
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("A01"));
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("5"));
    // A null field shows as empty text.
    EXPECT_EQ(g.TextMatrix(2, 1), QString());  // null
    // The name column is made wider than its widest text.
    EXPECT_GT(g.ColWidth(0), pixelsToTwips(g.fontMetrics().horizontalAdvance(QStringLiteral("StoreID"))));
    // A null record set keeps the list filled earlier, so its frame is shown.
    ASSERT_TRUE(dlg.prepareMessage(QStringLiteral("請確認"), {}, QStringLiteral("N"), nullptr));
    EXPECT_FALSE(dlg.listFrame->isHidden());
}

TEST_F(MessageDialogRecords, EveryRecordGetsAColumnFittedToItsText) {
    MessageDialog dlg;
    RecordSet rs = select(QString());
    // An empty return mode still shows Cancel, and both records are read into columns 1 and 2.
    ASSERT_TRUE(dlg.prepareMessage(QStringLiteral("請確認"), {}, QString(), &rs));
    Grid& g = *dlg.recordGrid;
    ASSERT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("B02"));
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("總店 main store"));
    EXPECT_GT(g.ColWidth(2), pixelsToTwips(g.fontMetrics().horizontalAdvance(QStringLiteral("總店 main store"))));
    // Each record column is fitted to its own text, so B02's long note makes its column the wider
    // one.
    EXPECT_LT(g.ColWidth(1), g.ColWidth(2));
    EXPECT_FALSE(dlg.listFrame->isHidden());
}

TEST_F(MessageDialogRecords, AnEmptyRecordSetShowsNoList) {
    MessageDialog dlg;
    RecordSet filled = select(QString());
    // Filled first, so the checks below show that the empty set clears the earlier list.
    dlg.fillRecords(filled);
    RecordSet empty = select(QStringLiteral("where 1 = 0"));
    ASSERT_TRUE(dlg.prepareMessage(QStringLiteral("請確認"), {}, QStringLiteral("N"), &empty, QStringLiteral("確定"),
                               QStringLiteral("取消"), true));
    // The empty set leaves no rows and a single column, the frame hidden, and, with no list, the
    // short height of 4200.
    EXPECT_EQ(dlg.recordGrid->Rows(), 0);
    EXPECT_EQ(dlg.recordGrid->Cols(), 1);
    EXPECT_TRUE(dlg.listFrame->isHidden());
    EXPECT_EQ(dlg.HeightTwips(), 4200);
}

// ---- answers -----------------------------------------------------------------------------

struct AnswerCase {
    std::string name;
    void (*press)(MessageDialog&);
    bool answer;
};

class SureAnswer : public MessageDialogTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SureAnswer, TellsWhichWayTheDialogWasClosed) {
    MessageDialog dlg;
    bool shownModally = false;
    // The step must be set before showMessage, which runs it in place of a plain exec().
    dlg.setModalStep(pressing(GetParam().press, &shownModally));
    const bool answer = dlg.showMessage(QStringLiteral("要繼續嗎?"), QStringLiteral("訊息視窗"), QStringLiteral("Y"));
    EXPECT_TRUE(shownModally);
    EXPECT_EQ(answer, GetParam().answer);
    // Answer() keeps the same result as the value showMessage returned.
    EXPECT_EQ(dlg.Answer(), GetParam().answer);
    EXPECT_FALSE(dlg.isVisible());
}

INSTANTIATE_TEST_SUITE_P(FrmSure, SureAnswer,
                         ::testing::Values(AnswerCase{"OK", clickOK, true}, AnswerCase{"Cancel", clickCancel, false},
                                           AnswerCase{"CloseBox", closeBox, false}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(MessageDialogTest, OneWindowServesEveryShowing) {
    MessageDialog& dlg = messageDialog();
    EXPECT_EQ(&dlg, &messageDialog());
    // setModalStep returns the step it replaces. That step is put back at the end, so the shared
    // window does not keep this test's step.
    const MessageDialog::ModalStep previous = dlg.setModalStep(pressing(clickOK));
    EXPECT_TRUE(dlg.showMessage(QStringLiteral("一"), {}, QStringLiteral("N")));
    EXPECT_TRUE(dlg.Answer());  // kept while the window is hidden
    dlg.setModalStep(pressing(clickCancel));
    // The same window is prepared again with a new mode and gives the new answer.
    EXPECT_FALSE(dlg.showMessage(QStringLiteral("二"), {}, QStringLiteral("Y")));
    EXPECT_EQ(&dlg, &messageDialog());
    dlg.setModalStep(previous);
}

// The seam shows the program's own dialog.
TEST_F(MessageDialogTest, TheDialogSeamShowsItThroughSureDialog) {
    // For this scope, dialogs() goes to the program's own dialogs rather than the script, so
    // sureMessage shows the shared window.
    ScopedQtDialogs qt;
    MessageDialog& dlg = messageDialog();
    bool shownModally = false;
    const MessageDialog::ModalStep previous = dlg.setModalStep(pressing(clickOK, &shownModally));
    SureMessage message;
    message.msg = QStringLiteral("無法連線到資料庫");
    // Mode N hides Cancel, and with no caption set, OK keeps its default text.
    message.pvReturn = QStringLiteral("N");
    EXPECT_TRUE(dialogs().sureMessage(message));
    EXPECT_TRUE(shownModally);
    EXPECT_EQ(dlg.messageLabel->text(), message.msg);
    EXPECT_TRUE(dlg.cancelButton->isHidden());
    EXPECT_EQ(dlg.okButton->text(), QStringLiteral("確定"));
    dlg.setModalStep(previous);
}

}  // namespace
