// The report buttons of the main window: the run from the click to the preview and back to an
// enabled form, on the SQLite site database (the reports' numbers on both engines are tested
// without the window).

#include "DbTestSupport.h"
#include "MainWindowSite.h"
#include "ReadOnlyFolder.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/StoreRowKind.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/StatusPanel.h"
#include "ui/preview/PreviewWindow.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "ui/criteria/DateBox.h"
#include "ui/criteria/CriteriaWindow.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

using namespace vrm;
using namespace vrm::test;

namespace {

// What the preview saw while it was open.
struct PreviewSeen {
    // The defaults are true, so the EXPECT_FALSE checks on these two fields pass only when the
    // preview step really recorded false.
    bool formEnabled = true;
    bool hourglass = true;
    QString status;
    QStringList lines;
    int pages = 0;
};

class ReportButtons : public MainWindowSite {
protected:
    // This stays empty until the replaced preview step runs. Tests reset it between clicks so that
    // a later EXPECT_FALSE(seen) proves no preview opened.
    std::optional<PreviewSeen> seen;

    // Seeds two stores in zones Z1 and Z2, and flour (35) and sugar (12.5) of type A. It adds
    // flour orders for S01 on 01/01 (10) and 01/03 (4), and a sugar receipt of 8 on 01/02 under
    // StoreID 'VRM'. The data goes in before the window opens.
    void SetUp() override {
        startSession();
        execute({"insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S01', '01', '台北店', 'Z1', 1)",
                 "insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S02', '01', '台中店', 'Z2', 1)",
                 "insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M01', '麵粉', 35, 'A')",
                 "insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M02', '砂糖', 12.5, 'A')",
                 "insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                 "values ('VRM001', '2026/01/01 00:00:00', 'S01', '麵粉', 10, 'M01', 35)",
                 "insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                 "values ('VRM002', '2026/01/03 00:00:00', 'S01', '麵粉', 4, 'M01', 35)",
                 "insert into matio (OpDate, StoreID, MatName, inQty) values ('2026/01/02 00:00:00', 'VRM', '砂糖', 8)"});
        openMainWindow();
        form->fromDate->setText(QStringLiteral("2026/01/01"));
        form->toDate->setText(QStringLiteral("2026/01/03"));
        // Instead of showing the preview, this records the form's state at that moment. It also
        // records the exported lines with cells joined by '|', so an empty cell appears as "||".
        replacePreviewStep([this](PreviewWindow& w) {
            PreviewSeen s;
            s.formEnabled = form->isEnabled();
            s.hourglass = QApplication::overrideCursor() != nullptr;
            s.status = form->statusLine->Caption();
            for (const QStringList& cells : w.sheet().exportLines()) s.lines << cells.join(u'|');
            s.pages = w.sheet().document.DocPageCount();
            seen = s;
        });
    }

    // Chooses the store grid's rows whose first column is one of `ids`.
    void choose(const QStringList& ids) {
        // Rows from 1 are each set selected or deselected, so choose({}) clears the whole
        // selection.
        for (int row = 1; row < form->storeGrid->Rows(); ++row)
            form->storeGrid->setSelected(row, ids.contains(form->storeGrid->TextMatrix(row, 0)));
    }
    // Returns -1 when no row's first column matches.
    int rowOf(const QString& id) const {
        for (int row = 1; row < form->storeGrid->Rows(); ++row)
            if (form->storeGrid->TextMatrix(row, 0) == id) return row;
        return -1;
    }
    // A real mouse click, so the button's clicked signal runs as it would for a user.
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QString status() const { return form->statusLine->Caption(); }
    // After a run, the form must be enabled again and no override cursor may be left behind.
    void expectFormBack() const {
        EXPECT_TRUE(form->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
};

// A database the window may only read, whose order table lacks the price column: the start
// says which column could not be added and why; a report that values the order lines at
// their price is refused with that reason rather than failing on the missing column.
TEST(ReportButtonsOnAnOrderTableNotUpgraded, RefuseTheReportsThatNeedTheMissingColumn) {
    TempInstall install;
    TestSite site{install};
    ScopedScriptedDialogs script;
    install.writeIni("[PARAM]\nDefUserID=U001\n");
    // The settings come from the INI just written, with DefUserID U001.
    const Site settings = InitGlobal(install.prog(), install.programName());
    const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase();
    {
        const Session setUp = openSession(cs);
        // Drops MatNo and MatPrice inside this block, so setUp's session ends before the database
        // file is locked.
        for (const char* sql : {"insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S01', '01', '台北店', 'Z1', 1)",
                                "ALTER TABLE matorder DROP COLUMN MatNo", "ALTER TABLE matorder DROP COLUMN MatPrice"})
            setUp.database().execute(QString::fromUtf8(sql));
    }
    ScopedReadOnlyFolder locked(site.mainDatabase());  // the database file, immutable for root too
    // Where the file cannot be made immutable, the test is skipped with the lock's own reason.
    if (!locked.failure().isEmpty()) GTEST_SKIP() << locked.failure().toStdString();
    CriteriaWindow form(settings, openSession(cs));
    form.load();
    // Loading shows two boxes; the second names the column that could not be added and SQLite's
    // read-only error.
    ASSERT_EQ(script->boxes.size(), 2);
    EXPECT_TRUE(script->boxes[1].text.contains(QStringLiteral("無法在 MatOrder 新增欄位 MatPrice: attempt to write a readonly database")))
        << script->boxes[1].text.toStdString();
    form.fromDate->setText(QStringLiteral("2026/01/01"));
    form.toDate->setText(QStringLiteral("2026/01/03"));
    // Selects every row of the store grid.
    for (int row = 1; row < form.storeGrid->Rows(); ++row) form.storeGrid->setSelected(row, true);

    QTest::mouseClick(form.reportButton(Report::A), Qt::LeftButton);

    // The click adds exactly one box, the refusal, and leaves the form enabled.
    ASSERT_EQ(script->boxes.size(), 3);
    EXPECT_EQ(script->boxes[2].text, QStringLiteral("MatOrder 缺少 MatPrice 欄位且無法新增, 無法列印此報表"));
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(ReportButtons, ReportAShowsItsPreviewWithTheFormDisabledAndClearsTheStatusAfter) {
    choose({QStringLiteral("S01")});
    click(form->reportButton(Report::A));
    ASSERT_TRUE(seen);
    // While the preview is open the form is disabled, but the hourglass has already been removed.
    EXPECT_FALSE(seen->formEnabled);
    EXPECT_FALSE(seen->hourglass);
    EXPECT_EQ(seen->status, QStringLiteral("列印中...."));
    // Flour: 10 on day 1 plus 4 on day 3 gives 14, and 14 × 35 = 490. Sugar's 12.5 shows as 13,
    // with a quantity and amount of 0.
    EXPECT_EQ(seen->lines, (QStringList{QStringLiteral("分店：S01"), QStringLiteral("統計期間：2026/01/01  -至- 2026/01/03"),
                                        QStringLiteral("物料名|單價|1|2|3|總數|合計"), QStringLiteral("麵粉|35|10||4|14|490"),
                                        QStringLiteral("砂糖|13||||0|0"), QStringLiteral("總金額：490")}));
    EXPECT_EQ(previewWindow().sheet().footerProgramTag, QStringLiteral("VRM604(A)"));
    // Once the preview closes, the status line is cleared.
    EXPECT_EQ(status(), QString());
    expectFormBack();
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(ReportButtons, TheOptionsOfTheFormReachTheReport) {
    choose({QStringLiteral("S01")});
    form->skipZeroQuantities->setChecked(true);
    form->twoDecimalPrices->setChecked(true);
    click(form->reportButton(Report::B));
    ASSERT_TRUE(seen);
    // mid(3) skips the store, period and column-name lines. skipZeroQuantities drops sugar,
    // leaving flour 14 × 35 = 490.
    EXPECT_EQ(seen->lines.mid(3), (QStringList{QStringLiteral("麵粉|35|14|490"), QStringLiteral("總金額：490")}));
    form->skipZeroQuantities->setChecked(false);
    form->returnsOnly->setChecked(true);
    form->materialType->setText(QStringLiteral("A"));
    click(form->reportButton(Report::B));
    // twoDecimalPrices is still checked, so sugar reads 12.50. Under returnsOnly the seeded data
    // gives both materials 0.
    EXPECT_EQ(seen->lines.mid(3), (QStringList{QStringLiteral("麵粉|35|0|0"), QStringLiteral("砂糖|12.50|0|0"),
                                               QStringLiteral("總金額：0")}));
}

// A zone row is no store: chosen with its stores (a click on the first row and a shift-click
// on the last) it is no section; chosen alone, every report that reads stores asks for one.
TEST_F(ReportButtons, AZoneRowIsNoStoreOfAnyReport) {
    const int zone = rowOf(QStringLiteral("Z1"));
    ASSERT_GT(zone, 0);
    // The grid marks this row with the Zone kind of StoreRowKind.
    ASSERT_EQ(form->storeGrid->RowData(zone), storeRowData(StoreRowKind::Zone));
    choose({QStringLiteral("Z1"), QStringLiteral("S01")});
    click(form->reportButton(Report::C));
    ASSERT_TRUE(seen);
    // With Z1 and S01 both chosen, report C's sections start at S01 and none is headed by Z1.
    EXPECT_EQ(seen->lines.first(), QStringLiteral("分店：S01"));
    EXPECT_FALSE(seen->lines.contains(QStringLiteral("分店：Z1")));
    seen.reset();

    choose({QStringLiteral("Z1")});
    for (QPushButton* button : {form->reportButton(Report::A), form->reportButton(Report::B), form->reportButton(Report::C), form->reportButton(Report::D)}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Cleared on each pass so that exactly one question per button can be checked.
        script->sures.clear();
        click(button);
        EXPECT_FALSE(seen);
        ASSERT_EQ(script->sures.size(), 1);
        EXPECT_EQ(script->sures.at(0).msg, QStringLiteral("請先選擇要列印的分店"));
        EXPECT_EQ(script->sures.at(0).title, QStringLiteral("訊息視窗"));
        // The question comes back answered "N", and no preview follows.
        EXPECT_EQ(script->sures.at(0).pvReturn, QStringLiteral("N"));
        expectFormBack();
    }
}

TEST_F(ReportButtons, ReportEShowsItsProgressOnTheStatusLine) {
    choose({QStringLiteral("S02")});
    click(form->reportButton(Report::E));
    ASSERT_TRUE(seen);
    // The status left at preview time is the last material worked on.
    EXPECT_EQ(seen->status, QStringLiteral("砂糖"));  // the last material worked on
    // The 8 sugar received on 01/02 appears in the day-2 column; 8 × 12.5 = 100, with the price
    // shown rounded to 13.
    EXPECT_EQ(seen->lines.at(3), QStringLiteral("砂糖|13||8||8|100"));
    EXPECT_EQ(status(), QString());
}

TEST_F(ReportButtons, ReportsAToCPaintTheStoreTheyAreReadingOnTheStatusLine) {
    form->show();
    // The form must be exposed so the status line really paints each caption that PaintedCaptions
    // records.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    choose({QStringLiteral("S01"), QStringLiteral("S02")});
    for (QPushButton* button : {form->reportButton(Report::A), form->reportButton(Report::B), form->reportButton(Report::C)}) {
        SCOPED_TRACE(button->objectName().toStdString());
        PaintedCaptions painted(form->statusLine);
        click(button);
        ASSERT_TRUE(seen);
        // With two stores chosen, each one is announced with its position, (1/2) then (2/2).
        EXPECT_TRUE(painted.captions.contains(QStringLiteral("列印中.... 分店：S01 (1/2)"))) << painted.captions.join(u',').toStdString();
        EXPECT_TRUE(painted.captions.contains(QStringLiteral("列印中.... 分店：S02 (2/2)")));
        // While the preview is open the line reads as the run began.
        EXPECT_EQ(seen->status, QStringLiteral("列印中...."));
        // Reset so the next button's run must produce its own preview.
        seen.reset();
    }
}

TEST_F(ReportButtons, TheSiteChoosesTheStatementsTheFiguresComeFrom) {
    QString last;
    // Keeps only the last statement the database executed.
    session.database().statementWatch = [&last](const QString& statement) { last = statement; };
    choose({QStringLiteral("S01")});
    click(form->reportButton(Report::A));
    // The default site builds report A from a statement with an inner join.
    EXPECT_TRUE(last.contains(QStringLiteral(" inner join "))) << last.toStdString();
    install.writeIni("[PARAM]\nDefUserID=U001\nReportStatements=PerCell\n");
    // A window of the site that chose so.
    settings = InitGlobal(install.prog(), install.programName());
    openMainWindow();
    form->fromDate->setText(QStringLiteral("2026/01/01"));
    form->toDate->setText(QStringLiteral("2026/01/03"));
    choose({QStringLiteral("S01")});
    click(form->reportButton(Report::A));
    // With PerCell the queries go one material at a time; the last one names sugar.
    EXPECT_TRUE(last.contains(QStringLiteral("   And MatName = '砂糖'"))) << last.toStdString();
    ASSERT_TRUE(seen);
    // Flour's row is the same as with the joined statement: 14 × 35 = 490.
    EXPECT_EQ(seen->lines.at(3), QStringLiteral("麵粉|35|10||4|14|490"));
}

// A material type matching no material stops every report from A to E before any preview. The
// reason goes on the status line, not into a message box.
TEST_F(ReportButtons, ATypeThatNoMaterialHasShowsNoPreviewAndSaysSo) {
    choose({QStringLiteral("S01")});
    form->materialType->setText(QStringLiteral("NOSUCH"));
    for (QPushButton* button : {form->reportButton(Report::A), form->reportButton(Report::B), form->reportButton(Report::C), form->reportButton(Report::D), form->reportButton(Report::E)}) {
        SCOPED_TRACE(button->objectName().toStdString());
        click(button);
        EXPECT_FALSE(seen);
        EXPECT_EQ(status(), QStringLiteral("沒有物料類別為「NOSUCH」的物料"));
        expectFormBack();
    }
    EXPECT_TRUE(script->boxes.isEmpty());
}

// name selects the case, set spoils one criterion of the form, and message is the status text that
// report A must leave.
struct StopCase {
    std::string name;
    std::function<void(CriteriaWindow&)> set;
    QString message;
};

TEST_F(ReportButtons, ACriteriaStopLeavesItsMessageExceptInReportC) {
    const std::vector<StopCase> cases{
        {"NoStore", [](CriteriaWindow&) {}, QStringLiteral("請選擇要列印的分店")},
        {"EmptyDate", [](CriteriaWindow& f) { f.toDate->setText(QString()); }, QStringLiteral("請輸入查詢日期區間")},
        {"Reversed", [](CriteriaWindow& f) { f.fromDate->setText(QStringLiteral("2026/01/05")); }, QStringLiteral("日期設定錯誤")},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no selection and the full date range, so one case's changes do not
        // carry into the next.
        choose({});
        form->fromDate->setText(QStringLiteral("2026/01/01"));
        form->toDate->setText(QStringLiteral("2026/01/03"));
        // Only NoStore leaves the grid unselected; for Reversed, 01/05 is after 01/03.
        if (c.name != "NoStore") choose({QStringLiteral("S01")});
        c.set(*form);
        click(form->reportButton(Report::A));
        EXPECT_EQ(status(), c.message);
        // Report C, given the same bad criteria, leaves the status line empty.
        click(form->reportButton(Report::C));
        EXPECT_EQ(status(), QString());
        EXPECT_FALSE(seen);
        expectFormBack();
    }
}

TEST_F(ReportButtons, ADatabaseFailureIsLoggedUnderTheReportsLabelAndShowsNoPreview) {
    choose({QStringLiteral("S01")});
    // Without matorder the reports' queries fail.
    session.database().execute(QStringLiteral("drop table matorder"));
    const std::vector<std::pair<QPushButton*, QString>> cases{
        {form->reportButton(Report::A), QStringLiteral("fmVRM604_cmdPrint1_Click")},
        {form->reportButton(Report::B), QStringLiteral("fmVRM604_cmdPrint2_Click")},
        {form->reportButton(Report::C), QStringLiteral("fmVRM604_cmdPrintRptC_Click")},
        {form->reportButton(Report::D), QStringLiteral("fmVRM604_cmdPrint4_Click")},
    };
    for (const auto& [button, label] : cases) {
        SCOPED_TRACE(label.toStdString());
        script->boxes.clear();
        click(button);
        EXPECT_FALSE(seen);
        // Each button shows exactly one box, naming the handler label of its report.
        ASSERT_EQ(script->boxes.size(), 1);
        EXPECT_TRUE(script->boxes.at(0).text.contains(label)) << script->boxes.at(0).text.toStdString();
        // The same label must also reach the error file, compared as Latin-1 bytes.
        EXPECT_TRUE(readAll(install.errFile()).contains(label.toLatin1()));
        expectFormBack();
    }
}

}  // namespace
