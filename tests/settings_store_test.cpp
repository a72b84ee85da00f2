#include "TestSupport.h"

#include "db/Encrypt.h"
#include "platform/text/SettingsStore.h"
#include "startup/Failure.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

using namespace vrm;
using vrm::test::TempInstall;

namespace {

bool ownerOnly(const QString& path) {
    const QFile::Permissions p = QFile::permissions(path);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    return (p & others) == 0 && p.testFlag(QFile::ReadOwner) && p.testFlag(QFile::WriteOwner);
}

TEST(SettingsStore, KeepsValuesPerApplicationSectionAndKeyInAPrivateFile) {
    TempInstall install;
    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"), QStringLiteral("none")),
              QStringLiteral("none"));

    SaveSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"), QStringLiteral("QX"));
    SaveSetting(QStringLiteral("ZK_QRV"), QStringLiteral("ADOCntStr"), QStringLiteral("QX"),
                QStringLiteral("Provider=SQLite;Data Source=/data/總部.db"));

    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID")), QStringLiteral("QX"));
    EXPECT_EQ(GetSetting(QStringLiteral("ZK_QRV"), QStringLiteral("ADOCntStr"), QStringLiteral("QX")),
              QStringLiteral("Provider=SQLite;Data Source=/data/總部.db"));
    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID")), QString());
    EXPECT_TRUE(ownerOnly(settingsStorePath()));

    DeleteSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"));
    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID")), QString());
    EXPECT_TRUE(ownerOnly(settingsStorePath()));
}

TEST(SettingsStore, AStoreThatCannotBeWrittenIsAFailure) {
    TempInstall install;
    vrm::test::ScopedEnv config("XDG_CONFIG_HOME", QByteArray("/proc/no-such-folder"));
    EXPECT_THROW(SaveSetting(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("v")),
                 Failure);
}

QString runEditor(const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(QStringLiteral(ZK_SETTINGS_EXE), args);
    p.waitForFinished(10000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(SettingsEditor, AnswersItsVersionAndHelp) {
    int exitCode = -1;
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

    runEditor({QStringLiteral("set-password"), QStringLiteral("QX"), QStringLiteral("Secret_42")});
    const QString stored = GetSetting(QStringLiteral("ZK_QRV"), QStringLiteral("DBPWD"), QStringLiteral("QX"));
    EXPECT_NE(stored, QStringLiteral("Secret_42"));
    EXPECT_EQ(Encrypt(stored, QStringLiteral("ZK_QRV")), QStringLiteral("Secret_42"));

    runEditor({QStringLiteral("delete"), QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID")});
    EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID")), QString());

    int code = 0;
    runEditor({QStringLiteral("frobnicate")}, &code);
    EXPECT_EQ(code, 2);
}

}  // namespace
