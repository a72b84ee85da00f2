// The keyboard as desktop users know it, on the main window and the windows it opens: Enter
// presses the focused button, the keyboard comes back to the main window when a dialog closes,
// Ctrl+A or a click on the header chooses every store. Keys are handed to a window as the
// window system hands them: to the control that has the focus. Once more on a real X server
// without a window manager (RealKeys).

#include "MainWindowSite.h"
#include "RealX.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include "platform/widgets/DesktopKeyboard.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/StatusPanel.h"
#include "ui/preview/PreviewWindow.h"
#include "core/EndProgram.h"
#include "core/Globals.h"
#include "ui/criteria/DateBox.h"
#include "ui/criteria/CriteriaWindow.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/pickers/StoreSelectionWindow.h"
#include "ui/pickers/CalendarDialog.h"
#include "ui/pickers/ListPickerDialog.h"
#include "EndProgramCatcher.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

using namespace vrm;
using namespace vrm::test;

namespace {

// A key as the window system hands it to the active window: to the control with the focus.
void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), k, modifiers);
}

// What the preview was shown with.
struct PreviewSeen {
    int pages = 0;
    int pageAfterEnter = 0;       // Enter on the focused 下一頁
    int pageAfterTypedEnter = 0;  // then "1" and Enter, still on 下一頁
};

class Keys : public MainWindowSite {
protected:
    const DesktopKeyboard keyboard;
    QObject timers;  // the watches of a test end with it
    int previews = 0;

    void SetUp() override {
        startSession();
        execute({"insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S01', '01', '台北店', 'Z1', 1)",
                 "insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S02', '01', '台中店', 'Z1', 2)",
                 "insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S03', '01', '高雄店', 'Z2', 1)",
                 "insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M01', '麵粉', 35, 'A')",
                 "insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M02', '砂糖', 12.5, 'B')",
                 "insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                 "values ('VRM001', '2026/01/01 00:00:00', 'S01', '麵粉', 10, 'M01', 35)"});
        replacePreviewStep([this](PreviewWindow&) { ++previews; });
        openMainWindow();
        activate(form.get());
        form->fromDate->setText(QStringLiteral("2026/01/01"));
        form->toDate->setText(QStringLiteral("2026/01/03"));
    }

    static void activate(QWidget* window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Gives the control of the main window the focus.
    void focus(QWidget* control) {
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }

    // Once a modal window is up, with its loop running, does `act` on it. A window the action
    // leaves open is then closed without an answer, so the test goes on.
    struct ModalSeen {
        bool shown = false;
        bool closedByTheAction = false;
    };
    void onNextModal(std::function<void(QWidget&)> act, ModalSeen* seen) {
        auto* watch = new QTimer(&timers);
        watch->setInterval(10);
        QObject::connect(watch, &QTimer::timeout, watch, [watch, act, seen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            watch->stop();
            watch->deleteLater();
            seen->shown = true;
            activate(modal);
            act(*modal);
            seen->closedByTheAction = !modal->isVisible();
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) dialog->reject();
        });
        watch->start();
    }
};

// ---- Enter on a focused button of the main window ------------------------------------------

struct MainButtonCase {
    std::string name;
    std::function<QWidget*(CriteriaWindow&)> control;
    Qt::Key key;
    int previews;   // reports run
    int pickers;    // material type lists offered
    std::function<QWidget*(CriteriaWindow&)> focusAfter;  // the control with the focus afterwards
    friend void PrintTo(const MainButtonCase& c, std::ostream* os) { *os << c.name; }
};

class EnterOnTheMainWindow : public Keys, public ::testing::WithParamInterface<MainButtonCase> {};

TEST_P(EnterOnTheMainWindow, PressesTheFocusedButtonAndNothingElse) {
    const MainButtonCase& c = GetParam();
    chooseAllStores();
    script->pick(QStringLiteral("A"));
    focus(c.control(*form));
    key(form.get(), c.key);
    EXPECT_EQ(previews, c.previews);
    EXPECT_EQ(script->itemLists.size(), c.pickers);
    EXPECT_EQ(QApplication::focusWidget(), c.focusAfter(*form));
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(script->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterOnTheMainWindow,
    ::testing::Values(
        MainButtonCase{"ReportButton", [](CriteriaWindow& f) -> QWidget* { return f.reportButton(Report::A); }, Qt::Key_Return, 1, 0,
                       [](CriteriaWindow& f) -> QWidget* { return f.reportButton(Report::A); }},
        MainButtonCase{"ReportButtonKeypadEnter", [](CriteriaWindow& f) -> QWidget* { return f.reportButton(Report::E); }, Qt::Key_Enter, 1, 0,
                       [](CriteriaWindow& f) -> QWidget* { return f.reportButton(Report::E); }},
        MainButtonCase{"MaterialTypeButton", [](CriteriaWindow& f) -> QWidget* { return f.materialTypeButton; }, Qt::Key_Return,
                       0, 1, [](CriteriaWindow& f) -> QWidget* { return f.materialTypeButton; }},
        // A date box keeps its own Enter: it moves on.
        MainButtonCase{"DateBoxMovesOn", [](CriteriaWindow& f) -> QWidget* { return f.fromDate; }, Qt::Key_Return, 0, 0,
                       [](CriteriaWindow& f) -> QWidget* { return f.toDate; }},
        MainButtonCase{"MaterialTypeBox", [](CriteriaWindow& f) -> QWidget* { return f.materialType; }, Qt::Key_Return, 0, 0,
                       [](CriteriaWindow& f) -> QWidget* { return f.materialType; }}),
    [](const ::testing::TestParamInfo<MainButtonCase>& info) { return info.param.name; });

// ---- Enter on a focused button of the windows the main window opens ------------------------

struct DialogButtonCase {
    std::string name;
    // Opens the window from the main window and answers what came of it.
    std::function<QString(CriteriaWindow&)> open;
    const char* button;  // the object name of the button given the focus
    Qt::Key key;
    QString result;
    friend void PrintTo(const DialogButtonCase& c, std::ostream* os) { *os << c.name; }
};

QString answerText(MsgAnswer answer) {
    switch (answer) {
    case MsgAnswer::Yes: return QStringLiteral("Yes");
    case MsgAnswer::No: return QStringLiteral("No");
    default: return QString::number(int(answer));
    }
}

// The object names of a message box's buttons, for the table.
void nameMessageBoxButtons(QWidget& modal) {
    if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->setObjectName(QStringLiteral("Yes"));
        if (QAbstractButton* no = box->button(QMessageBox::No)) no->setObjectName(QStringLiteral("No"));
    }
}

class EnterInADialog : public Keys, public ::testing::WithParamInterface<DialogButtonCase> {};

TEST_P(EnterInADialog, PressesTheFocusedButton) {
    const DialogButtonCase& c = GetParam();
    const ScopedQtDialogs qt;
    ModalSeen seen;
    onNextModal(
        [&c](QWidget& modal) {
            nameMessageBoxButtons(modal);
            auto* button = modal.findChild<QAbstractButton*>(QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr) << c.button;
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(button->hasFocus());
            key(&modal, c.key);
        },
        &seen);
    const QString result = c.open(*form);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.closedByTheAction);
    EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterInADialog,
    ::testing::Values(
        // The material picker's 離開: left without a pick, which means all types.
        DialogButtonCase{"ListPickerLeave",
                         [](CriteriaWindow& f) {
                             f.materialType->setText(QStringLiteral("A"));
                             f.pickMaterialType();
                             return f.materialType->text();
                         },
                         "cmdCancel", Qt::Key_Return, QString()},
        DialogButtonCase{"CalendarLeave",
                         [](CriteriaWindow& f) {
                             f.pickDateInto(f.fromDate, QStringLiteral("fmVRM604_txtDateB_DblClick"));
                             return f.fromDate->text();
                         },
                         "cmdExit", Qt::Key_Enter, QStringLiteral("2026/01/01")},
        DialogButtonCase{"StoreSelectionCancel",
                         [](CriteriaWindow& f) {
                             // The store grid changes only with a confirmed choice.
                             const auto rows = [&f] {
                                 QStringList ids;
                                 for (int row = 1; row < f.storeGrid->Rows(); ++row) ids << f.storeGrid->TextMatrix(row, 0);
                                 return ids;
                             };
                             const QStringList before = rows();
                             f.pickStores();
                             return rows() == before ? QStringLiteral("cancelled") : QStringLiteral("chosen");
                         },
                         "cmdCancel", Qt::Key_Return, QStringLiteral("cancelled")},
        // The message dialog's own default is 確定; the focused 取消 is pressed.
        DialogButtonCase{"MessageDialogCancel",
                         [](CriteriaWindow&) {
                             return dialogs().sureMessage({QStringLiteral("訊息"), QStringLiteral("訊息視窗"), QStringLiteral("Y")})
                                        ? QStringLiteral("OK")
                                        : QStringLiteral("Cancel");
                         },
                         "cmdCancel", Qt::Key_Return, QStringLiteral("Cancel")},
        // Qt's message box: Yes is its default, the focused No is pressed.
        DialogButtonCase{"MessageBoxNo",
                         [](CriteriaWindow&) { return answerText(MsgBox(QStringLiteral("要嗎?"), MsgButtons::YesNo)); }, "No",
                         Qt::Key_Return, QStringLiteral("No")},
        DialogButtonCase{"MessageBoxYes",
                         [](CriteriaWindow&) { return answerText(MsgBox(QStringLiteral("要嗎?"), MsgButtons::YesNo)); }, "Yes",
                         Qt::Key_Enter, QStringLiteral("Yes")}),
    [](const ::testing::TestParamInfo<DialogButtonCase>& info) { return info.param.name; });

// The preview: Enter alone presses the focused button; digits and Enter still go to that page.
TEST_F(Keys, EnterInThePreviewPressesTheFocusedButtonUnlessAPageNumberWasTyped) {
    chooseAllStores();
    PreviewSeen seen;
    previewWindow().setModalStep([&seen](PreviewWindow& w) {
        w.show();
        activate(&w);
        seen.pages = w.sheet().document.DocPageCount();
        w.nextPageButton->setFocus(Qt::TabFocusReason);
        key(&w, Qt::Key_Return);
        seen.pageAfterEnter = w.sheet().document.DocPreviewPage();
        key(&w, Qt::Key_1);
        key(&w, Qt::Key_Return);
        seen.pageAfterTypedEnter = w.sheet().document.DocPreviewPage();
        w.hide();
    });
    form->runReport(Report::A);
    ASSERT_EQ(seen.pages, 3);  // a page for each store
    EXPECT_EQ(seen.pageAfterEnter, 2);
    EXPECT_EQ(seen.pageAfterTypedEnter, 1);
    EXPECT_TRUE(script->boxes.isEmpty());
}

// ---- the keyboard back on the main window --------------------------------------------------

// A picker opened with Enter and left with Esc, or a message box answered: the main window is
// active again, its button has the focus, and the next key (Tab) moves on from there.
TEST_F(Keys, TheMainWindowHasTheKeyboardAgainWhenADialogCloses) {
    const ScopedQtDialogs qt;
    focus(form->materialTypeButton);
    ModalSeen picker;
    onNextModal([](QWidget& modal) { key(&modal, Qt::Key_Escape); }, &picker);
    key(form.get(), Qt::Key_Return);
    ASSERT_TRUE(picker.shown);
    EXPECT_TRUE(picker.closedByTheAction);
    EXPECT_EQ(QApplication::activeWindow(), form.get());
    EXPECT_TRUE(form->materialTypeButton->hasFocus());
    key(form.get(), Qt::Key_Tab);
    EXPECT_TRUE(form->materialType->hasFocus());

    ModalSeen box;
    onNextModal([](QWidget& modal) { key(&modal, Qt::Key_Escape); }, &box);
    EXPECT_EQ(MsgBox(QStringLiteral("要嗎?"), MsgButtons::YesNo), MsgAnswer::No);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(QApplication::activeWindow(), form.get());
    key(form.get(), Qt::Key_Tab);
    EXPECT_TRUE(form->reportButton(Report::C)->hasFocus());
}

// ---- every store at once -------------------------------------------------------------------

struct ChooseAllCase {
    std::string name;
    std::function<void(CriteriaWindow&)> gesture;
    friend void PrintTo(const ChooseAllCase& c, std::ostream* os) { *os << c.name; }
};

class ChooseEveryStore : public Keys, public ::testing::WithParamInterface<ChooseAllCase> {};

TEST_P(ChooseEveryStore, ChoosesEveryRowOfTheStoreList) {
    Grid* grid = form->storeGrid;
    ASSERT_EQ(grid->Rows(), 1 + 5);  // two zones with their stores
    grid->setCollapsed(4, true);     // the second zone's store is out of sight
    grid->setSelected(2, true);
    focus(grid);
    GetParam().gesture(*form);
    EXPECT_EQ(storesChosen(), QList<bool>(5, true));
    EXPECT_TRUE(script->boxes.isEmpty());
    // A report then covers every store.
    form->runReport(Report::A);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(previewWindow().sheet().document.DocPageCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChooseEveryStore,
    ::testing::Values(ChooseAllCase{"CtrlA", [](CriteriaWindow& f) { key(&f, Qt::Key_A, Qt::ControlModifier); }},
                      ChooseAllCase{"ClickOnTheHeader",
                                    [](CriteriaWindow& f) {
                                        const QRect header = f.storeGrid->cellRect(0, 0);
                                        QTest::mouseClick(f.storeGrid->viewport(), Qt::LeftButton, {}, header.center());
                                    }}),
    [](const ::testing::TestParamInfo<ChooseAllCase>& info) { return info.param.name; });

// A click on a store still chooses that store alone, and A alone types nothing into the list.
TEST_F(Keys, AClickOnAStoreOrAPlainAChoosesNoMore) {
    Grid* grid = form->storeGrid;
    focus(grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(2, 0).center());
    key(form.get(), Qt::Key_A);
    EXPECT_EQ(storesChosen(), (QList<bool>{false, true, false, false, false}));
}

// ---- on a real X server, without a window manager ------------------------------------------

class RealKeys : public Keys {
protected:
    QString shotFolder = QDir::currentPath();  // the test's own: the start-up moves elsewhere

    void SetUp() override {
        if (const QString missing = realXMissing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        Keys::SetUp();
    }
    static void press(const char* keys) { xdo({QStringLiteral("key"), QString::fromLatin1(keys)}); }

    // What the user does once the next modal window is on screen and has the keyboard, run
    // from inside its loop. A window that never gets the keyboard (seen.shown stays false),
    // or that the keys leave open, is closed so that the test goes on.
    void whenModalHasTheKeyboard(std::function<void()> keys, ModalSeen* seen) {
        auto* watch = new QTimer(&timers);
        watch->setInterval(20);
        auto deadline = std::make_shared<QDeadlineTimer>(QDeadlineTimer::Forever);
        QObject::connect(watch, &QTimer::timeout, watch, [watch, keys, seen, deadline] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            if (deadline->isForever()) deadline->setRemainingTime(10'000);
            if (!modal->isActiveWindow() && !deadline->hasExpired()) return;
            watch->stop();
            watch->deleteLater();
            seen->shown = modal->isActiveWindow();
            if (seen->shown) keys();
            seen->closedByTheAction = !modal->isVisible();
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) dialog->reject();
        });
        watch->start();
    }
    // The main window has the keyboard again (without a click).
    bool mainWindowActive() const {
        return QTest::qWaitFor([this] { return form->isActiveWindow(); });
    }
};

// The material picker opened with Enter on its button, a type picked with a click after Down and
// Enter (which pick nothing), the picker opened again and left with Esc; the exit question answered No with Tab and Enter; a
// report run with Enter and its preview left with Esc. After each, Tab moves the focus on the
// main window. Leaves a screenshot of the end in the test folder.
TEST_F(RealKeys, KeysOpenAndCloseTheDialogsAndComeBackToTheMainWindow) {
    const ScopedQtDialogs qt;
    const ScopedEndProgramCatcher catcher;  // a Yes to the exit question must not end the tests
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->storeGrid->setSelected(2, true);
    focus(form->toDate);
    press("Tab");
    ASSERT_TRUE(form->materialTypeButton->hasFocus());

    // Enter on the button opens the picker; Enter on its list picks nothing, a click on the
    // first type picks it.
    ModalSeen picked;
    whenModalHasTheKeyboard(
        [] {
            press("Down");
            press("Return");
            if (auto* picker = qobject_cast<ListPickerDialog*>(QApplication::activeModalWidget()))
                clickAt(picker->itemGrid->viewport(), picker->itemGrid->cellRect(0, 0).center());
        },
        &picked);
    press("Return");
    ASSERT_TRUE(picked.shown);
    EXPECT_TRUE(picked.closedByTheAction);
    EXPECT_EQ(form->materialType->text(), QStringLiteral("A"));
    EXPECT_TRUE(mainWindowActive());
    press("Tab");
    EXPECT_TRUE(form->materialType->hasFocus());

    // Back to the button with Shift+Tab; the picker again (keypad Enter), left with Esc: all types.
    press("shift+Tab");
    ASSERT_TRUE(form->materialTypeButton->hasFocus());
    ModalSeen left;
    whenModalHasTheKeyboard([] { press("Escape"); }, &left);
    press("KP_Enter");
    ASSERT_TRUE(left.shown);
    EXPECT_TRUE(left.closedByTheAction);
    EXPECT_EQ(form->materialType->text(), QString());
    EXPECT_TRUE(mainWindowActive());
    press("Tab");
    EXPECT_TRUE(form->materialType->hasFocus());

    // The exit question (Alt+Z): Tab from its default Yes to No, and Enter.
    ModalSeen asked;
    whenModalHasTheKeyboard(
        [] {
            press("Tab");
            press("Return");
        },
        &asked);
    press("alt+z");
    ASSERT_TRUE(asked.shown);
    EXPECT_TRUE(asked.closedByTheAction);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(mainWindowActive());
    EXPECT_TRUE(form->materialType->hasFocus());
    press("Tab");
    EXPECT_TRUE(form->reportButton(Report::C)->hasFocus());

    // Report A with Enter on its button; its preview on screen, left with Esc.
    restorePreviewStep();
    focus(form->reportButton(Report::A));
    ModalSeen previewed;
    whenModalHasTheKeyboard([] { press("Escape"); }, &previewed);
    press("Return");
    ASSERT_TRUE(previewed.shown);
    EXPECT_TRUE(previewed.closedByTheAction);
    EXPECT_TRUE(mainWindowActive());
    EXPECT_TRUE(form->reportButton(Report::A)->hasFocus());
    press("Tab");
    EXPECT_TRUE(form->twoDecimalPrices->hasFocus());
    press("space");
    EXPECT_TRUE(form->twoDecimalPrices->isChecked());
    screenshot(shotFolder + QStringLiteral("/real_keys.png"));
    press("space");
}

}  // namespace
