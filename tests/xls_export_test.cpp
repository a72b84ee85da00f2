// The export lines as Excel 97-2003 workbooks, through the workbook driver, read back with the
// independent reader python3-xlrd: new workbooks, the two templates made by other programs,
// sheets that overflow, damaged templates and folders that cannot be written.

#include "FileNodes.h"
#include "ReadOnlyFolder.h"
#include "TestSupport.h"
#include "XlsReader.h"

#include "db/Dialect.h"
#include "sheet/ReportSheet.h"
#include "sheet/XlsExport.h"
#include "sheet/XlsWidth.h"
#include "core/Failure.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace vrm;
using namespace vrm::test;

namespace {

// Builds the column names a new workbook's first row is expected to hold, counting from first:
// fNames(3, 0) gives F0, F1, F2. The tests always start new workbooks at F0.
QStringList fNames(int count, int first) {
    QStringList names;
    for (int i = 0; i < count; ++i) names << QStringLiteral("F%1").arg(first + i);
    return names;
}

// A row as xlrd gives it: cells up to the last one that holds text.
QStringList trimmedRow(QStringList cells) {
    while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
    return cells;
}

// Members are built in declaration order, so install exists before SetUp reads its program folder.
// The scripted dialogs record every confirmation (sures) and message box (boxes) the export
// raises, so the tests can check them instead of waiting on a user.
class XlsExport : public ::testing::Test {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    QTemporaryDir out;
    ReportSheet sheet;
    Site site;

    void SetUp() override {
        // The program name is set after InitGlobal, so it replaces whatever InitGlobal derived
        // from the install.
        site = InitGlobal(install.prog(), install.programName());
        site.programName = QStringLiteral("VRM604");
    }
    // The separator "|;" is set after ResetPage and before any line is added: cells are split at |
    // and ; ends a line, as kLines are written. fill(4, …) therefore gives four cells per line,
    // with missing ones left empty.
    void fill(int columns, const QStringList& lines) {
        sheet.ResetPage(columns);
        sheet.document.setDocTableSep(QStringLiteral("|;"));
        for (const QString& line : lines) sheet.addExportLine(line);
    }
    // On a failed read the error from xlrd is recorded as a non-fatal failure and an empty list
    // comes back, so the caller's ASSERT on the sheet count stops the test.
    QList<XlsSheet> read(const QString& path) {
        QString error;
        const std::optional<QList<XlsSheet>> sheets = readWithXlrd(path, &error);
        EXPECT_TRUE(sheets) << error.toStdString();
        return sheets.value_or(QList<XlsSheet>());
    }
    QString target(const char* name = "report.xls") const { return out.filePath(QString::fromUtf8(name)); }
    // The template is looked for as Report.xls in the install's program folder, and the
    // damaged-template test expects that very path in its message. An ASSERT here ends only this
    // helper, not the calling test.
    void installTemplate(const char* fixture) const {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VRM_FIXTURES_DIR "/") + QString::fromUtf8(fixture),
                                install.prog() + QStringLiteral("/Report.xls")));
    }
    QStringList filesIn(const QString& folder) const {
        // Hidden files are listed too, so a temporary or partial file left beside the output would
        // show up and fail the checks that expect report.xls alone.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// A store heading, a period line, a header row and a data row ending in ';', a row padded with
// blanks, an empty line and a total. The apostrophe and the CJK text exercise quoting and Unicode.
const QStringList kLines{QStringLiteral("分店：S01"), QStringLiteral("統計期間：2026/01/01  -至- 2026/01/03"),
                         QStringLiteral("物料名|單價|1|2|3|總數|合計;"), QStringLiteral("Baker's 酵母|35|10||4|14|1,490;"),
                         QStringLiteral("  前後空白  |  x;"), QString(), QStringLiteral("總金額：1,490")};

TEST_F(XlsExport, ANewWorkbookHoldsTheColumnNamesThenTheLinesAsTrimmedText) {
    fill(35, kLines);
    ASSERT_TRUE(writeXls(sheet, target()));
    const QList<XlsSheet> book = read(target());
    ASSERT_EQ(book.size(), 1);
    EXPECT_EQ(book.at(0).name, QStringLiteral("REPORT"));
    // The column-name row comes before the seven lines, so there are 8 rows and line i lands on
    // row i + 1. Baker's, the fourth line, is therefore row 4.
    ASSERT_EQ(book.at(0).rows.size(), 1 + kLines.size());
    EXPECT_EQ(book.at(0).rows.at(0), fNames(35, 0));
    EXPECT_EQ(trimmedRow(book.at(0).rows.at(1)), QStringList{QStringLiteral("分店：S01")});
    EXPECT_EQ(trimmedRow(book.at(0).rows.at(4)),
              (QStringList{QStringLiteral("Baker's 酵母"), QStringLiteral("35"), QStringLiteral("10"), QString(),
                           QStringLiteral("4"), QStringLiteral("14"), QStringLiteral("1,490")}));
    // Blanks around cells are trimmed: "  前後空白  " becomes 前後空白 and "  x" becomes x.
    EXPECT_EQ(trimmedRow(book.at(0).rows.at(5)), (QStringList{QStringLiteral("前後空白"), QStringLiteral("x")}));
    // The empty line still takes a row, with no text in it.
    EXPECT_EQ(trimmedRow(book.at(0).rows.at(6)), QStringList());
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("report.xls")});
}

// The statements are those the suite's programs have always sent the driver, to the blank;
// the workbook's connection is watched for the last one run.
TEST_F(XlsExport, TheStatementsAreWrittenAsTheSuiteAlwaysWroteThem) {
    // With 4 columns, the second line gives the trimmed name with its apostrophe doubled, a lone '
    // that quoted becomes '''', and two empty cells: the blank third cell and the missing fourth.
    const QStringList lines{QStringLiteral("x"), QStringLiteral("  Baker's 酵母 |'|  ;")};
    fill(4, lines);
    QString last;
    const StatementWatch watch = [&last](const QString& statement) { last = statement; };
    ASSERT_TRUE(writeXls(sheet, target(), watch));
    // A new workbook is filled by a bare insert into [REPORT], with no column list.
    EXPECT_EQ(last, QStringLiteral("insert into  [REPORT]  values   ('Baker''s 酵母' ,'''' ,'' ,'')"));

    installTemplate("Report-xlwt.xls");
    // A copy of the template is filled through [REPORT$] with named columns, and these start at F1
    // where a new workbook's names start at F0.
    ASSERT_TRUE(exportXls(sheet, target("from-template.xls"), site.programFolder, watch));
    EXPECT_EQ(last, QStringLiteral("insert into  [REPORT$]  ([F1] ,[F2] ,[F3] ,[F4]) values  "
                                   "('Baker''s 酵母' ,'''' ,'' ,'')"));
    // No confirmation is asked on either path.
    EXPECT_TRUE(script->sures.isEmpty());
}

TEST_F(XlsExport, AnEmptyExportGivesTheColumnNamesOnly) {
    fill(10, {});
    ASSERT_TRUE(writeXls(sheet, target()));
    const QList<XlsSheet> book = read(target());
    ASSERT_EQ(book.size(), 1);
    EXPECT_EQ(book.at(0).rows, QList<QStringList>{fNames(10, 0)});
}

TEST_F(XlsExport, LinesBeyondOneSheetContinueOnTheNextUnderTheSameColumnNames) {
    QStringList lines;
    for (int i = 0; i < 70000; ++i) lines << QStringLiteral("第%1列|%2;").arg(i).arg(i % 97);
    fill(3, lines);
    ASSERT_TRUE(writeXls(sheet, target()));
    const QList<XlsSheet> book = read(target());
    ASSERT_EQ(book.size(), 2);
    EXPECT_EQ(book.at(0).name, QStringLiteral("REPORT"));
    EXPECT_EQ(book.at(1).name, QStringLiteral("REPORT2"));
    // One sheet holds 65,536 rows, and the first is the column names. That leaves 65,535 lines (0
    // to 65,534) on REPORT and 70,000 − 65,535 = 4,465 lines, plus the names again, on REPORT2.
    ASSERT_EQ(book.at(0).rows.size(), 65536);
    ASSERT_EQ(book.at(1).rows.size(), 1 + 70000 - 65535);
    EXPECT_EQ(book.at(1).rows.at(0), fNames(3, 0));
    EXPECT_EQ(book.at(0).rows.last().value(0), QStringLiteral("第65534列"));
    EXPECT_EQ(book.at(1).rows.at(1).value(0), QStringLiteral("第65535列"));
    EXPECT_EQ(book.at(1).rows.last().value(0), QStringLiteral("第69999列"));
}

struct TemplateCase {
    const char* fixture;
    // Name of the template's second sheet, which must come through unchanged.
    QString otherSheet;
    int templateRows;  // used rows of REPORT in the template
};

class XlsTemplates : public XlsExport, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(XlsTemplates, TheLinesFollowTheLastUsedRowOfACopyOfTheTemplate) {
    installTemplate(GetParam().fixture);
    const QString templatePath = install.prog() + QStringLiteral("/Report.xls");
    // The template's bytes are kept so the test can check that the export only read it.
    const QByteArray templateBytes = readAll(templatePath);
    const QList<XlsSheet> before = read(templatePath);
    // An existing output file is expected to be replaced by the copy of the template.
    writeFile(target(), "earlier");
    fill(35, kLines);
    exportXls(sheet, target(), site.programFolder);
    EXPECT_EQ(readAll(templatePath), templateBytes);
    EXPECT_TRUE(script->sures.isEmpty());

    const QList<XlsSheet> book = read(target());
    ASSERT_EQ(book.size(), before.size());
    EXPECT_EQ(book.at(1).name, GetParam().otherSheet);
    EXPECT_EQ(book.at(1).rows, before.at(1).rows);
    const QList<QStringList>& rows = book.at(0).rows;
    // The template keeps its used rows, and the 7 lines follow directly: the heading goes to row
    // templateRows and Baker's to row templateRows + 3.
    ASSERT_EQ(rows.size(), GetParam().templateRows + kLines.size());
    for (int r = 0; r < GetParam().templateRows; ++r) EXPECT_EQ(trimmedRow(rows.at(r)), trimmedRow(before.at(0).rows.at(r)));
    EXPECT_EQ(trimmedRow(rows.at(GetParam().templateRows)), QStringList{QStringLiteral("分店：S01")});
    EXPECT_EQ(trimmedRow(rows.at(GetParam().templateRows + 3)).value(0), QStringLiteral("Baker's 酵母"));
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("report.xls")});
    // After an export from a template, the current folder is expected to be the program folder.
    EXPECT_EQ(QDir::currentPath(), QDir(site.programFolder).absolutePath());
}

TEST_P(XlsTemplates, AnEmptyExportGivesAnUnchangedCopy) {
    installTemplate(GetParam().fixture);
    fill(35, {});
    exportXls(sheet, target(), site.programFolder);
    const QList<XlsSheet> book = read(target());
    const QList<XlsSheet> original = read(install.prog() + QStringLiteral("/Report.xls"));
    ASSERT_EQ(book.size(), original.size());
    // With no lines, each sheet of the output must match the template's sheet row for row.
    for (int s = 0; s < book.size(); ++s) EXPECT_EQ(book.at(s).rows, original.at(s).rows);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsTemplates,
                         ::testing::Values(TemplateCase{"Report-libreoffice.xls", QStringLiteral("備註"), 2},
                                           TemplateCase{"Report-xlwt.xls", QStringLiteral("其他"), 2}),
                         [](const ::testing::TestParamInfo<TemplateCase>& info) {
                             // The parameter name is taken from the fixture name, because
                             // GoogleTest names may hold only letters, digits and underscores.
                             return std::string(info.param.fixture).find("xlwt") != std::string::npos ? "Xlwt"
                                                                                                     : "LibreOffice";
                         });

struct WidthCase {
    int days;
    bool withTemplate;
};

class XlsWidths : public XlsExport, public ::testing::WithParamInterface<WidthCase> {};

// The width check says exactly what the driver can write: 252 days (256 columns) are written
// whole, in a new workbook and in a copy of the template alike, and the driver fails on 253.
TEST_P(XlsWidths, TheWidthCheckAgreesWithTheDriver) {
    const auto [days, withTemplate] = GetParam();
    if (withTemplate) installTemplate("Report-xlwt.xls");
    // dayExportColumns gives 4 more columns than days once past 31 (never fewer than 35), so 252
    // days give 256 columns and 253 days give 257.
    fill(dayExportColumns(days), dayReportLines(days));
    const bool fits = xlsWidthProblem(sheet.exportColumns()).isEmpty();
    EXPECT_EQ(fits, days <= 252);
    // exportXls must succeed exactly when the width check passes. When it fails, no output file
    // may be created.
    EXPECT_EQ(exportXls(sheet, target(), site.programFolder), fits);
    if (!fits) {
        EXPECT_FALSE(QFile::exists(target()));
        return;
    }
    const QList<XlsSheet> book = read(target());
    ASSERT_FALSE(book.isEmpty());
    // value() gives an empty list if the sheet has no rows, and the size check below then stops
    // the test.
    const QStringList material = book.at(0).rows.value(book.at(0).rows.size() - 1);
    ASSERT_EQ(material.size(), 256);
    EXPECT_EQ(material.last(), QStringLiteral("3,465"));
    if (!withTemplate) {
        // Only a new workbook starts with the F names; a copy keeps the template's own first rows.
        EXPECT_EQ(book.at(0).rows.at(0), fNames(256, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Edge, XlsWidths,
                         ::testing::Values(WidthCase{252, false}, WidthCase{252, true}, WidthCase{253, false},
                                           WidthCase{253, true}),
                         [](const ::testing::TestParamInfo<WidthCase>& info) {
                             // Gives names such as Days252NewWorkbook and Days253FromTheTemplate.
                             return "Days" + std::to_string(info.param.days) +
                                    (info.param.withTemplate ? "FromTheTemplate" : "NewWorkbook");
                         });

TEST(XlsWidth, TellsTheLimitInDays) {
    struct Case {
        int days;
        int columns;
        QString problem;
    };
    const std::vector<Case> cases{
        {1, 35, QString()},
        {31, 35, QString()},
        {32, 36, QString()},
        {252, 256, QString()},
        {253, 257,
         QStringLiteral("Excel 97-2003 工作表最多 256 欄: 日報表最多 252 天, 本報表 253 天, 無法存成 XLS. 請縮短統計期間, 或存成 CSV.")},
        {366, 370,
         QStringLiteral("Excel 97-2003 工作表最多 256 欄: 日報表最多 252 天, 本報表 366 天, 無法存成 XLS. 請縮短統計期間, 或存成 CSV.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        // The first 31 days share the 35-column minimum: 1 → 35, 31 → 35, but 32 → 36. From there
        // each extra day adds a column.
        EXPECT_EQ(dayExportColumns(c.days), c.columns);
        EXPECT_EQ(xlsWidthProblem(c.columns), c.problem);
    }
    EXPECT_EQ(maxXlsDays(), 252);
}

TEST_F(XlsExport, ADamagedTemplateShowsTheFailureAndLeavesTheEarlierFile) {
    const QByteArray good = readAll(QStringLiteral(VRM_FIXTURES_DIR "/Report-libreoffice.xls"));
    // Only the first half of a valid workbook is written, so the template exists but cannot be
    // parsed.
    writeFile(install.prog() + QStringLiteral("/Report.xls"), good.left(good.size() / 2));
    writeFile(target(), "earlier");
    fill(35, kLines);
    exportXls(sheet, target(), site.programFolder);
    ASSERT_EQ(script->sures.size(), 1);
    // The template is named, not the output, which is not at fault.
    EXPECT_EQ(script->sures.at(0).msg,
              QStringLiteral("範本檔無法讀取, 不是 Excel 97-2003 活頁簿:") + install.prog() + QStringLiteral("/Report.xls"));
    // The confirmation is recorded as answered N.
    EXPECT_EQ(script->sures.at(0).pvReturn, QStringLiteral("N"));
    // The earlier output survives, and no other file is left beside it.
    EXPECT_EQ(readAll(target()), QByteArray("earlier"));
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("report.xls")});
}

// Keeps only the permission bits (the mask 0777 drops the file type and the set-id bits). Gives 0
// when stat fails, which no expected mode matches.
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

// A workbook from the template replaces the chosen file as a file written in place would: an
// existing file keeps its mode (a shared 0664 file stays shared), a new one gets the usual
// mode, a link stays a link to the file that now holds the workbook.
TEST_F(XlsExport, AWorkbookFromTheTemplateKeepsTheFilesModeAndLinks) {
    installTemplate("Report-xlwt.xls");
    fill(35, kLines);
    // A known umask makes the mode of a newly created file predictable: 0666 & ~022 = 0644.
    const mode_t previousMask = umask(022);
    writeFile(target(), "earlier");
    QFile::setPermissions(target(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::WriteGroup | QFileDevice::ReadOther);
    exportXls(sheet, target(), site.programFolder);
    // The replaced file keeps its own 0664 and does not take the 0644 a new file gets.
    EXPECT_EQ(modeOf(target()), 0664u);

    exportXls(sheet, target("new.xls"), site.programFolder);
    EXPECT_EQ(modeOf(target("new.xls")), 0644u);

    // link.xls points at report.xls, so writing through the link must update report.xls and leave
    // the link in place.
    ASSERT_TRUE(QFile::link(target(), target("link.xls")));
    exportXls(sheet, target("link.xls"), site.programFolder);
    EXPECT_TRUE(QFileInfo(target("link.xls")).isSymLink());
    // report.xls now holds the template's 2 used rows and the 7 lines, written through the link.
    EXPECT_EQ(read(target()).value(0).rows.size(), 2 + kLines.size());
    // The umask is restored before the remaining checks, so a failed check cannot leave it changed
    // for later tests.
    umask(previousMask);
    // QDir::Files lists the symbolic link next to the two regular files.
    EXPECT_EQ(filesIn(out.path()), (QStringList{QStringLiteral("link.xls"), QStringLiteral("new.xls"), QStringLiteral("report.xls")}));
    EXPECT_TRUE(script->sures.isEmpty());
}

// A device is written in place and stays a device, a new workbook and one from the template
// alike: a null device takes the workbook, a full one fails in the system's words ("No space
// left on device", where the template's copy used to say "Unknown error"). The devices are
// nodes the test makes in its own folder.
TEST_F(XlsExport, AWorkbookOntoADeviceIsWrittenInPlaceAndAFullOneSaysTheSystemsReason) {
    const QString null = target("null");
    const QString full = target("full");
    // The test is skipped when device nodes cannot be made here. Once the null device is made, the
    // full one is expected to work too.
    if (const QString why = makeCharDevice(null, kNullDevice); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(makeCharDevice(full, kFullDevice), QString());
    // The expected text joins the path with the system's own message for ENOSPC, in the local
    // encoding.
    const QString noSpace = QStringLiteral("無法寫入 %1: %2").arg(full, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    fill(35, kLines);

    EXPECT_TRUE(exportXls(sheet, null, site.programFolder));
    EXPECT_FALSE(exportXls(sheet, full, site.programFolder));
    // A new workbook reports the full device through one message box and returns false.
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_TRUE(script->boxes.at(0).text.contains(noSpace)) << script->boxes.at(0).text.toStdString();

    installTemplate("Report-xlwt.xls");
    EXPECT_TRUE(exportXls(sheet, null, site.programFolder));
    // A copy of the template reports the same full device by throwing a Failure instead, and the
    // description must carry the same words.
    try {
        exportXls(sheet, full, site.programFolder);
        ADD_FAILURE() << "a full device took the workbook";
    } catch (const Failure& f) {
        EXPECT_EQ(f.description(), noSpace);
    }
    EXPECT_TRUE(isCharDevice(null));
    EXPECT_TRUE(isCharDevice(full));
    // Without QDir::System, device nodes are not listed, so an empty list means no regular file
    // was left beside them.
    EXPECT_EQ(filesIn(out.path()), QStringList());
    EXPECT_TRUE(script->sures.isEmpty());
}

TEST_F(XlsExport, AFolderThatCannotBeWrittenShowsTheFailureAndLeavesTheEarlierFile) {
    const QString folder = out.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/report.xls");
    writeFile(path, "earlier");
    fill(35, kLines);
    {
        // The folder is read-only only inside this block, so the checks after it, and the
        // temporary folder's removal, can reach it again.
        ScopedReadOnlyFolder locked(folder);
        if (!locked.failure().isEmpty()) GTEST_SKIP() << locked.failure().toStdString();
        // The write must fail even though report.xls itself already exists in the folder.
        EXPECT_FALSE(writeXls(sheet, path));
    }
    ASSERT_EQ(script->sures.size(), 1);
    EXPECT_EQ(script->sures.at(0).msg, QStringLiteral("無法開啟輸出檔:") + path);
    EXPECT_EQ(readAll(path), QByteArray("earlier"));
    // The locked folder still holds report.xls alone, with its earlier text.
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("report.xls")});
}

TEST_F(XlsExport, AWorkbookThatCannotBeMadeIsLoggedUnderTheDriversLabelAndWritesNothing) {
    // A cell longer than a worksheet cell may be (32,767 characters) fails as the workbook is made.
    writeFile(target(), "earlier");
    // The second line is a single 40,000-character cell, beyond the 32,767 a worksheet cell
    // allows.
    fill(10, {QStringLiteral("分店：S01"), QString(40000, u'長')});
    EXPECT_FALSE(writeXls(sheet, target()));
    ASSERT_EQ(script->boxes.size(), 1);
    // The failure is shown and also written to the install's error file, both under the driver's
    // label.
    EXPECT_TRUE(script->boxes.at(0).text.contains(QStringLiteral("frmVSPBlank_Save2XLS"))) << script->boxes.at(0).text.toStdString();
    EXPECT_TRUE(readAll(install.errFile()).contains("frmVSPBlank_Save2XLS"));
    EXPECT_EQ(readAll(target()), QByteArray("earlier"));
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("report.xls")});
}

}  // namespace
