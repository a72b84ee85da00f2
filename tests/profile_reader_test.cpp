/*
 * Checks ReadIni, which returns one key's value from one section of an INI file, against a table
 * of file contents. Each parameterized case writes its raw bytes to ZKPARAM.INI in a fresh
 * temporary directory and compares the returned text with the expected value. The other tests
 * check that a missing file and an empty path both give empty text. They also check that toCp950
 * and fromCp950 round-trip Traditional Chinese.
 */
#include "TestSupport.h"

#include "platform/text/LegacyText.h"
#include "core/InitGlobal.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vrm;

namespace {

struct IniCase {
    const char* name;
    // Makes gtest print a failing case by its name rather than by the bytes of its file.
    friend void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }
    QByteArray file;
    const char* section;
    const char* key;
    const char* expected;
};

// The file's text in UTF-16 with its byte order mark, as Windows' editors save "Unicode".
QByteArray utf16(const char16_t* text, bool littleEndian) {
    // The byte order mark comes first: FF FE for little-endian, FE FF for big-endian.
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const char16_t* c = text; *c; ++c) {
        const char high = char(*c >> 8);
        const char low = char(*c & 0xFF);
        // Each UTF-16 code unit becomes two bytes in the chosen order; '[' (0x005B) gives 5B 00
        // little-endian and 00 5B big-endian.
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

class ReadIniCases : public ::testing::TestWithParam<IniCase> {};

TEST_P(ReadIniCases, ReadsLikeTheWindowsProfileReader) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ZKPARAM.INI");
    vrm::test::writeFile(path, GetParam().file);
    EXPECT_EQ(ReadIni(path, QString::fromUtf8(GetParam().section), QString::fromUtf8(GetParam().key)),
              QString::fromUtf8(GetParam().expected));
}

// Case names become test name suffixes, so each must be unique. CutAtNul passes an explicit length
// of 15 so the NUL and "cd" reach the file. FirstSectionWins expects "" because the second [PARAM]
// is never searched.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIniCases,
    ::testing::Values(
        IniCase{"Plain", "[PARAM]\r\nAmtFmt=#,##0\r\n", "PARAM", "AmtFmt", "#,##0"},
        IniCase{"NamesIgnoreCase", "[param]\nAMTFMT=x\n", "PARAM", "AmtFmt", "x"},
        IniCase{"FirstKeyWins", "[PARAM]\nA=1\nA=2\n", "PARAM", "A", "1"},
        IniCase{"FirstSectionWins", "[PARAM]\nB=1\n[PARAM]\nA=2\n", "PARAM", "A", ""},
        IniCase{"BlanksAroundDropped", "[ PARAM ]\n  A  =  a b \t\n", "PARAM", "A", "a b"},
        IniCase{"EnclosingQuotesRemoved", "[PARAM]\nA=\" x \"\nB='y'\nC=\"z'\n", "PARAM", "A", " x "},
        IniCase{"MismatchedQuotesKept", "[PARAM]\nC=\"z'\n", "PARAM", "C", "\"z'"},
        IniCase{"KeyInOtherSection", "[OTHER]\nA=1\n[PARAM]\n", "PARAM", "A", ""},
        IniCase{"MissingSection", "A=1\n", "PARAM", "A", ""},
        IniCase{"EmptyValue", "[PARAM]\nA=\n", "PARAM", "A", ""},
        IniCase{"EqualsInValue", "[PARAM]\nGCNT=Provider=SQLite;Data Source=a.db\n", "PARAM", "GCNT",
                "Provider=SQLite;Data Source=a.db"},
        IniCase{"CutAtNul", QByteArray("[PARAM]\nA=ab\0cd\n", 15), "PARAM", "A", "ab"},
        IniCase{"Utf8", "[PARAM]\nA=\xE7\xB8\xBD\xE5\x85\xAC\xE5\x8F\xB8\n", "PARAM", "A", "總公司"},
        IniCase{"Utf16LittleEndian", utf16(u"[PARAM]\r\nCustName=總公司\r\n", true), "PARAM", "CustName", "總公司"},
        IniCase{"Utf16BigEndian", utf16(u"[PARAM]\r\nCustName=總公司\r\n", false), "PARAM", "CustName", "總公司"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadIni, AMissingFileGivesEmptyText) {
    EXPECT_EQ(ReadIni(QStringLiteral("/nonexistent/ZKPARAM.INI"), QStringLiteral("PARAM"), QStringLiteral("A")),
              QString());
    // An empty path is handled the same way as a missing file: it gives a null QString, not an
    // error.
    EXPECT_EQ(ReadIni(QString(), QStringLiteral("PARAM"), QStringLiteral("A")), QString());
}

TEST(LegacyText, RoundTripsTraditionalChineseAndReplacesWhatCodePage950Lacks) {
    EXPECT_EQ(fromCp950(toCp950(QStringLiteral("總部應收帳款月報表"))), QStringLiteral("總部應收帳款月報表"));
    // The emoji is one character made of a surrogate pair, yet it becomes a single '?'.
    EXPECT_EQ(toCp950(QStringLiteral("a😀b")), QByteArray("a?b"));
}

}  // namespace
