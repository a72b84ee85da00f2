#include "FileNodes.h"
#include "TestSupport.h"

#include "db/Dialect.h"
#include "platform/text/LegacyText.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vrm;
using vrm::test::TempInstall;
using vrm::test::writeFile;

namespace {

TEST(InitGlobal, WithoutASettingsFileTakesTheDefaults) {
    TempInstall install;
    ScopedScriptedDialogs script;

    Site site = InitGlobal(install.prog(), install.programName());

    EXPECT_EQ(site.settingsFile, install.prog() + QStringLiteral("/../DAT/ZKPARAM.INI"));
    EXPECT_EQ(gLogFile, install.prog() + QStringLiteral("/../LOG/VRM604.LOG"));
    EXPECT_EQ(gErrFile, install.prog() + QStringLiteral("/../LOG/VRM604.ERR"));
    EXPECT_EQ(site.dates.calendar, QStringLiteral("YYYY/MM/DD"));
    EXPECT_EQ(site.dates.separator, QStringLiteral("/"));
    EXPECT_EQ(site.amountPicture, QStringLiteral("#,##0"));
    EXPECT_EQ(site.customerName, QString());
    EXPECT_EQ(site.logoFile, QString());
    EXPECT_EQ(site.defaultUser, GetLoginUser().left(20));
    EXPECT_EQ(site.computerName, GetComputerName());
    EXPECT_EQ(QDir::currentPath(), QDir(install.prog()).canonicalPath());
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST(InitGlobal, ReadsTheSettingsOfSectionParam) {
    TempInstall install;
    install.writeIni("[OTHER]\r\nCustName=Wrong\r\n[PARAM]\r\nCustName=Head Office\r\nCalendar=CC/MM/DD\r\n"
                     "DateSep=-\r\nLogoFile=logo.bmp\r\nDefUserID=A123456789012345678901234\r\nAmtFmt=#,##0.00\r\n");
    Site site = InitGlobal(install.prog(), install.programName());
    EXPECT_EQ(site.customerName, QStringLiteral("Head Office"));
    EXPECT_EQ(site.dates.calendar, QStringLiteral("CC/MM/DD"));
    EXPECT_EQ(site.dates.separator, QStringLiteral("-"));
    EXPECT_EQ(site.logoFile, QStringLiteral("logo.bmp"));
    EXPECT_EQ(site.defaultUser, QStringLiteral("A123456789012345678901234"));  // a given DefUserID is not cut
    EXPECT_EQ(site.amountPicture, QStringLiteral("#,##0.00"));
}

TEST(InitGlobal, AnEmptyDefUserIdTakesTheLoginName) {
    TempInstall install;
    install.writeIni("[PARAM]\nDefUserID=\n");
    Site site = InitGlobal(install.prog(), install.programName());
    EXPECT_EQ(site.defaultUser, GetLoginUser().left(20));
    EXPECT_FALSE(site.defaultUser.isEmpty());
}

TEST(InitGlobal, ReadsAChineseCustomerNameFromACodePage950File) {
    TempInstall install;
    install.writeIni("[PARAM]\r\nCustName=" + toCp950(QStringLiteral("台北總公司")) + "\r\n");
    Site site = InitGlobal(install.prog(), install.programName());
    EXPECT_EQ(site.customerName, QStringLiteral("台北總公司"));
}

TEST(InitGlobal, ReadsAUtf8FileWithByteOrderMark) {
    TempInstall install;
    install.writeIni("\xEF\xBB\xBF[PARAM]\nCustName=" + QStringLiteral("高雄分公司").toUtf8() + "\n");
    Site site = InitGlobal(install.prog(), install.programName());
    EXPECT_EQ(site.customerName, QStringLiteral("高雄分公司"));
}

TEST(InitGlobal, AValueOf300CharactersIsCutTo255) {
    TempInstall install;
    install.writeIni("[PARAM]\nCustName=" + QByteArray(300, 'x') + "\n");
    Site site = InitGlobal(install.prog(), install.programName());
    EXPECT_EQ(site.customerName, QString(255, u'x'));
}

// A settings file that is a FIFO is not read (nor waited on): the defaults are taken and the
// run says it has no settings file.
TEST(InitGlobal, ASettingsFileThatIsAFifoIsNotRead) {
    TempInstall install;
    ScopedScriptedDialogs script;
    vrm::test::FifoPeer fifo(install.dat() + QStringLiteral("/ZKPARAM.INI"), vrm::test::FifoPeer::Side::Writes,
                             "[PARAM]\nCustName=FIFO\n");
    ASSERT_TRUE(fifo.made());
    Site site = InitGlobal(install.prog(), install.programName());
    fifo.finish();
    EXPECT_EQ(site.customerName, QString());
    EXPECT_TRUE(script->boxes.isEmpty());
}

// A LogoFile that is no regular file (a FIFO would hold the report's start for good) is noted
// once and not used: the reports show the built-in logo.
TEST(InitGlobal, ALogoFileThatIsNoRegularFileIsNotedAndNotUsed) {
    TempInstall install;
    ScopedScriptedDialogs script;
    const QString logo = install.root() + QStringLiteral("/logo.png");
    vrm::test::FifoPeer fifo(logo, vrm::test::FifoPeer::Side::Writes, "not read");
    ASSERT_TRUE(fifo.made());
    install.writeIni("[PARAM]\nLogoFile=" + logo.toUtf8() + "\n");
    Site site = InitGlobal(install.prog(), install.programName());
    EXPECT_EQ(site.logoFile, QString());
    EXPECT_TRUE(fromCp950(test::readAll(install.errFile()))
                    .contains(QStringLiteral("報表標誌 LogoFile=%1 不是一般檔案, 改用內建標誌").arg(logo)));
    EXPECT_TRUE(script->boxes.isEmpty());

    // A picture that is there is kept; one that is missing stays as before (the built-in logo).
    vrm::test::writeFile(install.root() + QStringLiteral("/real.png"), "x");
    for (const char* name : {"real.png", "missing.png"}) {
        const QString path = install.root() + u'/' + QString::fromLatin1(name);
        install.writeIni("[PARAM]\nLogoFile=" + path.toUtf8() + "\n");
        site = InitGlobal(install.prog(), install.programName());
        EXPECT_EQ(site.logoFile, path);
    }
}

struct TrimCase {
    friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.size; }
    qint64 size;
    bool kept;
};

class LogTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(LogTrim, DeletesALogLargerThan1000KB) {
    TempInstall install;
    writeFile(install.errFile(), QByteArray(GetParam().size, 'e'));
    writeFile(install.logFile(), QByteArray(GetParam().size, 'l'));
    Site site = InitGlobal(install.prog(), install.programName());
    EXPECT_EQ(QFile::exists(install.errFile()), GetParam().kept);
    EXPECT_EQ(QFile::exists(install.logFile()), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Boundary, LogTrim,
                         ::testing::Values(TrimCase{1024000, true}, TrimCase{1024001, false}));

// The trim removes the name in the log folder, never what a link there points to: a link to a
// large file goes, the file stays; a link to a small one stays (and is never written through).
TEST(InitGlobal, TheLogTrimRemovesALinkNotItsTarget) {
    for (const qint64 size : {qint64(1024001), qint64(10)}) {
        SCOPED_TRACE(size);
        TempInstall install;
        const QString target = install.root() + QStringLiteral("/own.txt");
        writeFile(target, QByteArray(size, 'o'));
        ASSERT_TRUE(QFile::link(target, install.logFile()));
        const Site site = InitGlobal(install.prog(), install.programName());
        EXPECT_EQ(QFileInfo(install.logFile()).isSymLink(), size <= 1024000);
        EXPECT_EQ(QFileInfo(target).size(), size);
    }
}

TEST(InitGlobal, AMissingLogFolderDoesNotAffectStartUp) {
    TempInstall install(/*withLogFolder=*/false);
    ScopedScriptedDialogs script;
    install.writeIni("[PARAM]\nAmtFmt=0.0\n");
    Site site = InitGlobal(install.prog(), install.programName());
    EXPECT_EQ(site.amountPicture, QStringLiteral("0.0"));
    EXPECT_TRUE(script->boxes.isEmpty());
}

// An amount picture no report could follow is said once, in the error log, and the usual
// picture is used: the reports go on.
TEST(InitGlobal, AnUnreadableAmountPictureIsLoggedOnceAndReplaced) {
    TempInstall install;
    ScopedScriptedDialogs script;
    install.writeIni("[PARAM]\nAmtFmt=#,##0;(#,##0)\n");
    Site site = InitGlobal(install.prog(), install.programName());
    EXPECT_EQ(site.amountPicture, QStringLiteral("#,##0"));
    EXPECT_TRUE(script->boxes.isEmpty());
    const QString log = fromCp950(test::readAll(install.errFile()));
    EXPECT_TRUE(log.contains(QStringLiteral("InitGlobal"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("AmtFmt=#,##0;(#,##0)"))) << log.toStdString();

    install.writeIni("[PARAM]\nAmtFmt=$#,##0\n");
    site = InitGlobal(install.prog(), install.programName());
    EXPECT_EQ(site.amountPicture, QStringLiteral("$#,##0"));
}

// A calendar code that cannot show and read a date would refuse every date typed: it is said
// once and the usual calendar is used. Codes of the table and full pictures are kept.
TEST(InitGlobal, AnUnusableCalendarIsLoggedOnceAndReplaced) {
    struct CalendarCase {
        const char* code;
        const char* used;
    };
    for (const CalendarCase& c : {CalendarCase{"XYZ", "YYYY/MM/DD"}, CalendarCase{"YYYY/MM/MM", "YYYY/MM/DD"},
                                  CalendarCase{"民國CC年MM月", "YYYY/MM/DD"}, CalendarCase{"DD.MM.YYYY", "DD.MM.YYYY"},
                                  CalendarCase{"CCMMDD", "CCMMDD"}, CalendarCase{"YYYY/MM", "YYYY/MM"}}) {
        SCOPED_TRACE(c.code);
        TempInstall install;
        ScopedScriptedDialogs script;
        install.writeIni(QByteArray("[PARAM]\nCalendar=") + c.code + "\n");
        const Site site = InitGlobal(install.prog(), install.programName());
        EXPECT_EQ(site.dates.calendar, QString::fromUtf8(c.used));
        const QString log = fromCp950(test::readAll(install.errFile()));
        EXPECT_EQ(log.contains(QStringLiteral("Calendar=") + QString::fromUtf8(c.code)), qstrcmp(c.code, c.used) != 0);
        EXPECT_TRUE(script->boxes.isEmpty());
    }
}

TEST(InitGlobal, AMissingProgramFolderIsLoggedUnderItsLabelAndLeavesTheLaterSettingsEmpty) {
    TempInstall install;
    ScopedScriptedDialogs script;
    Site site = InitGlobal(install.root() + QStringLiteral("/missing"), install.programName());
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_TRUE(script->boxes[0].text.startsWith(QStringLiteral("處理程序: (InitGlobal)")));
    EXPECT_EQ(site.dates.calendar, QString());
    EXPECT_EQ(site.defaultUser, QString());
}

}  // namespace
