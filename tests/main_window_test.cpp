/*
 * Checks the report criteria window: its layout as built, what load() fills in, how a click
 * empties the status line, the exit question from both the button and the close box, and where the
 * window is placed on screen. Each test writes an ini with a default user, loads the global
 * settings from it, and opens a SQLite session on the site's main database before building the
 * window. Dialog boxes are scripted: answers are queued ahead and every box shown is recorded for
 * the checks.
 */
#include "DbTestSupport.h"
#include "TestSupport.h"

#include "platform/widgets/StatusPanel.h"
#include "EndProgramCatcher.h"
#include "core/AppInfo.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "platform/widgets/WindowPlacement.h"
#include "ui/criteria/CriteriaWindow.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

using namespace vrm;

namespace {

// Members are built in declaration order, so install must come before site, which is built from
// it.
class MainWindow : public ::testing::Test {
protected:
    vrm::test::TempInstall install;
    vrm::test::TestSite site{install};
    ScopedScriptedDialogs script;
    Site settings;
    Session session;
    void SetUp() override {
        // Written before InitGlobal reads the settings, so load() can show U001 as the user.
        install.writeIni("[PARAM]\nDefUserID=U001\n");
        settings = InitGlobal(install.prog(), install.programName());
        session = vrm::test::openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
    }
};

TEST_F(MainWindow, HasTheDesignSizeTitleAndBands) {
    CriteriaWindow form(settings, session);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("fmVRM604"));
    EXPECT_EQ(form.size(), QSize(800, 544));  // 12000 × 8160 twips
    EXPECT_EQ(form.headerLabels[1]->text(), QStringLiteral("總部應收帳款月報表"));
    EXPECT_EQ(form.headerLabels[1]->geometry(), QRect(232, 4, 360, 21));
    EXPECT_EQ(form.tabs->geometry(), QRect(4, 36, 789, 469));
    EXPECT_EQ(form.exitButton->text(), QStringLiteral("&Z結束"));
    // mapTo adds up the offsets of the button's parents, so this checks where the button sits on
    // the whole form, not inside its frame.
    EXPECT_EQ(form.exitButton->mapTo(&form, QPoint(0, 0)), QPoint(711, 507 + 4));
    EXPECT_FALSE(form.tabs->isTabVisible(1));
    EXPECT_EQ(form.tabs->currentIndex(), 0);
}

TEST_F(MainWindow, LoadShowsTheUserTheVersionAndTheWindow) {
    CriteriaWindow form(settings, session);
    form.load();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.userLabel->text(), QStringLiteral("U001"));
    EXPECT_EQ(form.modeLabel->text(), QString());
    EXPECT_EQ(form.statusLine->Caption(), QStringLiteral("V.") + versionText());
    EXPECT_EQ(form.headerLabels[1]->toolTip(), QStringLiteral("V") + versionText());
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(MainWindow, AClickOnTheStatusLineEmptiesIt) {
    CriteriaWindow form(settings, session);
    form.load();
    QTest::mouseClick(form.statusLine, Qt::LeftButton);
    EXPECT_EQ(form.statusLine->Caption(), QString());
}

TEST_F(MainWindow, NoToTheExitQuestionKeepsTheWindowOpenWhetherAskedByButtonOrCloseBox) {
    CriteriaWindow form(settings, session);
    form.load();
    // One No is queued for each question: the first is used by the button click and the second by
    // close().
    script->answer(MsgAnswer::No).answer(MsgAnswer::No);
    QTest::mouseClick(form.exitButton, Qt::LeftButton);
    // close() asks the same question as the button, and the No refuses it, so the form is still
    // visible afterwards.
    form.close();
    ASSERT_EQ(script->boxes.size(), 2);
    EXPECT_EQ(script->boxes[0].text, QStringLiteral("確定要離開嗎?"));
    EXPECT_EQ(script->boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(script->boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(script->boxes[1].text, QStringLiteral("確定要離開嗎?"));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(MainWindow, YesToTheExitQuestionEndsTheProgram) {
    CriteriaWindow form(settings, session);
    form.load();
    script->answer(MsgAnswer::Yes);
    // Set up before leave() so that ending the program arrives as the ProgramEnded exception the
    // check expects.
    ScopedEndProgramCatcher catcher;
    EXPECT_THROW(form.leave(), ProgramEnded);
}

TEST_F(MainWindow, IsPlacedAtTheBottomRightOfTheScreen) {
    CriteriaWindow form(settings, session);
    form.load();
    PlaceFormBottomRight(&form);
    const QRect screen = form.screen()->geometry();
    EXPECT_EQ(form.frameGeometry().right(), screen.right());
    // The right edge meets the screen's right edge, but the bottom stops 25 pixels above the
    // screen's bottom.
    EXPECT_EQ(form.frameGeometry().bottom(), screen.bottom() - 25);
}

}  // namespace
