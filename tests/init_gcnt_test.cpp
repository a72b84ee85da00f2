/*
 * Tests InitGCNT, which reads the application system's stored connection string and encrypted
 * password from the settings store, opens the connection and fills a Session, or returns a stop
 * message instead. Each test first gets a Site from InitGlobal in SetUp, then writes settings
 * through storeConnection, then calls InitGCNT. Message boxes and prompts are recorded by
 * ScriptedDialogs rather than shown, and the activity and error logs of the temporary install are
 * read back to check what was written and that the password is masked.
 */
#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Encrypt.h"
#include "platform/text/LegacyText.h"
#include "platform/base/Network.h"
#include "platform/text/SettingsStore.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace vrm;
using namespace vrm::test;

namespace {

class InitGCNTTest : public ::testing::Test {
protected:
    // A temporary program folder whose settings file and logs the tests write and read back.
    TempInstall install;
    ScopedScriptedDialogs script;
    Site site;
    Session session;  // what the connection's set-up fills

    // Runs before any test writes a settings file, so a test that needs a settings-file value
    // calls InitGlobal again after writing it.
    void SetUp() override { site = InitGlobal(install.prog(), install.programName()); }

    // What the suite's menu stores for the application system QX.
    static void storeConnection(const QString& cs, const QString& password, const QString& key = QStringLiteral("ZK_QRV")) {
        // APID names the application system, QX; the other two values are kept under that name in
        // section ZK_QRV, the password only as Encrypt(password, key). The key must match what
        // InitGCNT uses: ZK_QRV by default, or the site's DBPwdKey.
        SaveSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"), QStringLiteral("QX"));
        SaveSetting(QStringLiteral("ZK_QRV"), QStringLiteral("ADOCntStr"), QStringLiteral("QX"), cs);
        SaveSetting(QStringLiteral("ZK_QRV"), QStringLiteral("DBPWD"), QStringLiteral("QX"), Encrypt(password, key));
    }
};

// Not connected, with a stop message, which the caller shows as the program would.
void stopsWithItsMessage(const ConnectOutcome& outcome) {
    // has_value is asserted before stop is dereferenced, so a missing message ends the helper
    // instead of reading an empty optional.
    EXPECT_FALSE(outcome.connected);
    ASSERT_TRUE(outcome.stop.has_value());
    showNotice(*outcome.stop);
}

class InitGCNTEngines : public InitGCNTTest, public ::testing::WithParamInterface<Engine> {};

TEST_P(InitGCNTEngines, OpensTheStoredConnectionWithItsPasswordAndFindsTheDialect) {
    VRM_REQUIRE_ENGINE(GetParam());
    TestDatabase db(GetParam());
    storeConnection(db.connectionString(), QStringLiteral("s3cret"));

    EXPECT_TRUE(InitGCNT(site, session).connected);

    ASSERT_TRUE(session.connection && session.connection->isOpen());
    EXPECT_EQ(session.applicationID, QStringLiteral("QX"));
    // The decrypted password is appended to the stored string as ";Password=s3cret;".
    EXPECT_EQ(session.connectionString, db.connectionString() + QStringLiteral(";Password=s3cret;"));
    // SQLite is reported as Dialect::Other with dbNow() giving getDate(), the other engine as
    // PostgreSQL with now().
    EXPECT_EQ(session.dialect.kind, GetParam() == Engine::SQLite ? Dialect::Other : Dialect::PostgreSQL);
    EXPECT_EQ(session.dialect.dbNow(), GetParam() == Engine::SQLite ? QStringLiteral("getDate()") : QStringLiteral("now()"));
    EXPECT_TRUE(script->boxes.isEmpty());
    // A query through the session's database shows the connection is usable, not only open.
    EXPECT_FALSE(session.database().execute(QStringLiteral("select 1 as one")).isEOF());
}

INSTANTIATE_TEST_SUITE_P(Engines, InitGCNTEngines, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return engineName(info.param); });

TEST_F(InitGCNTTest, ASitesOwnPasswordKeyFromTheSettingsFileUnscramblesThePassword) {
    // The site key replaces the default, so the password is encrypted with it and InitGlobal is
    // rerun to read it.
    install.writeIni("[PARAM]\nDBPwdKey=MySiteKey\n");
    site = InitGlobal(install.prog(), install.programName());
    TestDatabase db(Engine::SQLite);
    storeConnection(db.connectionString(), QStringLiteral("pw"), QStringLiteral("MySiteKey"));
    EXPECT_TRUE(InitGCNT(site, session).connected);
    EXPECT_EQ(session.connectionString, db.connectionString() + QStringLiteral(";Password=pw;"));
    // The connection and the statements' dialect are in the activity log, the password masked.
    const QString log = fromCp950(readAll(install.logFile()));
    EXPECT_TRUE(log.contains(QStringLiteral(" 資料庫類型 SQL_DB"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Password=******;"))) << log.toStdString();
}

TEST_F(InitGCNTTest, WithoutAStoredConnectionStringTheProgramStopsWithAMessage) {
    stopsWithItsMessage(InitGCNT(site, session));
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_EQ(script->boxes[0].text, QStringLiteral("未設定連線字串!\r\n請系統管理人員檢查主選單系統設定"));
    EXPECT_EQ(script->boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(script->boxes[0].title, QStringLiteral("總部應收帳款月報表"));
}

// A store that cannot be read is not an empty one: the stop says which file cannot be read and
// why, and the error log keeps it for the administrator.
TEST_F(InitGCNTTest, AStoreThatCannotBeReadStopsWithItsPlaceNotAsIfEmpty) {
    storeConnection(QStringLiteral("Provider=SQLite;Data Source=/data/main.db"), QStringLiteral("pw"));
    // Overwrites the store, after storeConnection wrote a valid entry, with bytes that do not
    // parse, so the stop must come from the failed read and name the file.
    writeFile(settingsStorePath(), QByteArray("\x00\x01\xff\xfe[SYS\n\x80\x81=\n", 12));

    stopsWithItsMessage(InitGCNT(site, session));

    const QString said = QStringLiteral("設定檔 ") + settingsStorePath() + QStringLiteral(" 的內容格式錯誤, 無法讀取");
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_EQ(script->boxes[0].text, QStringLiteral("無法讀取連線設定!\r\n") + said +
                                         QStringLiteral("\r\n請系統管理人員檢查主選單系統設定"));
    EXPECT_EQ(script->boxes[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(fromCp950(readAll(install.errFile())).contains(said));
}

TEST_F(InitGCNTTest, AConnectionThatCannotBeMadeStopsTheProgramWithoutShowingThePassword) {
    storeConnection(QStringLiteral("Provider=SQLite;Data Source=") + install.root() + QStringLiteral("/missing.db"),
                    QStringLiteral("Top$ecret"));

    stopsWithItsMessage(InitGCNT(site, session));

    // The stop depends on the network: with it up, a critical box shows the connection string with
    // the password masked; with it down, a prompt answered "N" names the network as the reason.
    if (networkIsUp()) {
        ASSERT_EQ(script->boxes.size(), 1);
        EXPECT_EQ(script->boxes[0].text, QStringLiteral("連線失敗!\r\nProvider=SQLite;Data Source=") + install.root() +
                                             QStringLiteral("/missing.db;Password=******;\r\n"));
        EXPECT_EQ(script->boxes[0].icon, MsgIcon::Critical);
    } else {
        ASSERT_EQ(script->sures.size(), 1);
        EXPECT_EQ(script->sures[0].msg, QStringLiteral("連線失敗!\r\n[原因]網路已斷線, 請檢查集線器/路由器!!"));
        EXPECT_EQ(script->sures[0].pvReturn, QStringLiteral("N"));
        EXPECT_EQ(script->sures[0].title, QString());
    }
    // The activity log holds exactly three Retry count lines for the failed connection.
    EXPECT_EQ(fromCp950(readAll(install.logFile())).count(QStringLiteral("Retry count")), 3);
    const QString err = fromCp950(readAll(install.errFile()));
    EXPECT_TRUE(err.contains(QStringLiteral("Password=******;")));
    EXPECT_TRUE(err.contains(QStringLiteral("找不到資料庫檔案"))) << err.toStdString();  // the reason
    // The error log keeps the masked string and the reason, but never the password itself.
    EXPECT_FALSE(err.contains(QStringLiteral("Top$ecret")));
}

// A stored password holding the string's own delimiters stays one value: the dialect is the
// stored string's and the activity log shows none of the password.
class InitGCNTPasswords : public InitGCNTTest, public ::testing::WithParamInterface<const char*> {};

// Each password holds characters that delimit or quote a connection string;
// "x;Provider=PostgreSQL" would change the dialect if the password were split, so Dialect::Other
// shows it stayed one value.
TEST_P(InitGCNTPasswords, KeepTheDialectAndStayOutOfTheLog) {
    const QString password = QString::fromUtf8(GetParam());
    TestDatabase db(Engine::SQLite);
    storeConnection(db.connectionString(), password);

    EXPECT_TRUE(InitGCNT(site, session).connected);

    EXPECT_EQ(session.dialect.kind, Dialect::Other);
    const QString log = fromCp950(readAll(install.logFile()));
    EXPECT_TRUE(log.contains(QStringLiteral("連線 ") + db.connectionString() + QStringLiteral(";Password=******; 資料庫類型 SQL_DB")))
        << log.toStdString();
    EXPECT_TRUE(script->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Passwords, InitGCNTPasswords,
                         ::testing::Values("a;b", "x;Provider=PostgreSQL", "a\"b", " a ", "a'b\"c;"));

}  // namespace
