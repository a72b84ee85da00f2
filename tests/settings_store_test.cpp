/*
 * Tests the settings store: GetSetting, SaveSetting and DeleteSetting keyed by application,
 * section and key, plus the zk-settings editor run as a child process. Each test's TempInstall
 * points the store at a temporary location, which the editor inherits through XDG_CONFIG_HOME.
 * After each write the file must stay readable and writable by its owner only. A store that is a
 * folder, a FIFO, malformed, truncated or unreadable must throw Failure naming its path and cause,
 * never read as empty.
 */
#include "FileNodes.h"
#include "TestSupport.h"

#include "db/Encrypt.h"
#include "platform/text/SettingsStore.h"
#include "core/Failure.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

using namespace vrm;
using vrm::test::TempInstall;

namespace {

// True when the group and others have no bits and the owner can read and write; the owner's
// execute bit may go either way.
bool ownerOnly(const QString& path) {
    const QFile::Permissions p = QFile::permissions(path);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    return (p & others) == 0 && p.testFlag(QFile::ReadOwner) && p.testFlag(QFile::WriteOwner);
}

TEST(SettingsStore, KeepsValuesPerApplicationSectionAndKeyInAPrivateFile) {
    TempInstall install;
    // A missing key yields the default passed in, here "none".
    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"), QStringLiteral("none")),
              QStringLiteral("none"));

    SaveSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"), QStringLiteral("QX"));
    // A value holding a non-ASCII path must come back byte for byte.
    SaveSetting(QStringLiteral("ZK_QRV"), QStringLiteral("ADOCntStr"), QStringLiteral("QX"),
                QStringLiteral("Provider=SQLite;Data Source=/data/總部.db"));

    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID")), QStringLiteral("QX"));
    EXPECT_EQ(GetSetting(QStringLiteral("ZK_QRV"), QStringLiteral("ADOCntStr"), QStringLiteral("QX")),
              QStringLiteral("Provider=SQLite;Data Source=/data/總部.db"));
    // A missing key with no default reads as an empty QString.
    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID")), QString());
    // Checked after a save and again after a delete, since each rewrite of the file must keep the
    // owner-only mode.
    EXPECT_TRUE(ownerOnly(settingsStorePath()));

    DeleteSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"));
    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID")), QString());
    EXPECT_TRUE(ownerOnly(settingsStorePath()));
}

TEST(SettingsStore, AStoreThatCannotBeWrittenIsAFailure) {
    TempInstall install;
    // No folder can be created under /proc, so the store cannot be written and SaveSetting must
    // throw.
    vrm::test::ScopedEnv config("XDG_CONFIG_HOME", QByteArray("/proc/no-such-folder"));
    EXPECT_THROW(SaveSetting(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("v")),
                 Failure);
}

// A store the program cannot read is a failure that says so and where the store is; it is never
// taken for an empty store (which would read as "no connection string set"), nor waited on.
enum class Store { Folder, Fifo, Garbage, CutShort, NoReadPermission };

struct UnreadableCase {
    const char* name;
    friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
    // Which kind of unreadable store the case sets up at the store's path.
    Store store;
    // Expected cause, which follows the path in the Failure's description.
    const char* says;
};

class UnreadableStore : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableStore, IsAFailureThatNamesTheStore) {
    const UnreadableCase& c = GetParam();
    TempInstall install;
    const QString path = settingsStorePath();
    // Only the parent folder is made here, so each case decides what sits at the store's own path.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // A well-formed store with one value: group [SYS], key ZK\\APID, read by GetSetting(SYS, ZK,
    // APID).
    const QByteArray valid = "[SYS]\nZK\\APID=QX\n";
    std::unique_ptr<vrm::test::FifoPeer> fifo;
    switch (c.store) {
    case Store::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
    case Store::Fifo:
        // The peer writes well-formed content into the FIFO, so the refusal comes from the file's
        // kind, not its content.
        fifo = std::make_unique<vrm::test::FifoPeer>(path, vrm::test::FifoPeer::Side::Writes, valid);
        ASSERT_TRUE(fifo->made());
        break;
    case Store::Garbage: vrm::test::writeFile(path, QByteArray("\x00\x01\xff\xfe[SYS\n\x80\x81=\n", 12)); break;
    // Well-formed content followed by an unclosed section header.
    case Store::CutShort: vrm::test::writeFile(path, valid + "[ZK_Q"); break;
    case Store::NoReadPermission:
        // Permission bits do not stop root from reading, so the case cannot fail as intended and
        // is skipped.
        if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
        vrm::test::writeFile(path, valid);
        // An empty permission set removes every bit, owner read included.
        ASSERT_TRUE(QFile::setPermissions(path, {}));
        break;
    }

    QString said;
    try {
        // Any value returned means the store was taken as readable, which fails the case.
        const QString value = GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"));
        ADD_FAILURE() << "read as " << value.toStdString();
    } catch (const Failure& f) {
        said = f.description();
    }
    // Fixed prefix, then the store's path, then the case's cause.
    EXPECT_EQ(said, QStringLiteral("設定檔 %1 %2").arg(path, QString::fromUtf8(c.says)));
    // Writing is refused as well rather than waiting on a FIFO or replacing what is there.
    if (c.store == Store::Folder || c.store == Store::Fifo) {
        EXPECT_THROW(SaveSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"), QStringLiteral("QX")),
                     Failure);
    }
    // Ends the writing peer after both checks.
    if (fifo) fifo->finish();
}

INSTANTIATE_TEST_SUITE_P(
    Stores, UnreadableStore,
    ::testing::Values(UnreadableCase{"Folder", Store::Folder, "不是一般檔案, 無法讀取"},
                      UnreadableCase{"Fifo", Store::Fifo, "不是一般檔案, 無法讀取"},
                      UnreadableCase{"Garbage", Store::Garbage, "的內容格式錯誤, 無法讀取"},
                      UnreadableCase{"CutShort", Store::CutShort, "的內容格式錯誤, 無法讀取"},
                      UnreadableCase{"NoReadPermission", Store::NoReadPermission, "沒有讀取權限, 無法讀取"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the editor with args, waits up to ten seconds, stores its exit code if asked, and returns
// trimmed standard output.
QString runEditor(const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(QStringLiteral(ZK_SETTINGS_EXE), args);
    p.waitForFinished(10000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(SettingsEditor, AnswersItsVersionAndHelp) {
    int exitCode = -1;
    // The expected text joins "zk-settings " to the VRM_PROJECT_VERSION macro at compile time.
    EXPECT_EQ(runEditor({QStringLiteral("--version")}, &exitCode), QStringLiteral("zk-settings " VRM_PROJECT_VERSION));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(runEditor({QStringLiteral("--help")}, &exitCode).startsWith(QStringLiteral("Usage: zk-settings")));
    EXPECT_EQ(exitCode, 0);
}

TEST(SettingsEditor, WritesWhatTheProgramReadsIncludingAScrambledPassword) {
    TempInstall install;  // the child inherits this store through XDG_CONFIG_HOME
    runEditor({QStringLiteral("set"), QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID"),
               QStringLiteral("王小明")});
    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID")), QStringLiteral("王小明"));
    EXPECT_EQ(runEditor({QStringLiteral("get"), QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID")}),
              QStringLiteral("王小明"));

    // The password is kept under ZK_QRV/DBPWD/QX. Applying Encrypt with key ZK_QRV to the stored
    // value gives the plain password back.
    runEditor({QStringLiteral("set-password"), QStringLiteral("QX"), QStringLiteral("Secret_42")});
    const QString stored = GetSetting(QStringLiteral("ZK_QRV"), QStringLiteral("DBPWD"), QStringLiteral("QX"));
    EXPECT_NE(stored, QStringLiteral("Secret_42"));
    EXPECT_EQ(Encrypt(stored, QStringLiteral("ZK_QRV")), QStringLiteral("Secret_42"));

    runEditor({QStringLiteral("delete"), QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID")});
    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID")), QString());

    int code = 0;
    // An unknown command makes the editor exit with code 2.
    runEditor({QStringLiteral("frobnicate")}, &code);
    EXPECT_EQ(code, 2);
}

}  // namespace
