/*
 * Checks the message catalogue. LocalMsg and ZKMSG look up a text by key in a catalogue database
 * in the program folder and replace the %%1 to %%3 placeholders with the values given. The fixture
 * installs a catalogue with a few keys plus one null text and loads the settings. TearDown resets
 * the global connection gMsgCnn so each test opens its own. InitMsgDB must succeed before lookups
 * find anything. When it fails, one box is shown, and later lookups give back their key and write
 * to the error file instead.
 */
#include "DbTestSupport.h"
#include "TestSupport.h"

#include "platform/engine/ConnectionString.h"
#include "platform/text/LegacyText.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "db/MessageCatalogue.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace vrm;
using namespace vrm::test;

namespace {

// A catalogue file in the program folder, made as the suite's tools make one.
class Catalogue : public ::testing::Test {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;

    void SetUp() override {
        // The texts cover three placeholders, one placeholder used twice, and a placeholder
        // between plain text.
        installCatalogue(install, {{QStringLiteral("ProgStopRun"), QStringLiteral("程式停止執行")},
                                   {QStringLiteral("Two"), QStringLiteral("從 %%1 到 %%2 (%%3)")},
                                   {QStringLiteral("Twice"), QStringLiteral("%%1 與 %%1")},
                                   {QStringLiteral("Chain"), QStringLiteral("a %%1 b")}});
        // The catalogue file is opened directly to add a row whose text is null, for the NullText
        // case.
        AdoConnection file;
        file.connectionString = QStringLiteral("Provider=SQLite;Data Source=") + install.prog() + QStringLiteral("/ZKMSG.MDB");
        file.open();
        file.execute(QStringLiteral("insert into Msg (MsgID, MsgText) values ('Nothing', NULL)"));
        // Settings are loaded only after the catalogue file exists, so InitMsgDB can open it
        // later.
        site = InitGlobal(install.prog(), install.programName());
    }
    // Without this reset, the connection opened by one test would carry over into the next.
    void TearDown() override { gMsgCnn.reset(); }
    Site site;
};

// An unset optional means no substitute is passed for that placeholder.
struct LookupCase {
    const char* name;
    const char* msgID;
    std::optional<QString> first, second, third;
    const char* expected;
    // Lets gtest print a case by its name alone.
    friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
};

class CatalogueLookups : public Catalogue, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(CatalogueLookups, FillThePlaceholdersInOrder) {
    ASSERT_TRUE(InitMsgDB(site));
    const LookupCase& c = GetParam();
    // Both lookup functions must give the same text for the same key and values.
    EXPECT_EQ(LocalMsg(QString::fromUtf8(c.msgID), c.first, c.second, c.third), QString::fromUtf8(c.expected));
    EXPECT_EQ(ZKMSG(QString::fromUtf8(c.msgID), c.first, c.second, c.third), QString::fromUtf8(c.expected));
    // No lookup case, including an absent key, may show a box once the catalogue is open.
    EXPECT_TRUE(script->boxes.isEmpty());
}

const QString x = QStringLiteral("x");
const QString y = QStringLiteral("y");

// The lambda names each generated test after the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueLookups,
    ::testing::Values(
        LookupCase{"Plain", "ProgStopRun", {}, {}, {}, "程式停止執行"},
        LookupCase{"NoSubstitutesKeepPlaceholders", "Two", {}, {}, {}, "從 %%1 到 %%2 (%%3)"},
        LookupCase{"FirstAndSecond", "Two", x, y, {}, "從 x 到 y (%%3)"},
        LookupCase{"AllThree", "Two", x, y, QStringLiteral("z"), "從 x 到 y (z)"},
        LookupCase{"OnlySecondIsNotUsed", "Two", {}, y, {}, "從 %%1 到 %%2 (%%3)"},
        LookupCase{"PlaceholderTwice", "Twice", x, {}, {}, "x 與 x"},
        LookupCase{"InsertedTextIsSearchedAgain", "Chain", QStringLiteral("%%2"), y, {}, "a y b"},
        LookupCase{"NullText", "Nothing", x, {}, {}, ""},
        LookupCase{"KeyAbsent", "NoSuchKey", x, {}, {}, "NoSuchKey"},
        LookupCase{"KeyWithApostrophe", "It's", {}, {}, {}, "It's"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Catalogue, ANamedCatalogueFileIsTakenFromTheSettings) {
    // The file is renamed and the ini names the new file, so InitMsgDB can only find it through
    // the setting.
    QFile::rename(install.prog() + QStringLiteral("/ZKMSG.MDB"), install.prog() + QStringLiteral("/MSG2.DB"));
    install.writeIni("[PARAM]\nZKMSG=MSG2.DB\n");
    // Settings are reloaded so the rewritten ini takes effect.
    site = InitGlobal(install.prog(), install.programName());
    ASSERT_TRUE(InitMsgDB(site));
    EXPECT_EQ(LocalMsg(QStringLiteral("ProgStopRun")), QStringLiteral("程式停止執行"));
}

TEST_F(Catalogue, WithoutTheFileOneBoxThenEveryLookupGivesItsKeyAndIsLoggedQuietly) {
    QFile::remove(install.prog() + QStringLiteral("/ZKMSG.MDB"));
    EXPECT_FALSE(InitMsgDB(site));
    ASSERT_EQ(script->boxes.size(), 1);
    // The box text carries the full path that was tried.
    EXPECT_EQ(script->boxes[0].text, QStringLiteral("Error Open MSGDB:") + install.prog() + QStringLiteral("/ZKMSG.MDB"));
    EXPECT_EQ(script->boxes[0].icon, MsgIcon::Information);

    EXPECT_EQ(LocalMsg(QStringLiteral("ProgStopRun")), QStringLiteral("ProgStopRun"));
    EXPECT_EQ(ZKMSG(QStringLiteral("Connect_ZKMENU_Fail"), QStringLiteral("x")), QStringLiteral("Connect_ZKMENU_Fail"));
    // Later lookups add no box; each one writes a single entry to the error file under its own
    // name instead.
    EXPECT_EQ(script->boxes.size(), 1);
    const QString err = fromCp950(readAll(install.errFile()));
    EXPECT_EQ(err.count(QStringLiteral("處理程序: (LocalMsg)")), 1);
    EXPECT_EQ(err.count(QStringLiteral("處理程序: (ZKMSG)")), 1);
}

TEST_F(Catalogue, AFileThatIsNoDatabaseIsLoggedUnderInitMsgDB) {
    // The file exists but holds plain bytes, so opening it fails in a different way than a missing
    // file.
    writeFile(install.prog() + QStringLiteral("/ZKMSG.MDB"), QByteArray("not a database at all"));
    EXPECT_FALSE(InitMsgDB(site));
    ASSERT_EQ(script->boxes.size(), 1);
    // This failure is reported under InitMsgDB's own name, not as the open error for a missing
    // file.
    EXPECT_TRUE(script->boxes[0].text.startsWith(QStringLiteral("處理程序: (InitMsgDB)")));
}

}  // namespace
