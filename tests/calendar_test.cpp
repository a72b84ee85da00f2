// The calendar window on the offscreen platform: the month grid, its sizes and title, the
// month steps, and picking with the mouse and Enter from inside the running modal loop.

#include "TestSupport.h"
#include "WindowTestSupport.h"

#include "platform/widgets/Grid.h"
#include "platform/base/Twips.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "ui/dialogs/QtDialogs.h"
#include "ScriptedDialogs.h"
#include "ui/pickers/CalendarDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>
#include <utility>

using namespace vrm;
using namespace vrm::test;

namespace {

// What the window looked like while it was up.
struct ModalRun {
    bool shownModally = false;
    bool openAfterAction = false;
};

// Shows the calendar modally and, from inside the running modal loop, does what `act` says.
// Whatever happens the loop ends: a window the action left open is closed with "離開".
CalendarDialog::ModalStep during(std::function<void(CalendarDialog&)> act, ModalRun* run) {
    return [act = std::move(act), run](CalendarDialog& dlg) {
        // A zero-delay single shot only fires once an event loop is turning, and the one that
        // turns next is the loop `exec` starts below. So the action runs while the window is up
        // and modal. Queuing the timer before `exec` is what gives that order.
        QTimer::singleShot(0, &dlg, [&dlg, act, run] {
            // This is sampled before the action runs, so it records how the window was shown, not
            // how the action left it.
            run->shownModally = dlg.isVisible() && dlg.isModal();
            act(dlg);
            // A pick that closes the window leaves this false. A click that picks nothing leaves
            // it true.
            run->openAfterAction = dlg.isVisible();
            // Pressing the exit button for an action that left the window open lets `exec` return,
            // so no test hangs on a modal loop.
            if (dlg.isVisible()) QTest::mouseClick(dlg.exitButton, Qt::LeftButton);
        });
        // The returned step takes the place of the dialog's own modal show. It keeps only the
        // pointer to `run`, so the caller's `ModalRun` must outlive every use of the step.
        dlg.exec();
    };
}

// The cell that holds the day, (-1, -1) when no cell does.
QPoint cellOfDay(const Grid& grid, int day) {
    // Row 0 holds the weekday names, so the search starts at row 1. Days are matched as the grid
    // writes them, a space and then the number, so day 5 is " 5" and day 15 is " 15".
    for (int row = 1; row < grid.Rows(); ++row)
        for (int col = 0; col < grid.Cols(); ++col)
            if (grid.TextMatrix(row, col) == QLatin1Char(' ') + QString::number(day)) return QPoint(col, row);
    // `clickDay` checks for row -1 so it can fail with a message instead of clicking outside the
    // grid.
    return QPoint(-1, -1);
}

void clickCell(CalendarDialog& dlg, int row, int col) {
    // The press goes to the grid's viewport at the centre of the cell's rectangle, which is where
    // a real mouse click on that cell would be delivered.
    QTest::mouseClick(dlg.dayGrid->viewport(), Qt::LeftButton, {}, dlg.dayGrid->cellRect(row, col).center());
}

void clickDay(CalendarDialog& dlg, int day) {
    const QPoint cell = cellOfDay(*dlg.dayGrid, day);
    // `ASSERT` in a void helper returns only from this helper. The failure is recorded, but the
    // calling test carries on.
    ASSERT_GE(cell.y(), 1) << "no cell holds day " << day;
    clickCell(dlg, cell.y(), cell.x());
}

// The tests read the text under the grid's current row and column to see which day the dialog has
// selected.
QString currentCellText(const CalendarDialog& dlg) { return dlg.dayGrid->TextMatrix(dlg.dayGrid->Row(), dlg.dayGrid->Col()); }

// Each test gets a temporary install and scripted message boxes, whose record several tests check
// stays empty. It also gets a year-first format with slashes and a clock held at 20 May 2024,
// 10:30.
class Calendar : public ::testing::Test {
protected:
    vrm::test::TempInstall install;
    ScopedScriptedDialogs script;
    const DateFormat format{QStringLiteral("YYYY/MM/DD"), QStringLiteral("/")};
    // With the clock held here, any path that falls back to today must show 2024/05/20.
    ScopedClock clock{QDateTime(QDate(2024, 5, 20), QTime(10, 30))};
};

// ---- the window --------------------------------------------------------------------------

TEST_F(Calendar, HasItsControlsInTheirPlaces) {
    CalendarDialog dlg{format};
    // Every control is checked by its object name against a rectangle given in twips.
    expectControlPlaces(dlg, {
        {"imgPrev", twipsRect(60, 0, 600, 570)},     {"Label1", twipsRect(690, 30, 2730, 465)},
        {"imgNext", twipsRect(3420, 0, 600, 570)},   {"lblDate", twipsRect(4050, 210, 2100, 345)},
        {"cmdExit", twipsRect(6150, 60, 885, 525)},  {"fgCal", twipsRect(30, 570, 6975, 4455)},
    });
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("選取日期"));
    // One pixel here is 15 twips: 7050 / 15 = 470 and 5145 / 15 = 343.
    EXPECT_EQ(dlg.size(), QSize(470, 343));  // 7050 × 5145 twips
    // Equal minimum and maximum sizes keep the window at one fixed size.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dlg.palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(dlg.exitButton->text(), QStringLiteral("離開"));

    EXPECT_EQ(dlg.monthTitle->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(dlg.monthTitle->font().pointSize(), 18);
    EXPECT_TRUE(dlg.monthTitle->font().bold());
    EXPECT_EQ(dlg.monthTitle->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(dlg.monthTitle->alignment(), Qt::AlignCenter);
    EXPECT_EQ(dlg.dateLabel->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(dlg.dateLabel->font().pointSize(), 12);
    EXPECT_EQ(dlg.dateLabel->palette().color(QPalette::WindowText), QColor(255, 0, 255));
    EXPECT_EQ(dlg.dateLabel->palette().color(QPalette::Window), QColor(128, 255, 255));
}

TEST_F(Calendar, OpensOnTodayWithTheWeekdaysSundayFirst) {
    // No date is passed, so the grid, label and title must all come from the held clock.
    CalendarDialog dlg{format};
    const Grid& g = *dlg.dayGrid;
    // One header row and six week rows, six being the most weeks any month can touch; one column
    // per weekday.
    ASSERT_EQ(g.Rows(), 7);
    ASSERT_EQ(g.Cols(), 7);
    const QStringList header{QStringLiteral("週日"), QStringLiteral("週一"), QStringLiteral("週二"),
                             QStringLiteral("週三"), QStringLiteral("週四"), QStringLiteral("週五"),
                             QStringLiteral("週六")};
    for (int col = 0; col < 7; ++col) {
        EXPECT_EQ(g.TextMatrix(0, col), header[col]);
        EXPECT_EQ(g.ColAlignment(col), Qt::AlignCenter);
    }
    EXPECT_EQ(dlg.MonthShown(), QStringLiteral("2024/05"));
    EXPECT_EQ(dlg.dateLabel->text(), QStringLiteral("2024/05/20"));
    EXPECT_EQ(dlg.monthTitle->text(), QStringLiteral("2024年 5月"));
    EXPECT_EQ(currentCellText(dlg), QStringLiteral(" 20"));
    // `Tag` stays empty until a day is actually picked.
    EXPECT_TRUE(dlg.Tag().isEmpty());
    // Opening the window must raise no message box.
    EXPECT_TRUE(script->boxes.isEmpty());
}

// ---- the month grid ----------------------------------------------------------------------

struct MonthCase {
    std::string name;
    QDate date;
    QPoint firstDay;  // (column, row) of day 1
    QPoint lastDay;   // (column, row) of the month's last day
    int weeks;        // how many parts the week rows share the height in
    // `PrintTo` makes gtest print only the case name in failure messages, instead of dumping the
    // struct's bytes.
    friend void PrintTo(const MonthCase& c, std::ostream* os) { *os << c.name; }
};

class MonthGrid : public Calendar, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(MonthGrid, PlacesTheDaysAndSizesTheWeekRows) {
    const MonthCase& c = GetParam();
    CalendarDialog dlg{format};
    // `fillMonth` draws the month holding the date and makes that date's day the current cell. The
    // day part of the date only decides the current cell and the label.
    dlg.fillMonth(c.date);
    const Grid& g = *dlg.dayGrid;

    EXPECT_EQ(g.TextMatrix(c.firstDay.y(), c.firstDay.x()), QStringLiteral(" 1"));
    const QString last = QLatin1Char(' ') + QString::number(c.date.daysInMonth());
    EXPECT_EQ(g.TextMatrix(c.lastDay.y(), c.lastDay.x()), last);
    // The cells of the first week before day 1 must be blank.
    for (int col = 0; col < c.firstDay.x(); ++col) EXPECT_EQ(g.TextMatrix(1, col), QString()) << col;
    for (int col = c.lastDay.x() + 1; col < 7; ++col) EXPECT_EQ(g.TextMatrix(c.lastDay.y(), col), QString()) << col;
    // Week rows below the month's last week must be blank too, even though all six rows keep their
    // height.
    for (int row = c.lastDay.y() + 1; row <= 6; ++row)
        for (int col = 0; col < 7; ++col) EXPECT_EQ(g.TextMatrix(row, col), QString()) << row << ',' << col;

    // The grid is 6975 × 4455 twips: sevenths across, and the height under the header in
    // sixths or fifths, both in whole twips.
    for (int col = 0; col < 7; ++col) EXPECT_EQ(g.ColWidth(col), 996) << col;
    // The same height is expected for all six rows, including rows the month does not use. With
    // header height h and five parts, each is (4455 - h) / 5, rounded down by integer division.
    const int weekRow = (4455 - g.RowHeight(0)) / c.weeks;
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(g.RowHeight(row), weekRow) << row;

    EXPECT_EQ(dlg.MonthShown(), c.date.toString(QStringLiteral("yyyy/MM")));
    EXPECT_EQ(dlg.dateLabel->text(), c.date.toString(QStringLiteral("yyyy/MM/dd")));
    // The current cell follows the given date's day, for example " 31" for 31 December 2024.
    EXPECT_EQ(currentCellText(dlg), QLatin1Char(' ') + QString::number(c.date.day()));
    EXPECT_TRUE(script->boxes.isEmpty());
}

// The last lambda names each generated test after its case, for example
// `MonthGrid/SaturdayFirstWith31Days`.
INSTANTIATE_TEST_SUITE_P(
    Calendar, MonthGrid,
    ::testing::Values(
        // 1 March 2025 is a Saturday: the 31st falls into the sixth week.
        MonthCase{"SaturdayFirstWith31Days", QDate(2025, 3, 12), QPoint(6, 1), QPoint(1, 6), 6},
        // 1 June 2024 is a Saturday too: 30 days still reach the sixth week.
        MonthCase{"SaturdayFirstWith30Days", QDate(2024, 6, 30), QPoint(6, 1), QPoint(0, 6), 6},
        // 1 February 2026 is a Sunday: 28 days fill exactly four weeks, sized in fifths.
        MonthCase{"FebruaryInFourWeeks", QDate(2026, 2, 14), QPoint(0, 1), QPoint(6, 4), 5},
        MonthCase{"FiveWeeks", QDate(2024, 5, 1), QPoint(3, 1), QPoint(5, 5), 5},
        MonthCase{"LeapFebruary", QDate(2024, 2, 29), QPoint(4, 1), QPoint(4, 5), 5},
        MonthCase{"SundayFirstWith31Days", QDate(2024, 12, 31), QPoint(0, 1), QPoint(2, 5), 5}),
    [](const ::testing::TestParamInfo<MonthCase>& info) { return info.param.name; });

TEST_F(Calendar, ADrawnMonthLeavesNothingOfTheMonthBefore) {
    // The six-week March is drawn first so the four-week February that follows has rows 5 and 6 to
    // clear.
    CalendarDialog dlg{format};
    dlg.fillMonth(QDate(2025, 3, 31));  // six weeks
    dlg.fillMonth(QDate(2026, 2, 1));   // four weeks
    for (int row = 5; row <= 6; ++row)
        for (int col = 0; col < 7; ++col) EXPECT_EQ(dlg.dayGrid->TextMatrix(row, col), QString());
    // The second date is the 1st, so the current cell must move to " 1" rather than stay on
    // March's 31st.
    EXPECT_EQ(currentCellText(dlg), QStringLiteral(" 1"));
}

// ---- the title ---------------------------------------------------------------------------

struct TitleCase {
    std::string name;
    QString calendar;
    QDate date;
    QString title;
    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
};

class MonthTitle : public Calendar, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(MonthTitle, CountsTheYearFrom1912WhenTheFormatStartsWithC) {
    const TitleCase& c = GetParam();
    // The free function and the window's title are both checked, so the two must agree for every
    // format.
    EXPECT_EQ(calendarTitle(c.date, c.calendar), c.title);
    CalendarDialog dlg{DateFormat{c.calendar, QStringLiteral("/")}};
    // Counting from 1912 as year 1 gives 2024 − 1911 = 113 and 2010 − 1911 = 99. A format starting
    // with C in either case counts this way; YY and an empty format keep the four-digit year.
    dlg.fillMonth(c.date);
    EXPECT_EQ(dlg.monthTitle->text(), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, MonthTitle,
    ::testing::Values(TitleCase{"Minguo", QStringLiteral("CC/MM/DD"), QDate(2024, 5, 20), QStringLiteral("113年 5月")},
                      TitleCase{"MinguoLowerCase", QStringLiteral("ccmmdd"), QDate(2024, 5, 20), QStringLiteral("113年 5月")},
                      TitleCase{"MinguoTwoDigitYear", QStringLiteral("CCMMDD"), QDate(2010, 12, 1), QStringLiteral("99年 12月")},
                      TitleCase{"Gregorian", QStringLiteral("YYYY/MM/DD"), QDate(2024, 5, 20), QStringLiteral("2024年 5月")},
                      TitleCase{"ShortYear", QStringLiteral("YY/MM/DD"), QDate(2024, 11, 3), QStringLiteral("2024年 11月")},
                      TitleCase{"NoFormat", QString(), QDate(2024, 5, 20), QStringLiteral("2024年 5月")}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

// ---- month steps -------------------------------------------------------------------------

struct StepCase {
    std::string name;
    QDate from;
    bool forward;
    QString shown;  // dateLabel afterwards
    QString month;
    friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class MonthStep : public Calendar, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MonthStep, KeepsTheDayOrTakesTheMonthsLastDay) {
    const StepCase& c = GetParam();
    CalendarDialog dlg{format};
    ModalRun run;
    QString shown, month, current;
    dlg.setModalStep(during(
        [&](CalendarDialog& d) {
            // One click on the chosen arrow button moves one month; the results are read while the
            // window is still up.
            QTest::mouseClick(c.forward ? d.nextMonthButton : d.previousMonthButton, Qt::LeftButton);
            shown = d.dateLabel->text();
            month = d.MonthShown();
            current = currentCellText(d);
        },
        &run));
    // Stepping picks nothing, so `PickDate` answers false and the window stays open until the
    // helper closes it.
    EXPECT_FALSE(dlg.PickDate(c.from));
    EXPECT_TRUE(run.openAfterAction);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(month, c.month);
    // The day is rebuilt from the label: "2024/02/29" gives "29" and then " 29". `toInt` drops a
    // leading zero, so a day "05" would be expected as " 5".
    EXPECT_EQ(current, QLatin1Char(' ') + QString::number(c.shown.right(2).toInt()));
    EXPECT_TRUE(script->boxes.isEmpty());
}

// A day past the end of the target month falls back to that month's last day: 31 January 2024
// steps to 29 February, and in 2023 to 28 February. Steps across December and January change the
// year.
INSTANTIATE_TEST_SUITE_P(
    Calendar, MonthStep,
    ::testing::Values(
        StepCase{"Jan31PlusOneMonth", QDate(2024, 1, 31), true, QStringLiteral("2024/02/29"), QStringLiteral("2024/02")},
        StepCase{"Jan31PlusOneMonthCommonYear", QDate(2023, 1, 31), true, QStringLiteral("2023/02/28"),
                 QStringLiteral("2023/02")},
        StepCase{"Mar31MinusOneMonth", QDate(2024, 3, 31), false, QStringLiteral("2024/02/29"), QStringLiteral("2024/02")},
        StepCase{"May31PlusOneMonth", QDate(2024, 5, 31), true, QStringLiteral("2024/06/30"), QStringLiteral("2024/06")},
        StepCase{"IntoTheNextYear", QDate(2024, 12, 15), true, QStringLiteral("2025/01/15"), QStringLiteral("2025/01")},
        StepCase{"IntoTheYearBefore", QDate(2024, 1, 10), false, QStringLiteral("2023/12/10"), QStringLiteral("2023/12")}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// ---- picking -----------------------------------------------------------------------------

struct PickCase {
    std::string name;
    QString calendar;
    QString separator;
    QString picked;  // DATEPICKED for 15 March 2024
    friend void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }
};

class PickedDay : public Calendar, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickedDay, IsHandedBackInDisplayForm) {
    // The date the window opens on is 1 March 2024. Day 15 is clicked in its grid, so every case
    // picks 15 March 2024.
    const PickCase& c = GetParam();
    CalendarDialog dlg{DateFormat{c.calendar, c.separator}};
    ModalRun run;
    dlg.setModalStep(during([](CalendarDialog& d) { clickDay(d, 15); }, &run));
    // A click on a day both picks it and closes the window, so `PickDate` answers true and the
    // helper finds nothing to close.
    EXPECT_TRUE(dlg.PickDate(QDate(2024, 3, 1)));
    EXPECT_TRUE(run.shownModally);
    EXPECT_FALSE(run.openAfterAction);
    // `DATEPICKED` follows the calendar and separator of the format. `Tag` and the date label keep
    // the fixed year/month/day slashes form whatever the format.
    EXPECT_EQ(dlg.DATEPICKED, c.picked);
    EXPECT_EQ(dlg.Tag(), QStringLiteral("2024/03/15"));
    EXPECT_EQ(dlg.dateLabel->text(), QStringLiteral("2024/03/15"));
    EXPECT_FALSE(dlg.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, PickedDay,
    ::testing::Values(PickCase{"Gregorian", QStringLiteral("YYYY/MM/DD"), QStringLiteral("/"), QStringLiteral("2024/03/15")},
                      PickCase{"Minguo", QStringLiteral("CC/MM/DD"), QStringLiteral("/"), QStringLiteral("113/03/15")},
                      PickCase{"MinguoDashes", QStringLiteral("CC/MM/DD"), QStringLiteral("-"), QStringLiteral("113-03-15")},
                      PickCase{"Compact", QStringLiteral("YYMMDD"), QStringLiteral("/"), QStringLiteral("240315")}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return info.param.name; });

struct NoPickCase {
    std::string name;
    std::function<void(CalendarDialog&)> act;
    bool openAfterAction;
    friend void PrintTo(const NoPickCase& c, std::ostream* os) { *os << c.name; }
};

class LeftWithoutAPick : public Calendar, public ::testing::WithParamInterface<NoPickCase> {};

TEST_P(LeftWithoutAPick, AnswersFalseAndKeepsTheLastPick) {
    const NoPickCase& c = GetParam();
    CalendarDialog dlg{format};
    // A previous pick is seeded here so the test can see that leaving without a pick does not
    // overwrite it.
    dlg.DATEPICKED = QStringLiteral("2024/01/02");
    ModalRun run;
    dlg.setModalStep(during(c.act, &run));
    EXPECT_FALSE(dlg.PickDate(QDate(2024, 3, 15)));
    EXPECT_TRUE(run.shownModally);
    EXPECT_EQ(run.openAfterAction, c.openAfterAction);
    EXPECT_TRUE(dlg.Tag().isEmpty());
    EXPECT_EQ(dlg.DATEPICKED, QStringLiteral("2024/01/02"));
    // The label still shows the date `PickDate` opened on.
    EXPECT_EQ(dlg.dateLabel->text(), QStringLiteral("2024/03/15"));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(script->boxes.isEmpty());
}

// Escape, the exit button and closing the window each end the modal loop themselves. Clicks or
// Enter on cells that hold no day do nothing and leave the window open for the helper to close.
INSTANTIATE_TEST_SUITE_P(
    Calendar, LeftWithoutAPick,
    ::testing::Values(
        NoPickCase{"Escape", [](CalendarDialog& d) { QTest::keyClick(d.dayGrid, Qt::Key_Escape); }, false},
        NoPickCase{"ExitButton", [](CalendarDialog& d) { QTest::mouseClick(d.exitButton, Qt::LeftButton); }, false},
        NoPickCase{"CloseBox", [](CalendarDialog& d) { d.close(); }, false},
        // The weekday header, and the cells before the 1st (a Friday) and after the 31st (a
        // Sunday in the sixth week).
        NoPickCase{"HeaderRow", [](CalendarDialog& d) { clickCell(d, 0, 3); }, true},
        NoPickCase{"EmptyCellBeforeTheFirst", [](CalendarDialog& d) { clickCell(d, 1, 0); }, true},
        NoPickCase{"EmptyCellAfterTheLast", [](CalendarDialog& d) { clickCell(d, 6, 3); }, true},
        NoPickCase{"EnterOnTheHeaderRow",
                   [](CalendarDialog& d) {
                       // Only the row is moved: the column stays on that of the 15th, column 5, so
                       // this lands on the header's sixth weekday name.
                       d.dayGrid->setRow(0);
                       QTest::keyClick(d.dayGrid, Qt::Key_Return);
                   },
                   true},
        NoPickCase{"EnterOnAnEmptyCell",
                   [](CalendarDialog& d) {
                       // Row 6 holds only the 31st, in column 0, so with the column still at 5
                       // this cell is blank.
                       d.dayGrid->setRow(6);
                       QTest::keyClick(d.dayGrid, Qt::Key_Return);
                   },
                   true}),
    [](const ::testing::TestParamInfo<NoPickCase>& info) { return info.param.name; });

struct KeyPickCase {
    std::string name;
    QList<Qt::Key> keys;
    QString tag;
    friend void PrintTo(const KeyPickCase& c, std::ostream* os) { *os << c.name; }
};

class EnterPicks : public Calendar, public ::testing::WithParamInterface<KeyPickCase> {};

TEST_P(EnterPicks, TheCurrentDay) {
    // The fixture's year-first slash format means `Tag` and `DATEPICKED` have the same text here,
    // so one expected value serves both.
    CalendarDialog dlg{format};
    ModalRun run;
    dlg.setModalStep(during(
        [&](CalendarDialog& d) {
            // Each key goes to the grid in turn, starting from the current cell on the 15th.
            for (Qt::Key key : GetParam().keys) QTest::keyClick(d.dayGrid, key);
        },
        &run));
    // The date is passed as stored text, which `PickDate` turns into 15 March 2024.
    EXPECT_TRUE(dlg.PickDate(QStringLiteral("2024/03/15")));
    EXPECT_FALSE(run.openAfterAction);
    EXPECT_EQ(dlg.Tag(), GetParam().tag);
    EXPECT_EQ(dlg.DATEPICKED, GetParam().tag);
}

// Return and keypad Enter both pick the current day. Right moves one day to the 16th, and Down
// moves one week to the 22nd.
INSTANTIATE_TEST_SUITE_P(
    Calendar, EnterPicks,
    ::testing::Values(KeyPickCase{"Return", {Qt::Key_Return}, QStringLiteral("2024/03/15")},
                      KeyPickCase{"KeypadEnter", {Qt::Key_Enter}, QStringLiteral("2024/03/15")},
                      KeyPickCase{"RightThenReturn", {Qt::Key_Right, Qt::Key_Return}, QStringLiteral("2024/03/16")},
                      KeyPickCase{"DownThenReturn", {Qt::Key_Down, Qt::Key_Return}, QStringLiteral("2024/03/22")}),
    [](const ::testing::TestParamInfo<KeyPickCase>& info) { return info.param.name; });

// ---- between uses ------------------------------------------------------------------------

struct OpenCase {
    std::string name;
    // A `QVariant` lets the cases pass a date, stored text, or nothing at all.
    QVariant date;
    QString shown;
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class OpenedWithADate : public Calendar, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenedWithADate, TurnsToItOrToToday) {
    CalendarDialog dlg{format};
    // The grid is first moved to July 2023, away from both the target and today, so the shown
    // label can only come from what `PickDate` did.
    dlg.fillMonth(QDate(2023, 7, 4));
    ModalRun run;
    QString shown;
    dlg.setModalStep(during([&](CalendarDialog& d) { shown = d.dateLabel->text(); }, &run));
    // Moving through the grid picks nothing, so every case answers false.
    EXPECT_FALSE(dlg.PickDate(GetParam().date));
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, OpenedWithADate,
    ::testing::Values(OpenCase{"Date", QVariant(QDate(2024, 3, 15)), QStringLiteral("2024/03/15")},
                      OpenCase{"StoredText", QVariant(QStringLiteral("2024/03/15")), QStringLiteral("2024/03/15")},
                      OpenCase{"NoSuchDay", QVariant(QStringLiteral("2024/02/30")), QStringLiteral("2024/05/20")},
                      OpenCase{"NotADate", QVariant(QStringLiteral("abc")), QStringLiteral("2024/05/20")},
                      OpenCase{"Null", QVariant(), QStringLiteral("2024/05/20")}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

TEST_F(Calendar, ReopenedWithoutADateItShowsThePickedMonth) {
    CalendarDialog dlg{format};
    ModalRun first;
    dlg.setModalStep(during([](CalendarDialog& d) { clickDay(d, 15); }, &first));
    // The first use picks 15 March 2024 and closes the window.
    ASSERT_TRUE(dlg.PickDate(QDate(2024, 3, 1)));

    ModalRun second;
    QString month, shown, title, current;
    dlg.setModalStep(during(
        [&](CalendarDialog& d) {
            month = d.MonthShown();
            shown = d.dateLabel->text();
            title = d.monthTitle->text();
            current = currentCellText(d);
        },
        &second));
    // Called with no date, `PickDate` reopens on the day last picked: month, label, title and
    // current cell all point to 15 March 2024.
    EXPECT_FALSE(dlg.PickDate());
    EXPECT_TRUE(second.shownModally);
    EXPECT_EQ(month, QStringLiteral("2024/03"));
    EXPECT_EQ(shown, QStringLiteral("2024/03/15"));
    EXPECT_EQ(title, QStringLiteral("2024年 3月"));
    EXPECT_EQ(current, QStringLiteral(" 15"));
    EXPECT_EQ(dlg.DATEPICKED, QStringLiteral("2024/03/15"));  // kept from the pick before
}

TEST_F(Calendar, AStepAfterAPickStartsFromThePickedDay) {
    CalendarDialog dlg{format};
    ModalRun first;
    dlg.setModalStep(during([](CalendarDialog& d) { clickDay(d, 31); }, &first));
    // The window opens on 5 January, but the 31st is picked. A later step then shows whether it
    // starts from the 31st.
    ASSERT_TRUE(dlg.PickDate(QDate(2024, 1, 5)));

    ModalRun second;
    QString shown;
    dlg.setModalStep(during(
        [&](CalendarDialog& d) {
            QTest::mouseClick(d.nextMonthButton, Qt::LeftButton);
            shown = d.dateLabel->text();
        },
        &second));
    EXPECT_FALSE(dlg.PickDate());
    // Starting from 31 January 2024, one month forward falls back to the 29th. Starting from the
    // 5th would have kept the 5th.
    EXPECT_EQ(shown, QStringLiteral("2024/02/29"));
}

// ---- one window, through the seam --------------------------------------------------------

// Shows the program's windows through the seam while it lives.
TEST_F(Calendar, TheSeamPicksWithTheOneCalendar) {
    // `calendarDialog` hands back the same object on every call, which the second check confirms.
    CalendarDialog& dlg = calendarDialog();
    EXPECT_EQ(&dlg, &calendarDialog());
    const ScopedQtDialogs qt;
    ModalRun run;
    // `setModalStep` returns the step it replaces. It is kept and put back at the end, since this
    // shared window outlives the test.
    const CalendarDialog::ModalStep previous = dlg.setModalStep(during(
        [](CalendarDialog& d) {
            // Inside the loop the grid is turned to August 2024 before day 9 is clicked, so the
            // pick comes from the grid as it stands.
            d.fillMonth(QDate(2024, 8, 1));
            clickDay(d, 9);
        },
        &run));
    // Through the seam a pick comes back as the text in the given format. Leaving with Escape
    // below comes back as no value.
    EXPECT_EQ(dialogs().pickDate(format), std::optional<QString>(QStringLiteral("2024/08/09")));
    EXPECT_TRUE(run.shownModally);

    // The same `run` is reused: the helper only needs it to outlive this second use.
    dlg.setModalStep(during([](CalendarDialog& d) { QTest::keyClick(d.dayGrid, Qt::Key_Escape); }, &run));
    EXPECT_EQ(dialogs().pickDate(format), std::nullopt);
    EXPECT_EQ(dlg.MonthShown(), QStringLiteral("2024/08"));  // the window stays as it was
    EXPECT_EQ(&dlg, &calendarDialog());
    // Putting the earlier step back leaves the shared window as other tests expect it.
    dlg.setModalStep(previous);
}

}  // namespace
