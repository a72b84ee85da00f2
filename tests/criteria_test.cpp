// The criteria page of the main window on a real database: load, options, dates, material
// type and the check every report runs first.

#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "platform/widgets/Grid.h"
#include "platform/text/SettingsStore.h"
#include "platform/widgets/StatusPanel.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "ui/criteria/DateBox.h"
#include "ui/criteria/CriteriaWindow.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace vrm;
using namespace vrm::test;

namespace {

// One default-period case: the day given and the first and last day of its month; PrintTo labels
// the case by the day in ISO form.
struct MonthCase {
    QDate day;
    QDate first;
    QDate last;
    friend void PrintTo(const MonthCase& c, std::ostream* os) { *os << c.day.toString(Qt::ISODate).toStdString(); }
};

class DefaultPeriod : public ::testing::TestWithParam<MonthCase> {};

TEST_P(DefaultPeriod, IsTheWholeCurrentMonth) {
    EXPECT_EQ(monthOf(GetParam().day), std::make_pair(GetParam().first, GetParam().last));
}

// Cases cover a month's last day, February in a leap year (29 days) and in a common year (28), a
// 30-day month and the year's end.
INSTANTIATE_TEST_SUITE_P(Days, DefaultPeriod,
                         ::testing::Values(MonthCase{QDate(2024, 1, 31), QDate(2024, 1, 1), QDate(2024, 1, 31)},
                                           MonthCase{QDate(2024, 2, 1), QDate(2024, 2, 1), QDate(2024, 2, 29)},
                                           MonthCase{QDate(2023, 2, 28), QDate(2023, 2, 1), QDate(2023, 2, 28)},
                                           MonthCase{QDate(2024, 4, 15), QDate(2024, 4, 1), QDate(2024, 4, 30)},
                                           MonthCase{QDate(2024, 12, 31), QDate(2024, 12, 1), QDate(2024, 12, 31)}));

// Members are built in declaration order, so install exists before site is built from it; the
// clock is fixed at 2024/02/10 09:00, which sets the default period to February 2024 and today's
// date on the page.
class Criteria : public ::testing::Test {
protected:
    TempInstall install;
    TestSite site{install};
    ScopedScriptedDialogs script;
    ScopedClock clock{QDateTime(QDate(2024, 2, 10), QTime(9, 0))};
    std::unique_ptr<CriteriaWindow> form;
    Site settings;
    Session session;

    // The ini names the default user before InitGlobal reads the install, and the session opens
    // the site's main database through SQLite.
    void SetUp() override {
        install.writeIni("[PARAM]\nDefUserID=U001\n");
        settings = InitGlobal(install.prog(), install.programName());
        session = openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
    }
    void exec(const QString& sql) const { session.database().execute(sql); }
    void addStores() const {
        exec(QStringLiteral("insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S01', '01', '台北店', 'Z1', 1)"));
        exec(QStringLiteral("insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S02', '01', '台中店', 'Z2', 1)"));
    }
    // Builds and loads a fresh window on each call and makes it the active window, so keyboard
    // input reaches it.
    void load() {
        form = std::make_unique<CriteriaWindow>(settings, session);
        form->load();
        QApplication::setActiveWindow(form.get());
    }
    // Reads a stored option of section VRM/VRM604; the value none marks a key that was never
    // saved.
    QString setting(const char* key) const {
        return GetSetting(QStringLiteral("VRM"), QStringLiteral("VRM604"), QString::fromLatin1(key), QStringLiteral("none"));
    }
    QString status() const { return form->statusLine->Caption(); }
};

TEST_F(Criteria, LoadPutsTheCurrentMonthTodayAndTheStoresInPlace) {
    addStores();
    load();
    // With the clock at 2024/02/10 the period runs from the 1st to the 29th, 2024 being a leap
    // year, and the header shows the fixed day.
    EXPECT_EQ(form->fromDate->text(), QStringLiteral("2024/02/01"));
    EXPECT_EQ(form->toDate->text(), QStringLiteral("2024/02/29"));
    EXPECT_EQ(form->headerLabels[2]->text(), QStringLiteral("2024/02/10"));
    EXPECT_EQ(form->storeGrid->Rows(), 5);  // header, two zones, two stores
    EXPECT_EQ(form->shiftMatRpt, QStringLiteral("N"));
    EXPECT_FALSE(form->twoDecimalPrices->isChecked());
    EXPECT_FALSE(form->fromDate->isReadOnly());
    EXPECT_EQ(form->fromDate->palette().color(QPalette::Base), QColor(255, 255, 192));
    EXPECT_TRUE(script->boxes.isEmpty());
}

// One ShiftMatRpt case: the insert into xxPARAM to run first, if any, and the value the window
// should end with.
struct ShiftCase {
    const char* insert;  // the row of xxPARAM, or nullptr for none
    const char* expected;
    friend void PrintTo(const ShiftCase& c, std::ostream* os) { *os << (c.insert ? c.insert : "none"); }
};

class ShiftMatRpt : public Criteria, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ShiftMatRpt, IsTheSiteOptionUpperCasedOrN) {
    if (GetParam().insert) exec(QString::fromUtf8(GetParam().insert));
    load();
    EXPECT_EQ(form->shiftMatRpt, QString::fromUtf8(GetParam().expected));
}

// A missing row, an empty value and NULL give N; a lower-case y is upper-cased to Y.
INSTANTIATE_TEST_SUITE_P(
    Values, ShiftMatRpt,
    ::testing::Values(ShiftCase{nullptr, "N"},
                      ShiftCase{"insert into xxPARAM (ParamID, ParamValue) values ('ShiftMatRpt', '')", "N"},
                      ShiftCase{"insert into xxPARAM (ParamID, ParamValue) values ('ShiftMatRpt', NULL)", "N"},
                      ShiftCase{"insert into xxPARAM (ParamID, ParamValue) values ('ShiftMatRpt', 'y')", "Y"}));

// One stored-option case: stored is the value saved beforehand, or nullopt for no save, and ticked
// the expected box state.
struct OptionCase {
    std::optional<const char*> stored;
    bool ticked;
    friend void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.stored.value_or("absent"); }
};

class PersistedOption : public Criteria, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(PersistedOption, TicksOnlyForAStoredY) {
    if (GetParam().stored) {
        SaveSetting(QStringLiteral("VRM"), QStringLiteral("VRM604"), QStringLiteral("chkPriceP2"), QString::fromLatin1(*GetParam().stored));
        SaveSetting(QStringLiteral("VRM"), QStringLiteral("VRM604"), QStringLiteral("chkNoPrintQty0"), QString::fromLatin1(*GetParam().stored));
    }
    load();
    EXPECT_EQ(form->twoDecimalPrices->isChecked(), GetParam().ticked);
    EXPECT_EQ(form->skipZeroQuantities->isChecked(), GetParam().ticked);
}

// Only y or Y ticks the boxes; yes, N, an empty value or no value leave them clear, and both
// options read the same stored value the same way.
INSTANTIATE_TEST_SUITE_P(Values, PersistedOption,
                         ::testing::Values(OptionCase{std::nullopt, false}, OptionCase{"", false}, OptionCase{"y", true},
                                           OptionCase{"Y", true}, OptionCase{"N", false}, OptionCase{"yes", false}));

TEST_F(Criteria, ClickingAnOptionStoresIt) {
    load();
    // Each click toggles the box and saves its new state at once: Y when ticked, N when cleared.
    QTest::mouseClick(form->twoDecimalPrices, Qt::LeftButton);
    EXPECT_EQ(setting("chkPriceP2"), QStringLiteral("Y"));
    QTest::mouseClick(form->twoDecimalPrices, Qt::LeftButton);
    EXPECT_EQ(setting("chkPriceP2"), QStringLiteral("N"));
    QTest::mouseClick(form->skipZeroQuantities, Qt::LeftButton);
    EXPECT_EQ(setting("chkNoPrintQty0"), QStringLiteral("Y"));
    QTest::mouseClick(form->returnsOnly, Qt::LeftButton);
    EXPECT_EQ(setting("chkQueryReturnQty"), QStringLiteral("none"));  // not kept between runs
}

TEST_F(Criteria, EightTypedDigitsAndEnterGiveTheDateWithSeparatorsAndMoveOn) {
    load();
    form->fromDate->setFocus();
    // Eight digits with Return become yyyy/MM/dd and focus moves down to the end date; Up moves it
    // back.
    form->fromDate->setText(QStringLiteral("20240131"));
    QTest::keyClick(form->fromDate, Qt::Key_Return);
    EXPECT_EQ(form->fromDate->text(), QStringLiteral("2024/01/31"));
    EXPECT_TRUE(form->toDate->hasFocus());
    QTest::keyClick(form->toDate, Qt::Key_Up);
    EXPECT_TRUE(form->fromDate->hasFocus());
}

TEST_F(Criteria, AnInvalidDateKeepsTheFocusAndSaysSo) {
    load();
    form->fromDate->setFocus();
    // February 2024 has no 30th, so leaving the box with Down is refused: focus stays, the whole
    // text is selected for retyping and the status line shows the date-format message.
    form->fromDate->setText(QStringLiteral("2024/02/30"));
    QTest::keyClick(form->fromDate, Qt::Key_Down);
    EXPECT_TRUE(form->fromDate->hasFocus());
    EXPECT_EQ(status(), QStringLiteral("日期格式錯誤!!"));
    EXPECT_EQ(form->fromDate->selectedText(), QStringLiteral("2024/02/30"));
    EXPECT_EQ(script->beeps, 2);
}

TEST_F(Criteria, AnEmptyDateMayBeLeftButStopsTheReport) {
    addStores();
    load();
    form->toDate->setFocus();
    // An empty box does not hold the focus, but checkCriteria refuses it and asks for a date
    // range.
    form->toDate->clear();
    QTest::keyClick(form->toDate, Qt::Key_Up);
    EXPECT_TRUE(form->fromDate->hasFocus());
    EXPECT_FALSE(form->checkCriteria());
    EXPECT_EQ(status(), QStringLiteral("請輸入查詢日期區間"));
}

TEST_F(Criteria, TheCheckStopsOnEachProblemInOrder) {
    load();  // no stores yet
    // The start 2024/03/01 lies after the default end 2024/02/29, so the date check fails first;
    // once the dates agree the check moves on and fails on the missing stores.
    form->fromDate->setText(QStringLiteral("2024/03/01"));
    EXPECT_FALSE(form->checkCriteria());
    EXPECT_EQ(status(), QStringLiteral("日期設定錯誤"));

    form->fromDate->setText(QStringLiteral("2024/02/29"));
    form->toDate->setText(QStringLiteral("2024/02/29"));
    EXPECT_FALSE(form->checkCriteria());
    EXPECT_EQ(status(), QStringLiteral("沒有建立分店資料"));
}

TEST_F(Criteria, AStoreOrAZoneRowMustBeChosen) {
    addStores();
    load();
    // With stores loaded but no grid row selected the check asks for a store; row 1 is the first
    // zone, and selecting it alone is enough.
    EXPECT_FALSE(form->checkCriteria());
    EXPECT_EQ(status(), QStringLiteral("請選擇要列印的分店"));
    form->storeGrid->setSelected(1, true);  // the zone row Z1 alone
    EXPECT_TRUE(form->checkCriteria());
}

TEST_F(Criteria, TheMaterialTypeComesFromTheListPicker) {
    exec(QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M1', '麵粉', 1, '麵粉類')"));
    exec(QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M2', '沙拉油', 1, '油品')"));
    exec(QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M3', '酵母', 1, '麵粉類')"));
    load();
    // Picks are queued in order: the direct call takes the first type, and the double-click's call
    // gets no pick, which clears the box.
    script->pick(QStringLiteral("油品")).pick(std::nullopt);
    form->pickMaterialType();
    ASSERT_EQ(script->itemLists.size(), 1);
    // Three materials carry two distinct types, so the picker lists each type once.
    EXPECT_EQ(script->itemLists[0], (QStringList{QStringLiteral("油品"), QStringLiteral("麵粉類")}));
    EXPECT_EQ(form->materialType->text(), QStringLiteral("油品"));
    QTest::mouseDClick(form->materialType, Qt::LeftButton);
    EXPECT_EQ(form->materialType->text(), QString());  // left without a pick: all types
}

TEST_F(Criteria, WithoutMaterialsTheTypedTypeStays) {
    load();
    form->materialType->setText(QStringLiteral("自訂"));
    // With no materials the picker is not shown, the status says so, and the typed text stays.
    form->pickMaterialType();
    EXPECT_EQ(status(), QStringLiteral("未設定物料主檔"));
    EXPECT_EQ(form->materialType->text(), QStringLiteral("自訂"));
    EXPECT_TRUE(script->itemLists.isEmpty());
}

TEST_F(Criteria, DoubleClickingADateBoxOpensTheCalendar) {
    load();
    // The first calendar returns 2024/02/14; the second is closed without a pick and leaves that
    // date in place, unlike the material box, which is cleared.
    script->pick(QStringLiteral("2024/02/14")).pick(std::nullopt);
    QTest::mouseDClick(form->fromDate, Qt::LeftButton);
    EXPECT_EQ(form->fromDate->text(), QStringLiteral("2024/02/14"));
    QTest::mouseDClick(form->fromDate, Qt::LeftButton);
    EXPECT_EQ(form->fromDate->text(), QStringLiteral("2024/02/14"));
    EXPECT_EQ(script->calendars, 2);
}

TEST_F(Criteria, AltZAsksTheExitQuestion) {
    load();
    // No is queued as the answer to the exit question, so the window stays open.
    script->answer(MsgAnswer::No);
    form->activateWindow();
    // The window must be active for the Alt+Z shortcut to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->fromDate->setFocus();
    QTest::keyClick(form->fromDate, Qt::Key_Z, Qt::AltModifier);
    // Alt+Z types nothing into the focused date box.
    EXPECT_EQ(form->fromDate->text(), QStringLiteral("2024/02/01"));
    // The button's key clicks it the way a press does, after its short animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !script->boxes.isEmpty(); }, 5000));
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_EQ(script->boxes[0].text, QStringLiteral("確定要離開嗎?"));
}

}  // namespace
