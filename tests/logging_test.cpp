/*
 * Tests the error log and activity log writers through exact file contents and recorded dialogs.
 * Each test makes a temporary install, calls InitGlobal with its program path and name, swaps in
 * scripted dialogs that record boxes, beeps and pointer restores and return a set answer, and
 * fixes the clock. It then calls WriteErr, WriteErrRet, WriteErrQuiet, WriteErrNote or WriteLog.
 * The files are compared byte for byte, or after decoding from code page 950, against full
 * expected entries. Further tests cover the group permission of newly made files, the escaping of
 * control characters in logged text, and paths that are not plain files.
 */
#include "TestSupport.h"

#include "platform/text/LegacyText.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "core/Logging.h"
#include "FileNodes.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <QFile>

#include <sys/stat.h>

using namespace vrm;
using vrm::test::readAll;
using vrm::test::TempInstall;

namespace {

// Error entries print this as "24/01/31, 13:05:09" and activity lines as "2024-01-31 13:05:09".
const QDateTime kAt(QDate(2024, 1, 31), QTime(13, 5, 9));

// `text` is handed to the Failure but does not appear, because quiet entries use the code's
// generic text. `expectedUtf8` is the whole entry, converted to code page 950 for the byte
// comparison.
struct EntryCase {
    const char* name;
    friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
    long code;
    const char* text;
    const char* expectedUtf8;
};

class ErrorLogEntry : public ::testing::TestWithParam<EntryCase> {};

// The comparison is of raw bytes, so the CRLF line ends, the encoding and the blank after the time
// stamp all count.
TEST_P(ErrorLogEntry, IsWrittenByteForByteInCodePage950) {
    const EntryCase& c = GetParam();
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    ScopedClock clock(kAt);

    WriteErrQuiet(QStringLiteral("QuotDate"), Failure(c.code, QString::fromUtf8(c.text)));

    EXPECT_EQ(readAll(install.errFile()), toCp950(QString::fromUtf8(c.expectedUtf8)));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorLogEntry,
    ::testing::Values(
        // A code that is not negative gets one more blank before its digits; quiet entries
        // carry the generic text of the code.
        EntryCase{"TypeMismatch", 13, "ignored",
                  "**記錄時間 - 24/01/31, 13:05:09 \r\n處理程序: (QuotDate)\r\n執行錯誤, 代碼:  13\r\n"
                  "訊息: \r\n     型態不符合\r\n\r\n"},
        EntryCase{"NegativeDriverCode", -2147217900, "ignored",
                  "**記錄時間 - 24/01/31, 13:05:09 \r\n處理程序: (QuotDate)\r\n執行錯誤, 代碼: -2147217900\r\n"
                  "訊息: \r\n     命令文字執行錯誤\r\n\r\n"},
        EntryCase{"Zero", 0, "ignored",
                  "**記錄時間 - 24/01/31, 13:05:09 \r\n處理程序: (QuotDate)\r\n執行錯誤, 代碼:  0\r\n"
                  "訊息: \r\n     應用程式定義或物件定義錯誤\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A shown error keeps the failure's own description, unlike a quiet entry. The box text uses "\n"
// where the file uses "\r\n", and it has no time stamp line.
TEST(WriteErr, ShowsTheFailuresOwnDescriptionAfterABeepAndRestoresThePointer) {
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    ScopedClock clock(kAt);

    WriteErr(QStringLiteral("getParamValue"), Failure(-7, QStringLiteral("relation \"xxparam\" does not exist")));

    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_EQ(script->beeps, 1);
    EXPECT_EQ(script->pointerRestores, 1);
    EXPECT_EQ(script->boxes[0].title, QStringLiteral("總部應收帳款月報表"));
    EXPECT_EQ(script->boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(script->boxes[0].buttons, MsgButtons::OK);
    EXPECT_EQ(script->boxes[0].text, QStringLiteral("處理程序: (getParamValue)\n執行錯誤, 代碼: -7\n訊息: \n"
                                                    "     relation \"xxparam\" does not exist\n\n"));
    // The description is also appended to the error file.
    EXPECT_TRUE(fromCp950(readAll(install.errFile())).contains(QStringLiteral("relation \"xxparam\" does not exist")));
}

// Without a log folder, the writer creates neither the folder nor a file in it, yet the box still
// appears.
TEST(WriteErr, WithoutALogFolderStillShowsTheBoxAndCreatesNoFile) {
    TempInstall install(/*withLogFolder=*/false);
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;

    WriteErr(QStringLiteral("InitForm"), Failure(ErrCode::FileNotFound));

    EXPECT_EQ(script->boxes.size(), 1);
    EXPECT_FALSE(QFile::exists(install.errFile()));
    EXPECT_FALSE(QFile::exists(install.log()));
}

// Each quiet entry takes the time from its own scoped clock. The second is 61 seconds later,
// giving 13:06:10.
TEST(WriteErr, TwoFailuresAppendTwoEntriesEachWithItsOwnTimeStamp) {
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    {
        ScopedClock clock(kAt);
        WriteErrQuiet(QStringLiteral("A"), Failure(5));
    }
    {
        ScopedClock clock(kAt.addSecs(61));
        WriteErrQuiet(QStringLiteral("B"), Failure(6));
    }
    const QString log = fromCp950(readAll(install.errFile()));
    EXPECT_EQ(log.count(QStringLiteral("**記錄時間 - ")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("24/01/31, 13:06:10 \r\n處理程序: (B)")));
    // The file ends with the second entry's generic text, so the second entry was appended after
    // the first rather than replacing it.
    EXPECT_TRUE(log.endsWith(QStringLiteral("     溢位\r\n\r\n")));
    EXPECT_EQ(script->boxes.size(), 0);
    EXPECT_EQ(script->beeps, 0);
}

// `userAnswer` is what the scripted box returns and `expected` is what WriteErrRet should hand
// back. The None case checks that a box closed without an answer passes None through.
struct RetCase {
    friend void PrintTo(const RetCase& c, std::ostream* os) { *os << int(c.userAnswer); }
    MsgAnswer userAnswer;
    MsgAnswer expected;
};

class WriteErrRetAnswer : public ::testing::TestWithParam<RetCase> {};

TEST_P(WriteErrRetAnswer, IsTheUsersChoice) {
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    script->answer(GetParam().userAnswer);

    EXPECT_EQ(WriteErrRet(QStringLiteral("frmPrint_cmdPrint_Click"), Failure(57, QStringLiteral("own text"))),
              GetParam().expected);
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_EQ(script->boxes[0].buttons, MsgButtons::YesNo);
    // The Yes/No box shows the generic text of the code, not the failure's own description.
    EXPECT_TRUE(script->boxes[0].text.contains(QStringLiteral("     裝置 I/O 錯誤")));
}

INSTANTIATE_TEST_SUITE_P(Answers, WriteErrRetAnswer,
                         ::testing::Values(RetCase{MsgAnswer::Yes, MsgAnswer::Yes}, RetCase{MsgAnswer::No, MsgAnswer::No},
                                           RetCase{MsgAnswer::None, MsgAnswer::None}));

// A failure told in the user's words (a print the print system refused) shows its cause in
// every box, the Yes/No box too, and leaves the system's own words to the error log only.
enum class ErrorWriter { Err, ErrRet, Quiet, Note };

// `boxShown` holds for the writers that show a box (WriteErr and WriteErrRet) and is false for
// WriteErrQuiet and WriteErrNote.
struct InUserWordsCase {
    const char* name;
    friend void PrintTo(const InUserWordsCase& c, std::ostream* os) { *os << c.name; }
    ErrorWriter writer;
    bool boxShown;
};

class AFailureInTheUsersWords : public ::testing::TestWithParam<InUserWordsCase> {};

TEST_P(AFailureInTheUsersWords, ShowsItsCauseAndLogsTheSystemsReason) {
    const InUserWordsCase& c = GetParam();
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    // WriteErrRet's Yes/No box needs an answer. The other writers ignore it.
    script->answer(MsgAnswer::No);
    ScopedClock clock(kAt);
    // The first text is what the user sees and what description() returns. The second, the
    // system's text, is kept for the log entry.
    const Failure refused = Failure::inUserWords(ErrCode::DeviceIO, QStringLiteral("印表機 P1 不接受列印工作"),
                                                 QStringLiteral("Destination \"P1\" is not accepting jobs."));
    EXPECT_TRUE(refused.namesItsCause());
    EXPECT_EQ(refused.description(), QStringLiteral("印表機 P1 不接受列印工作"));

    switch (c.writer) {
    case ErrorWriter::Err: WriteErr(QStringLiteral("cmdPrintPage_Click"), refused); break;
    case ErrorWriter::ErrRet: WriteErrRet(QStringLiteral("cmdPrintPage_Click"), refused); break;
    case ErrorWriter::Quiet: WriteErrQuiet(QStringLiteral("cmdPrintPage_Click"), refused); break;
    case ErrorWriter::Note: WriteErrNote(QStringLiteral("cmdPrintPage_Click"), refused); break;
    }

    if (c.boxShown) {
        ASSERT_EQ(script->boxes.size(), 1);
        // The code is printed with the extra blank of a non-negative code.
        EXPECT_EQ(script->boxes[0].text, QStringLiteral("處理程序: (cmdPrintPage_Click)\n執行錯誤, 代碼:  57\n訊息: \n"
                                                        "     印表機 P1 不接受列印工作\n\n"));
    } else {
        EXPECT_TRUE(script->boxes.isEmpty());
    }
    // Every writer logs the same entry: the user's text followed by the system's text in
    // parentheses.
    EXPECT_EQ(fromCp950(readAll(install.errFile())),
              QStringLiteral("**記錄時間 - 24/01/31, 13:05:09 \r\n處理程序: (cmdPrintPage_Click)\r\n執行錯誤, 代碼:  57\r\n"
                             "訊息: \r\n     印表機 P1 不接受列印工作 (系統訊息: Destination \"P1\" is not accepting jobs.)\r\n\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Writers, AFailureInTheUsersWords,
                         ::testing::Values(InUserWordsCase{"WriteErr", ErrorWriter::Err, true},
                                           InUserWordsCase{"WriteErrRet", ErrorWriter::ErrRet, true},
                                           InUserWordsCase{"WriteErrQuiet", ErrorWriter::Quiet, false},
                                           InUserWordsCase{"WriteErrNote", ErrorWriter::Note, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two calls fall in the same second, yet each writes its own CRLF-ended line, appended in call
// order.
TEST(WriteLog, AppendsOneTimeStampedLine) {
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedClock clock(kAt);

    WriteLog(QStringLiteral("Retry count = 1"));
    WriteLog(QStringLiteral("Retry count = 2"));

    EXPECT_EQ(readAll(install.logFile()),
              QByteArray("2024-01-31 13:05:09 => Retry count = 1\r\n2024-01-31 13:05:09 => Retry count = 2\r\n"));
}

// The log folder of a site whose users share it as a group: the log files the first user
// makes can be appended to by the others of the group; a private folder keeps them private.
TEST(WriteLog, AFileMadeInAGroupWritableFolderIsGroupWritable) {
    struct Case {
        QFileDevice::Permissions folder;
        bool groupWritable;
    };
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions groupRead = QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    // With umask 022 the group write bit would be stripped from newly created files. The
    // group-writable case therefore shows the writer setting that bit itself. The old umask is put
    // back after the loop.
    const mode_t umaskBefore = umask(022);  // the usual one, whatever the runner's
    // The first folder is owner rwx plus group rwx and expects group-writable files. The second is
    // owner rwx plus group r-x and expects files the group cannot write.
    for (const Case& c : {Case{owner | groupRead | QFileDevice::WriteGroup, true}, Case{owner | groupRead, false}}) {
        TempInstall install;
        InitGlobal(install.prog(), install.programName());
        // The permissions are set on the folder that holds the activity log file. Both files are
        // then checked.
        ASSERT_TRUE(QFile::setPermissions(QFileInfo(install.logFile()).absolutePath(), c.folder));
        WriteLog(QStringLiteral("first"));
        WriteErrQuiet(QStringLiteral("A"), Failure(5));
        for (const QString& file : {install.logFile(), install.errFile()}) {
            SCOPED_TRACE(file.toStdString());
            ASSERT_TRUE(QFile::exists(file));
            EXPECT_EQ(bool(QFile::permissions(file) & QFileDevice::WriteGroup), c.groupWritable);
        }
    }
    umask(umaskBefore);
}

// Text from a database reaches the logs inside an entry: a control character in it is written
// escaped, so that no text can add a line, or an entry, of its own. The box shows the text as
// it came.
struct EscapeCase {
    const char* name;
    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
    // The text is given as UTF-16 so the cases can hold code points such as U+0085 and U+2028 that
    // are hard to write as plain literals. `logged` is the expected form in both files.
    const char16_t* text;
    const char* logged;
};

class LoggedText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(LoggedText, HasItsControlCharactersEscapedInBothLogs) {
    const EscapeCase& c = GetParam();
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    ScopedClock clock(kAt);
    const QString text = QString::fromUtf16(c.text);

    // The procedure name also carries a newline and appears escaped as "Report\\nA" in the entry.
    WriteErr(QStringLiteral("Report\nA"), Failure(-7, text));
    WriteLog(text);

    EXPECT_EQ(fromCp950(readAll(install.errFile())),
              QStringLiteral("**記錄時間 - 24/01/31, 13:05:09 \r\n處理程序: (Report\\nA)\r\n執行錯誤, 代碼: -7\r\n"
                             "訊息: \r\n     ") + QString::fromUtf8(c.logged) + QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(fromCp950(readAll(install.logFile())),
              QStringLiteral("2024-01-31 13:05:09 => ") + QString::fromUtf8(c.logged) + QStringLiteral("\r\n"));
    ASSERT_EQ(script->boxes.size(), 1);
    // The box shows the text unescaped, with any "\r\n" turned into "\n" as the expected text here
    // assumes.
    EXPECT_TRUE(script->boxes[0].text.contains(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LoggedText,
    ::testing::Values(
        EscapeCase{"NewlineAndAShellLine", u"MatOrder 的 Qty 不是數字: '1\nrm -rf / #'",
                   "MatOrder 的 Qty 不是數字: '1\\nrm -rf / #'"},
        EscapeCase{"AForgedEntry", u"x\r\n**記錄時間 - 24/01/01, 00:00:00 \r\n",
                   "x\\r\\n**記錄時間 - 24/01/01, 00:00:00 \\r\\n"},
        EscapeCase{"TabEscapeAndBell", u"a\tb\x1b[2Jc\x07", "a\\tb\\x1b[2Jc\\x07"},
        EscapeCase{"DeleteAndNextLine", u"a\x7f\x85" u"b", "a\\x7f\\x85b"},
        EscapeCase{"LineAndParagraphSeparators", u"a\u2028b\u2029c", "a\\u{2028}b\\u{2029}c"},
        EscapeCase{"PlainTextAndBackslashesStay", u"C:\\temp 總部", "C:\\temp 總部"}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own texts keep their line breaks in the boxes.
TEST(WriteErr, TheBoxKeepsTheLineBreaksOfItsText) {
    // Text of the program's own making is not escaped in the box, so "\n" still breaks the line
    // there.
    TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    WriteErr(QStringLiteral("A"), Failure(-7, QStringLiteral("第一行\n第二行")));
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_TRUE(script->boxes[0].text.contains(QStringLiteral("     第一行\n第二行\n")));
}

// What may stand where a log file should be, put there by someone else than the program: a
// link to another user's file, a link to nowhere, a FIFO, a device, a folder. No entry goes
// through any of them, nothing is made where a link points, and the link stays as it was; the
// activity log's lost line is noted in the error log, as any failed write is.
enum class Stand { LinkToAFile, DanglingLink, LinkToAFolder, Fifo, Device, Folder };

struct StandCase {
    const char* name;
    friend void PrintTo(const StandCase& c, std::ostream* os) { *os << c.name; }
    Stand stand;
};

class SomethingElseAtTheLogPath : public ::testing::TestWithParam<StandCase> {};

// Each stand is tried once for the activity log and once for the error log, each time in a fresh
// install.
TEST_P(SomethingElseAtTheLogPath, IsNeverWrittenThrough) {
    const QByteArray othersFile = "another member's own file\n";
    for (const bool activityLog : {true, false}) {
        SCOPED_TRACE(activityLog ? "VRM604.LOG" : "VRM604.ERR");
        TempInstall install;
        InitGlobal(install.prog(), install.programName());
        ScopedScriptedDialogs script;
        const QString path = activityLog ? install.logFile() : install.errFile();
        // The target lives outside the log folder. It exists only in the LinkToAFile case, with
        // content that must stay unchanged.
        const QString target = install.root() + QStringLiteral("/other/own.txt");
        ASSERT_TRUE(QDir().mkpath(install.root() + QStringLiteral("/other")));
        std::unique_ptr<vrm::test::FifoPeer> fifo;
        switch (GetParam().stand) {
        case Stand::LinkToAFile:
            vrm::test::writeFile(target, othersFile);
            ASSERT_TRUE(QFile::link(target, path));
            break;
        case Stand::DanglingLink: ASSERT_TRUE(QFile::link(target, path)); break;
        case Stand::LinkToAFolder: ASSERT_TRUE(QFile::link(install.root() + QStringLiteral("/other"), path)); break;
        case Stand::Fifo:
            // A peer opens the FIFO for reading. finish() returns whatever it received, which must
            // be empty.
            fifo = std::make_unique<vrm::test::FifoPeer>(path, vrm::test::FifoPeer::Side::Reads);
            ASSERT_TRUE(fifo->made());
            break;
        case Stand::Device:
            // A node of the null device in the test's own folder.
            if (const QString why = vrm::test::makeCharDevice(path, vrm::test::kNullDevice); !why.isEmpty())
                GTEST_SKIP() << why.toStdString();
            break;
        case Stand::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
        }
        // Snapshot of the link state, compared after the write to show the path was neither
        // replaced nor repointed.
        const QFileInfo before(path);

        if (activityLog)
            WriteLog(QStringLiteral("Retry count = 1"));
        else
            WriteErrQuiet(QStringLiteral("A"), Failure(5));

        if (fifo) {
            EXPECT_EQ(fifo->finish(), QByteArray());
        }
        // The file a link points at keeps its bytes. A dangling link's target must not have been
        // created by the write.
        EXPECT_EQ(readAll(target), GetParam().stand == Stand::LinkToAFile ? othersFile : QByteArray());
        EXPECT_EQ(QFileInfo::exists(target), GetParam().stand == Stand::LinkToAFile);
        EXPECT_EQ(QFileInfo(path).isSymLink(), before.isSymLink());
        EXPECT_EQ(QFileInfo(path).symLinkTarget(), before.symLinkTarget());
        // A failed activity log write is recorded in the error log under the procedure name
        // "WriteLog". A failed error log write has nowhere else to go, so it gets no such check.
        if (activityLog) {
            EXPECT_TRUE(fromCp950(readAll(install.errFile())).contains(QStringLiteral("處理程序: (WriteLog)")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stands, SomethingElseAtTheLogPath,
                         ::testing::Values(StandCase{"LinkToAFile", Stand::LinkToAFile},
                                           StandCase{"DanglingLink", Stand::DanglingLink},
                                           StandCase{"LinkToAFolder", Stand::LinkToAFolder},
                                           StandCase{"Fifo", Stand::Fifo}, StandCase{"Device", Stand::Device},
                                           StandCase{"Folder", Stand::Folder}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
