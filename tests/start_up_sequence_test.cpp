// The start-up sequence inside the test program, with its dialogs answered by the test.

#include "DbTestSupport.h"
#include "ReadOnlyFolder.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Rights.h"
#include "platform/text/LegacyText.h"
#include "platform/text/SettingsStore.h"
#include "EndProgramCatcher.h"
#include "core/Globals.h"
#include "app/Main.h"
#include "app/StartUp.h"
#include "core/SingleInstance.h"
#include "ui/criteria/CriteriaWindow.h"
#include "db/MessageCatalogue.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <functional>
#include <vector>

using namespace vrm;
using namespace vrm::test;

namespace {

// Gives each test a temporary install and a site on it. Dialogs are recorded in script instead of
// shown, and the program's end surfaces as a ProgramEnded exception. install precedes site because
// site is built from it.
class StartUpSequence : public ::testing::Test {
protected:
    TempInstall install;
    TestSite site{install};
    ScopedScriptedDialogs script;
    ScopedEndProgramCatcher catcher;

    // Drops the catalogue connection so it does not carry into the next test.
    void TearDown() override { gMsgCnn.reset(); }
    std::unique_ptr<CriteriaWindow> form;
    // If StartUpSequence throws, form is not assigned and keeps its earlier value, null on a first
    // start; hence the checks of the form mainForm() && ....
    void startUp() { form = vrm::StartUpSequence(install.prog(), QStringLiteral("VRM604")); }
    CriteriaWindow* mainForm() const { return form.get(); }
};

TEST_F(StartUpSequence, AnAllowedUserGetsTheMainWindowShown) {
    site.handOver();
    startUp();
    EXPECT_TRUE(script->boxes.isEmpty());
    ASSERT_NE(mainForm(), nullptr);
    EXPECT_TRUE(mainForm()->isVisible());
    EXPECT_EQ(mainForm()->userLabel->text(), QStringLiteral("U001"));
    // The user label shows the user ID, and its tooltip shows the main database it opened.
    EXPECT_EQ(mainForm()->userLabel->toolTip(), site.mainDatabase());
    // The hand-over is blanked, not removed, so the "gone" default never appears.
    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID"), QStringLiteral("gone")),
              QString());
}

// The start-up's outcome is what the rest of the run is handed: the site the settings chose and
// the session of the user the menu handed over, on the open connection.
TEST_F(StartUpSequence, HandsDownTheSiteAndTheSessionTheMenuLeft) {
    install.writeIni("[PARAM]\nCustName=Head Office\n");
    site.handOver(QStringLiteral("U001"), QStringLiteral("G01"));
    // StartUp returns an outcome instead of a window, so site and session can be checked directly.
    const StartUpOutcome outcome = StartUp(install.prog(), QStringLiteral("VRM604"));
    ASSERT_EQ(outcome.result, StartUpResult::Ready);
    EXPECT_EQ(outcome.site.programName, QStringLiteral("VRM604"));
    EXPECT_EQ(outcome.site.customerName, QStringLiteral("Head Office"));
    const Session& session = outcome.session;
    EXPECT_EQ(session.userID, QStringLiteral("U001"));
    EXPECT_EQ(session.groupID, QStringLiteral("G01"));
    EXPECT_EQ(session.applicationID, QStringLiteral("QX"));
    // A SQLite site is expected to give Dialect::Other.
    EXPECT_EQ(session.dialect.kind, Dialect::Other);
    EXPECT_TRUE(session.connectionString.contains(site.mainDatabase()));
    ASSERT_TRUE(session.connection);
    // count(*) always returns one row, so a non-empty result shows the connection answers and the
    // store table exists.
    EXPECT_FALSE(session.database().execute(QStringLiteral("select count(*) as n from store")).isEOF());
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(StartUpSequence, ARefusedUserStopsBeforeTheWindowShowsWithTheReasonThenTheStopText) {
    // NOBODY has no user row. The box joins the reason's text and the stop text with CRLF, under
    // the program's title.
    site.handOver(QStringLiteral("NOBODY"));
    EXPECT_THROW(startUp(), ProgramEnded);
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_EQ(script->boxes[0].text, QStringLiteral("查無使用者資料\r\n程式停止執行"));
    EXPECT_EQ(script->boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(script->boxes[0].title, QStringLiteral("總部應收帳款月報表"));
    EXPECT_FALSE(mainForm() && mainForm()->isVisible());
}

TEST_F(StartUpSequence, ARefusedUserWithoutTheCatalogueSeesTheStopTextsKey) {
    // Without ZKMSG.MDB no message key has a text. The first box reports the missing catalogue,
    // and the second shows the keys ErrorNoUserRec and ProgStopRun themselves.
    QFile::remove(install.prog() + QStringLiteral("/ZKMSG.MDB"));
    site.handOver(QStringLiteral("NOBODY"));
    EXPECT_THROW(startUp(), ProgramEnded);
    ASSERT_EQ(script->boxes.size(), 2);  // the missing catalogue, then the stop
    EXPECT_EQ(script->boxes[1].text, QStringLiteral("ErrorNoUserRec\r\nProgStopRun"));
    EXPECT_EQ(script->boxes[1].icon, MsgIcon::Critical);
}

// A database the window cannot read is shown in its error box, with the engine's words; the
// window neither aborts nor lets the failure escape.
TEST_F(StartUpSequence, ADatabaseFaultIsShownInABox) {
    // The faults are made in turn on the same site, so the second overwrites the database file
    // damaged by the first.
    struct Fault {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const std::vector<Fault> faults{
        {"NoStoreTable",
         [&] {
             // Opens its own session on the main database just to drop the table; the engine's
             // message then names "store".
             openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase())
                 .database()
                 .execute(QStringLiteral("drop table store"));
         },
         "store"},
        {"NotADatabase", [&] { writeFile(site.mainDatabase(), QByteArray(4096, 'x')); }, "not a database"}};
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        f.make();
        // Cleared before each start, so the last box belongs to this fault.
        script->boxes.clear();
        site.handOver();
        // Whether the start ends is not checked; only the box it leaves is.
        try {
            startUp();
        } catch (const ProgramEnded&) {
        }
        ASSERT_FALSE(script->boxes.isEmpty());
        EXPECT_TRUE(script->boxes.last().text.contains(QString::fromUtf8(f.says))) << script->boxes.last().text.toStdString();
    }
}

// Without a hand-over the connection string is empty. The first box is the failure text with that
// empty string after CRLF; the second adds the stop text.
TEST_F(StartUpSequence, AStartWithoutTheMenuShowsTheMenuFailureTwiceAndStops) {
    // No hand-over: the menu database cannot be reached (after its retries).
    EXPECT_THROW(startUp(), ProgramEnded);
    ASSERT_EQ(script->boxes.size(), 2);
    EXPECT_EQ(script->boxes[0].text, QStringLiteral("無法連線主選單資料庫\r\n"));
    EXPECT_EQ(script->boxes[1].text, QStringLiteral("無法連線主選單資料庫\r\n\r\n程式停止執行"));
    EXPECT_FALSE(mainForm() && mainForm()->isVisible());
}

// The window cannot make its single-instance marker (its runtime folder may not be written): it
// ends, and says why, in a box and in the error log; another running instance still ends a
// start silently.
TEST_F(StartUpSequence, ARuntimeFolderThatCannotBeWrittenEndsTheStartWithItsReason) {
    // The marker's folder is the one made read-only.
    const QString marker = SingleInstance::markerPath(QStringLiteral("VRM604"));
    const QString runtime = QFileInfo(marker).absolutePath();
    int exitCode = -1;
    {
        ScopedReadOnlyFolder locked(runtime);
        // When the folder cannot be locked, the case cannot be set up and is skipped.
        if (!locked.failure().isEmpty()) GTEST_SKIP() << locked.failure().toStdString();
        const SingleInstance instance(QStringLiteral("VRM604"));
        EXPECT_FALSE(instance.anotherIsRunning());
        try {
            EndUnlessAlone(instance, install.prog(), QStringLiteral("VRM604"));
        } catch (const ProgramEnded& ended) {
            exitCode = ended.exitCode;
        }
    }
    // The start ends with exit code 1; the box text is the reason plus the stop text.
    EXPECT_EQ(exitCode, 1);
    const QString said = QStringLiteral("無法建立執行標記 %1: 執行期資料夾 %2 無法寫入").arg(marker, runtime);
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_EQ(script->boxes[0].text, said + QStringLiteral("\r\n程式停止執行"));
    EXPECT_EQ(script->boxes[0].icon, MsgIcon::Critical);
    // The error log is read as CP950 text.
    EXPECT_TRUE(fromCp950(readAll(install.errFile())).contains(said)) << fromCp950(readAll(install.errFile())).toStdString();

    // first holds the marker, so second sees another instance running. EndUnlessAlone then ends it
    // without adding a box.
    const SingleInstance first(QStringLiteral("VRM604"));
    const SingleInstance second(QStringLiteral("VRM604"));
    ASSERT_TRUE(second.anotherIsRunning());
    EXPECT_THROW(EndUnlessAlone(second, install.prog(), QStringLiteral("VRM604")), ProgramEnded);
    EXPECT_EQ(script->boxes.size(), 1);
}

}  // namespace
