/*
 * Checks SetRight, which reads a menu connection string, group and user from the settings store,
 * looks up that user and the group's right for a program in the menu database, and writes user and
 * group into the session. On each engine, SetUp builds a menu schema with five users and five
 * right rows, all for application QX except one for ZZ. The cases cover null, empty and 'N' run
 * flags, a missing user and a missing right. A granted check is passed to hideRefusedButtons. An
 * unreachable menu is reported in the returned check rather than in a box.
 */
#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Rights.h"
#include "platform/text/SettingsStore.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "db/MessageCatalogue.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace vrm;
using namespace vrm::test;

namespace {

// Application and section under which the menu leaves its hand-over, written by handOver and
// checked after each SetRight.
const QString kSys = QStringLiteral("SYS");
const QString kZk = QStringLiteral("ZK");

// The menu's hand-over for one user.
void handOver(const QString& menuCntStr, const QString& grpID, const QString& userID) {
    // SetRight blanks all three keys after reading them, so every case must write them again
    // before it calls SetRight.
    SaveSetting(kSys, kZk, QStringLiteral("ZKMENUCNTSTR"), menuCntStr);
    SaveSetting(kSys, kZk, QStringLiteral("GrpID"), grpID);
    SaveSetting(kSys, kZk, QStringLiteral("UserID"), userID);
}

class Rights : public ::testing::TestWithParam<Engine> {
protected:
    // Declared first, so it is built before and destroyed after the dialogs script and the menu
    // database.
    TempInstall install;
    ScopedScriptedDialogs script;
    std::unique_ptr<TestDatabase> menu;
    // Shared by every loop case, so its user and group show what the latest SetRight wrote.
    Session session;  // of application system QX; the check fills in user and group

    void SetUp() override {
        VRM_REQUIRE_ENGINE(GetParam());
        installCatalogue(install, {});  // every message key stands for its text
        // TearDown resets gMsgCnn so the catalogue connection opened here does not carry into the
        // next test.
        InitMsgDB(InitGlobal(install.prog(), install.programName()));
        session.applicationID = QStringLiteral("QX");
        menu = std::make_unique<TestDatabase>(GetParam());
        menu->createSchema(SchemaPart::Menu);
        // G01 mixes per-action flags. The user 'O''Hara' has a quote, which SQL escapes by
        // doubling it. G02 has a NULL run flag, G03 has 'N' and G04 has ''. G05's only right is
        // under ZZ, so under QX it has none.
        menu->exec({QStringLiteral("insert into ZK_User (UserID, GrpID) values ('U001', 'G01')"),
                    QStringLiteral("insert into ZK_User (UserID, GrpID) values ('O''Hara', 'G02')"),
                    QStringLiteral("insert into ZK_User (UserID, GrpID) values ('U003', 'G03')"),
                    QStringLiteral("insert into ZK_User (UserID, GrpID) values ('U004', 'G04')"),
                    QStringLiteral("insert into ZK_User (UserID, GrpID) values ('U005', 'G05')"),
                    QStringLiteral("insert into ZK_Right (GrpID, APID, ProgID, RFlag, AFlag, QFlag, UFlag, DFlag, PFlag) "
                                   "values ('G01', 'QX', 'VRM604', 'Y', 'Y', 'N', NULL, 'Y', 'N')"),
                    QStringLiteral("insert into ZK_Right (GrpID, APID, ProgID, RFlag) values ('G02', 'QX', 'VRM604', NULL)"),
                    QStringLiteral("insert into ZK_Right (GrpID, APID, ProgID, RFlag) values ('G03', 'QX', 'VRM604', 'N')"),
                    QStringLiteral("insert into ZK_Right (GrpID, APID, ProgID, RFlag) values ('G04', 'QX', 'VRM604', '')"),
                    QStringLiteral("insert into ZK_Right (GrpID, APID, ProgID, RFlag) values ('G05', 'ZZ', 'VRM604', 'Y')")});
    }
    void TearDown() override { gMsgCnn.reset(); }
};

// One row of the case table; name feeds SCOPED_TRACE and gtest's printout.
struct RightCase {
    const char* name;
    const char* grpID;
    const char* userID;
    const char* progID;
    bool allowed;
    const char* reason;  // the catalogue has no texts: the reason is the message key itself
    friend void PrintTo(const RightCase& c, std::ostream* os) { *os << c.name; }
};

}  // namespace

// Rights is parameterised by engine; the cases run on each engine in turn.
TEST_P(Rights, DecidesByUserAndGroupRight) {
    // LowerCaseProgram passes "vrm604" against the VRM604 row, so the program match ignores case.
    // NoUser reports ErrorNoUserRec even though G01 has a right row. OtherProgram reports
    // ErrorNoRightRec because G01 has no VRM605 row.
    const RightCase cases[] = {
        {"Allowed", "G01", "U001", "VRM604", true, ""},
        {"LowerCaseProgram", "G01", "U001", "vrm604", true, ""},
        {"NullRFlagAllows", "G02", "O'Hara", "VRM604", true, ""},
        {"EmptyRFlagAllows", "G04", "U004", "VRM604", true, ""},
        {"RFlagN", "G03", "U003", "VRM604", false, "ErrorNoRunRight"},
        {"NoUser", "G01", "NOBODY", "VRM604", false, "ErrorNoUserRec"},
        {"NoRightRow", "G05", "U005", "VRM604", false, "ErrorNoRightRec"},
        {"OtherProgram", "G01", "U001", "VRM605", false, "ErrorNoRightRec"},
    };
    for (const RightCase& c : cases) {
        SCOPED_TRACE(c.name);
        handOver(menu->connectionString(), QString::fromUtf8(c.grpID), QString::fromUtf8(c.userID));
        const RightCheck check = SetRight(QString::fromUtf8(c.progID), session);
        EXPECT_EQ(check.granted, c.allowed);
        EXPECT_EQ(check.reasonKey, QString::fromUtf8(c.reason));
        // The session takes the handed-over user and group whether or not the right is granted, as
        // NoUser's NOBODY shows.
        EXPECT_EQ(session.userID, QString::fromUtf8(c.userID));
        EXPECT_EQ(session.groupID, QString::fromUtf8(c.grpID));
        // The hand-over is used once.
        EXPECT_EQ(GetSetting(kSys, kZk, QStringLiteral("ZKMENUCNTSTR"), QStringLiteral("gone")), QString());
        EXPECT_EQ(GetSetting(kSys, kZk, QStringLiteral("UserID"), QStringLiteral("gone")), QString());
        EXPECT_EQ(GetSetting(kSys, kZk, QStringLiteral("GrpID"), QStringLiteral("gone")), QString());
    }
    // None of the eight checks shows a box; refusals are reported only through reasonKey.
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_P(Rights, HidesTheButtonsTheGroupMayNotUse) {
    QObject window;
    const char* names[] = {"cmdAddnew", "cmdQuery", "cmdBrowse", "cmdUpdate", "cmdDelete", "cmdPrint"};
    for (const char* n : names) {
        auto* b = new QObject(&window);
        b->setObjectName(QString::fromLatin1(n));
        b->setProperty("visible", true);
    }
    handOver(menu->connectionString(), QStringLiteral("G01"), QStringLiteral("U001"));
    const RightCheck check = SetRight(QStringLiteral("VRM604"), session);
    ASSERT_TRUE(check.granted);
    hideRefusedButtons(&window, check);
    auto visible = [&](const char* n) {
        return window.findChild<QObject*>(QString::fromLatin1(n))->property("visible").toBool();
    };
    EXPECT_TRUE(visible("cmdAddnew"));   // AFlag Y
    EXPECT_FALSE(visible("cmdQuery"));   // QFlag N
    // ZK_Right has no column of its own for it; it is hidden here together with cmdQuery while
    // G01's QFlag is N.
    EXPECT_FALSE(visible("cmdBrowse"));
    EXPECT_FALSE(visible("cmdUpdate"));  // UFlag null
    EXPECT_TRUE(visible("cmdDelete"));   // DFlag Y
    EXPECT_FALSE(visible("cmdPrint"));   // PFlag N
}

TEST_P(Rights, ASecondStartFindsTheHandOverGoneAndCannotReachTheMenu) {
    // The first call consumes the hand-over, so the second call reads the blanked keys.
    handOver(menu->connectionString() + QStringLiteral(";Password=menuSecret;"), QStringLiteral("G01"), QStringLiteral("U001"));
    ASSERT_TRUE(SetRight(QStringLiteral("VRM604"), session).granted);

    // With an empty connection string the menu cannot be reached. The check reports
    // menuUnreachable with an empty menuConnection and no reason key, and the session's user
    // becomes empty.
    const RightCheck second = SetRight(QStringLiteral("VRM604"), session);
    EXPECT_FALSE(second.granted);
    // The start-up says it under Connect_ZKMENU_Fail, with the (empty) connection string.
    EXPECT_TRUE(second.menuUnreachable);
    EXPECT_EQ(second.menuConnection, QString());
    EXPECT_EQ(second.reasonKey, QString());
    EXPECT_TRUE(script->boxes.isEmpty());  // the check itself shows nothing
    EXPECT_EQ(session.userID, QString());
}

// Each instantiation is named after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, Rights, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return engineName(info.param); });

// No menu database exists at that path, so the connection fails. The connection string comes back
// unchanged except for the Password value, which is masked with six asterisks.
TEST(RightsMasking, TheMenuConnectionIsShownWithItsPasswordMasked) {
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    handOver(QStringLiteral("Provider=SQLite;Data Source=/nonexistent/menu.db;Password=menuSecret;"), QStringLiteral("G01"),
             QStringLiteral("U001"));
    Session session;
    const RightCheck check = SetRight(QStringLiteral("VRM604"), session);
    EXPECT_FALSE(check.granted);
    EXPECT_TRUE(check.menuUnreachable);
    EXPECT_EQ(check.menuConnection, QStringLiteral("Provider=SQLite;Data Source=/nonexistent/menu.db;Password=******;"));
}
