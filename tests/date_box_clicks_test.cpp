// Mouse clicks on the main window while a date box has the focus, delivered as the window
// system delivers a real click: through the window, so the press moves the focus first.

#define QTEST_QPA_MOUSE_HANDLING

#include "MainWindowSite.h"
#include "RealX.h"
#include "TestSupport.h"

#include "platform/widgets/Grid.h"
#include "platform/widgets/StatusPanel.h"
#include "ui/preview/PreviewWindow.h"
#include "core/Globals.h"
#include "ui/criteria/DateBox.h"
#include "ui/criteria/CriteriaWindow.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace vrm;
using namespace vrm::test;

namespace {

// Counts preview steps instead of showing previews. Each report run that reaches its preview adds
// one to previews, which the tests use to tell whether a click started a report.
class DateBoxClicks : public MainWindowSite {
protected:
    int previews = 0;

    void SetUp() override { replacePreviewStep([this](PreviewWindow&) { ++previews; }); }

    // The store and material rows are inserted before openMainWindow, so the window opens over
    // store S01 and material M01, and then every store is chosen.
    void open(const QByteArray& ini = "[PARAM]\nDefUserID=U001\n") {
        startSession(ini);
        execute({"insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S01', '01', '台北店', 'Z1', 1)",
                 "insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M01', '麵粉', 35, 'A')"});
        openMainWindow();
        chooseAllStores();
    }
    // The text typed into the first date box, which keeps the focus.
    void typeBeginDate(const QString& text) {
        form->fromDate->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(form->fromDate->hasFocus());
        // Selecting everything first makes the typed text replace the date the box already shows
        // rather than add to it.
        form->fromDate->selectAll();
        QTest::keyClicks(form->fromDate, text);
    }
    static void click(QWidget* control, QPoint at = {}) {
        // A null point means the control's centre; QPoint(0, 0) is also null, so a click at the
        // corner cannot be asked for.
        QTest::mouseClick(control, Qt::LeftButton, {}, at.isNull() ? control->rect().center() : at);
    }
    // The status line is where a refused click reports the bad date.
    QString status() const { return form->statusLine->Caption(); }
};

// name labels the case through PrintTo; control picks the widget from the window once the test has
// opened it.
struct RefusedClick {
    const char* name;
    std::function<QWidget*(CriteriaWindow&)> control;
    friend void PrintTo(const RefusedClick& c, std::ostream* os) { *os << c.name; }
};

class ClickOverABadDate : public DateBoxClicks, public ::testing::WithParamInterface<RefusedClick> {};

TEST_P(ClickOverABadDate, IsRefusedAndTheBoxKeepsTheFocusWithItsTextSelected) {
    open();
    typeBeginDate(QStringLiteral("2026/13/45"));
    // The store choices and the option box are read before the click so the test can show that the
    // refused click changed neither.
    const QList<bool> chosen = storesChosen();
    const bool option = form->twoDecimalPrices->isChecked();

    // On the control's first line: the store grid's first store row.
    QWidget* control = GetParam().control(*form);
    // y is half the height capped at 30: a 24-pixel button is clicked at 12, a 200-pixel store
    // grid at 30.
    click(control, QPoint(control->width() / 2, std::min(control->height() / 2, 30)));

    EXPECT_TRUE(form->fromDate->hasFocus());
    EXPECT_EQ(form->fromDate->selectedText(), QStringLiteral("2026/13/45"));
    EXPECT_EQ(status(), QStringLiteral("日期格式錯誤!!"));
    EXPECT_EQ(previews, 0);
    // The streamed message is evaluated only on failure, so first() is read only when boxes is not
    // empty.
    EXPECT_TRUE(script->boxes.isEmpty()) << script->boxes.first().text.toStdString();
    // The click opened no item list and no calendar picker either.
    EXPECT_TRUE(script->itemLists.isEmpty());
    EXPECT_EQ(script->calendars, 0);
    EXPECT_EQ(storesChosen(), chosen);
    EXPECT_EQ(form->twoDecimalPrices->isChecked(), option);
    EXPECT_TRUE(form->isEnabled());
}

// Each of the seven controls runs the same test; the names from PrintTo label them.
INSTANTIATE_TEST_SUITE_P(
    Controls, ClickOverABadDate,
    ::testing::Values(RefusedClick{"ReportA", [](CriteriaWindow& f) -> QWidget* { return f.reportButton(Report::A); }},
                      RefusedClick{"ReportE", [](CriteriaWindow& f) -> QWidget* { return f.reportButton(Report::E); }},
                      RefusedClick{"MaterialType", [](CriteriaWindow& f) -> QWidget* { return f.materialTypeButton; }},
                      RefusedClick{"MaterialTypeBox", [](CriteriaWindow& f) -> QWidget* { return f.materialType; }},
                      RefusedClick{"OtherDateBox", [](CriteriaWindow& f) -> QWidget* { return f.toDate; }},
                      RefusedClick{"Option", [](CriteriaWindow& f) -> QWidget* { return f.twoDecimalPrices; }},
                      RefusedClick{"StoreGrid", [](CriteriaWindow& f) -> QWidget* { return f.storeGrid; }}));

TEST_F(DateBoxClicks, ADoubleClickOnTheMaterialTypeOverABadDateOpensNoPicker) {
    open();
    typeBeginDate(QStringLiteral("abc"));
    QTest::mouseDClick(form->materialType, Qt::LeftButton, {}, form->materialType->rect().center());
    EXPECT_TRUE(form->fromDate->hasFocus());
    // An empty itemLists shows that no picker list was shown.
    EXPECT_TRUE(script->itemLists.isEmpty());
}

TEST_F(DateBoxClicks, TheExitButtonStillAsksOverABadDate) {
    open();
    typeBeginDate(QStringLiteral("2026/13/45"));
    // The exit question gets a scripted No, and the box is still shown even though the begin date
    // is bad.
    script->answer(MsgAnswer::No);
    click(form->exitButton);
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_EQ(script->boxes.first().text, QStringLiteral("確定要離開嗎?"));
}

TEST_F(DateBoxClicks, AGoodDateTypedAsDigitsIsTakenAndTheClickGoesOn) {
    open();
    typeBeginDate(QStringLiteral("20260101"));
    click(form->reportButton(Report::A));
    // The eight digits are shown as 2026/01/01 and the report ran once without a message box.
    EXPECT_EQ(form->fromDate->text(), QStringLiteral("2026/01/01"));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(script->boxes.isEmpty());
}

// The same walk with the real mouse and keyboard of an X server (ctest runs it under Xvfb; on
// the offscreen platform it is skipped). A screenshot of the end is left in the test folder.
class RealMouse : public DateBoxClicks {
protected:
    QString shotFolder = QDir::currentPath();  // the test's own: the start-up moves to the program folder

    // The skip comes before DateBoxClicks::SetUp, so without an X server no preview step is
    // replaced.
    void SetUp() override {
        if (const QString missing = realXMissing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        DateBoxClicks::SetUp();
    }
};

TEST_F(RealMouse, AClickOnAReportButtonOverABadDateStartsNothing) {
    open();
    // Real input goes to the active window, so the test waits for the window to be shown and then
    // active before clicking.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    clickAt(form->fromDate);
    ASSERT_TRUE(form->fromDate->hasFocus());
    // Ctrl+A selects the default date so the typed text replaces it.
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdo({QStringLiteral("type"), QStringLiteral("2026/13/45")});
    ASSERT_EQ(form->fromDate->text(), QStringLiteral("2026/13/45"));

    clickAt(form->reportButton(Report::A));
    EXPECT_TRUE(form->fromDate->hasFocus());
    EXPECT_EQ(form->fromDate->selectedText(), QStringLiteral("2026/13/45"));
    EXPECT_EQ(status(), QStringLiteral("日期格式錯誤!!"));
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(script->boxes.isEmpty()) << script->boxes.first().text.toStdString();

    // The store grid is clicked 30 pixels down, on the same first store row as the offscreen
    // cases.
    clickAt(form->storeGrid, QPoint(form->storeGrid->width() / 2, 30));
    EXPECT_TRUE(form->fromDate->hasFocus());

    // The screenshot shows the refused state before the good date is typed.
    screenshot(shotFolder + QStringLiteral("/real_mouse_bad_date.png"));

    // A good date: the same click runs the report.
    xdo({QStringLiteral("type"), QStringLiteral("20260101")});
    // The bad date is still selected after the refusals, so the digits typed above replaced it,
    // and the same click now starts the report.
    clickAt(form->reportButton(Report::A));
    EXPECT_EQ(form->fromDate->text(), QStringLiteral("2026/01/01"));
    EXPECT_EQ(previews, 1);
}

// The default period in the display form of every calendar reaches the report without a box.
struct CalendarCase {
    const char* calendar;
    const char* dateSep;
    const char* begin;  // the default first day of January 2026 as the box shows it
    friend void PrintTo(const CalendarCase& c, std::ostream* os) { *os << c.calendar << " " << c.dateSep; }
};

class DefaultPeriodOfACalendar : public DateBoxClicks, public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(DefaultPeriodOfACalendar, StartsTheReport) {
    // Calendar and DateSep are added to the ini after DefUserID, so the window starts with that
    // display form.
    open(QByteArray("[PARAM]\nDefUserID=U001\nCalendar=") + GetParam().calendar + "\nDateSep=" + GetParam().dateSep + "\n");
    EXPECT_EQ(form->fromDate->text(), QString::fromUtf8(GetParam().begin));
    click(form->reportButton(Report::A));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(script->boxes.isEmpty()) << script->boxes.first().text.toStdString();
    // Export row 1 of the preview sheet, joined with '|', is the period line, made from the two
    // boxes' texts.
    EXPECT_EQ(previewWindow().sheet().exportRow(1).join(u'|'),
              QStringLiteral("統計期間：") + QString::fromUtf8(GetParam().begin) + QStringLiteral("  -至- ") +
                  form->toDate->text());
}

// YYMMDD and CCMMDD boxes show separators here, as 26/01/01 and 115.01.01; 115 is 2026 minus 1911.
INSTANTIATE_TEST_SUITE_P(Calendars, DefaultPeriodOfACalendar,
                         ::testing::Values(CalendarCase{"YYYY/MM/DD", "/", "2026/01/01"},
                                           CalendarCase{"YYYY/MM/DD", "-", "2026-01-01"},
                                           CalendarCase{"CC/MM/DD", "/", "115/01/01"},
                                           CalendarCase{"YY/MM/DD", "/", "26/01/01"},
                                           CalendarCase{"YYMMDD", "/", "26/01/01"},
                                           CalendarCase{"CCMMDD", "/", "115/01/01"},
                                           CalendarCase{"CCMMDD", ".", "115.01.01"},
                                           CalendarCase{"YYYY-MM-DD", "/", "2026-01-01"},
                                           CalendarCase{"DD.MM.YYYY", "/", "01.01.2026"}));

}  // namespace
