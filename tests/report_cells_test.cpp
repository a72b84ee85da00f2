// Text of the database that looks like the reports' own separators or like a spreadsheet
// formula: a material named "A|B" or "x;y", a store "S|1", a name "=HYPERLINK(…)". Every report
// keeps them as one cell from the document to the CSV, the workbook and the PDF, with every
// figure in its own column; the CSV defuses text that a spreadsheet would run, never a figure.

#include "DbTestSupport.h"
#include "PdfReading.h"
#include "TestSupport.h"
#include "XlsReader.h"

#include "platform/document/PdfWriter.h"
#include "sheet/CsvExport.h"
#include "sheet/ReportSheet.h"
#include "sheet/XlsExport.h"
#include "reports/ReportRun.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

using namespace vrm;
using namespace vrm::test;

namespace {

const QString kStore = QStringLiteral("S|1");
const QString kBar = QStringLiteral("A|B");
const QString kSemicolon = QStringLiteral("x;y");
const QString kFormula = QStringLiteral("=HYPERLINK(\"http://x\")");
const QString kAt = QStringLiteral("@SUM(A1)");

// One report's rows of the four materials (report C: of the days and the total) as the export
// holds them.
struct CellsCase {
    std::string name;
    Report report;
    int firstRow;  // export row of the first material
    QList<QStringList> rows;
};

class ReportCells : public ::testing::TestWithParam<std::tuple<Engine, CellsCase>> {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    std::unique_ptr<TestDatabase> db;
    Session session;  // on db
    Site site;
    ReportSheet sheet;
    ReportCriteria criteria;
    QTemporaryDir out;

    void SetUp() override {
        VRM_REQUIRE_ENGINE(std::get<0>(GetParam()));
        site = InitGlobal(install.prog(), install.programName());
        sheet.setSite(site);
        db = std::make_unique<TestDatabase>(std::get<0>(GetParam()));
        db->createSchema();
        db->exec({QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M01', 'A|B', 10, 'A')"),
                  QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M02', 'x;y', 20, 'A')"),
                  QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values "
                                 "('M03', '=HYPERLINK(\"http://x\")', 3, 'A')"),
                  QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M04', '@SUM(A1)', 1, 'A')")});
        order("VRM001", "2026/01/01", "A|B", "2", "10");
        order("VRM002", "2026/01/02", "x;y", "3", "20");
        order("VRM003", "2026/01/03", "=HYPERLINK(\"http://x\")", "-5", "3");
        receipt("2026/01/01", "A|B", "1");
        receipt("2026/01/02", "x;y", "2");
        receipt("2026/01/03", "=HYPERLINK(\"http://x\")", "-1");
        session = openSession(*db);

        criteria.dateBText = QStringLiteral("2026/01/01");
        criteria.dateEText = QStringLiteral("2026/01/03");
        criteria.stores = {{kStore, StoreRowKind::Store, true}};
        criteria.programName = QStringLiteral("VRM604");
    }

    void order(const char* no, const char* date, const char* material, const char* qty, const char* price) const {
        db->exec(QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                "values ('%1', '%2 00:00:00', 'S|1', '%3', %4, NULL, %5)")
                     .arg(QString::fromUtf8(no), QString::fromUtf8(date), QString::fromUtf8(material),
                          QString::fromUtf8(qty), QString::fromUtf8(price)));
    }
    void receipt(const char* date, const char* material, const char* qty) const {
        db->exec(QStringLiteral("insert into matio (OpDate, StoreID, MatName, inQty) values ('%1 00:00:00', 'VRM', '%2', %3)")
                     .arg(QString::fromUtf8(date), QString::fromUtf8(material), QString::fromUtf8(qty)));
    }
};

// The first cells of a record, padded with empty ones to `count`.
QStringList padded(QStringList cells, int count) {
    while (cells.size() < count) cells << QString();
    return cells;
}

TEST_P(ReportCells, NamesStayOneCellAndFiguresKeepTheirColumns) {
    const CellsCase& c = std::get<1>(GetParam());
    ASSERT_EQ(produceReport(c.report, criteria, reportContext(session, site.dates), sheet, ReportEvents{}), ReportOutcome::Finished);
    const int columns = sheet.exportColumns();

    // The export rows.
    for (int i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(sheet.exportRow(c.firstRow + i), c.rows.at(i)) << "export row " << c.firstRow + i;
    const bool storeHeading = c.report != Report::E;
    if (storeHeading) {
        EXPECT_EQ(sheet.exportRow(0), QStringList{QStringLiteral("分店：S|1")});
    }

    // The CSV: every record as wide as the export, the names whole (defused where a
    // spreadsheet would run them), the figures as they are, negative ones too.
    const QString csv = out.filePath(QStringLiteral("report.csv"));
    saveCsv(sheet, csv);
    const QList<QStringList> records = csvRecords(csv);
    ASSERT_EQ(records.size(), sheet.exportRowCount());
    for (const QStringList& record : records) EXPECT_EQ(record.size(), columns);
    for (int i = 0; i < c.rows.size(); ++i) {
        QStringList expected = padded(c.rows.at(i), columns);
        if (expected[0] == kFormula || expected[0] == kAt) expected[0].prepend(u'\'');
        EXPECT_EQ(records.at(c.firstRow + i), expected) << "CSV record " << c.firstRow + i;
    }
    if (storeHeading) {
        EXPECT_EQ(records.at(0).at(0), QStringLiteral("分店：S|1"));
    }

    // The workbook: text cells as they are, below the row of column names.
    const QString book = out.filePath(QStringLiteral("report.xls"));
    ASSERT_TRUE(writeXls(sheet, book));
    QString error;
    const std::optional<QList<XlsSheet>> sheets = readWithXlrd(book, &error);
    ASSERT_TRUE(sheets) << error.toStdString();
    const QList<QStringList>& xlsRows = sheets->at(0).rows;
    for (int i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(padded(xlsRows.value(1 + c.firstRow + i), columns), padded(c.rows.at(i), columns))
            << "workbook row " << 1 + c.firstRow + i;
    }

    // The document: the row of each name holds it whole in its first cell and the figures
    // after it; the PDF shows the name and, on the same line, the figures in their order.
    const QList<PlacedRow> placed = sheet.document.pageRows(1);
    for (const QStringList& row : c.rows) {
        const auto it = std::find_if(placed.cbegin(), placed.cend(),
                                     [&](const PlacedRow& r) { return QString(r.cells.value(0)).remove(u'\n') == row.at(0); });
        if (it == placed.cend()) {
            ADD_FAILURE() << "no document row for " << row.at(0).toStdString();
        } else {
            EXPECT_EQ(it->cells.mid(1, row.size() - 1), row.mid(1));
        }
    }
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    writePdf(sheet.document, pdf, 1, 0);
    const QString text = pdfPageLayoutText(pdf, 1);
    for (const QStringList& row : c.rows) {
        if (row.at(0) != kBar && row.at(0) != kSemicolon) continue;
        QStringList expected;
        for (const QString& cell : row)
            if (!cell.isEmpty()) expected << cell;
        const auto lines = text.split(u'\n');
        const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QString& l) {
            return l.trimmed().startsWith(row.at(0) + u' ');
        });
        if (line == lines.cend()) {
            ADD_FAILURE() << "no PDF line starts with " << row.at(0).toStdString() << ":\n" << text.toStdString();
        } else {
            EXPECT_EQ(line->split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts), expected);
        }
    }
    if (storeHeading) {
        EXPECT_TRUE(text.contains(QStringLiteral("分店：S|1"))) << text.toStdString();
    }
}

QStringList cells(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) list << QString::fromUtf8(t);
    return list;
}

const std::vector<CellsCase> kCases{
    {"A", Report::A, 3,
     {cells({"A|B", "10", "2", "", "", "2", "20"}), cells({"x;y", "20", "", "3", "", "3", "60"}),
      cells({"=HYPERLINK(\"http://x\")", "3", "", "", "-5", "-5", "-15"}), cells({"@SUM(A1)", "1", "", "", "", "0", "0"})}},
    {"B", Report::B, 3,
     {cells({"A|B", "10", "2", "20"}), cells({"x;y", "20", "3", "60"}), cells({"=HYPERLINK(\"http://x\")", "3", "-5", "-15"}),
      cells({"@SUM(A1)", "1", "0", "0"})}},
    {"C", Report::C, 3,
     {cells({"2026/01/01", "20"}), cells({"2026/01/02", "60"}), cells({"2026/01/03", "-15"}), cells({"合計", "65"})}},
    {"D", Report::D, 3,
     {cells({"A|B", "10", "2", "", "", "2", "20"}), cells({"x;y", "20", "", "3", "", "3", "60"}),
      cells({"=HYPERLINK(\"http://x\")", "3", "", "", "-5", "-5", "-15"}), cells({"@SUM(A1)", "1", "", "", "", "", "0"})}},
    {"E", Report::E, 2,
     {cells({"A|B", "10", "1", "", "", "1", "10"}), cells({"x;y", "20", "", "2", "", "2", "40"}),
      cells({"=HYPERLINK(\"http://x\")", "3", "", "", "-1", "-1", "-3"}), cells({"@SUM(A1)", "1", "", "", "", "0", "0"})}},
};

INSTANTIATE_TEST_SUITE_P(Reports, ReportCells, ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, CellsCase>>& info) {
                             return engineName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

// --- The sheet and the CSV, cell by cell ---------------------------------------------------------

TEST(ReportSheetCells, ARowGivenAsCellsKeepsEveryCharacterOfEveryCell) {
    const QString longCell = QStringLiteral("長").repeated(40000);  // past one unit of length
    const QStringList texts{QStringLiteral("a|b"), QStringLiteral("c;d#e"), QString(QChar(0x1F)) + QChar(0x1E) + QChar(0),
                            longCell};
    const QStringList figures{QString(), QStringLiteral("-1,234")};
    ReportSheet sheet;
    sheet.ResetPage(10);
    sheet.addExportRow(texts, figures);
    sheet.addExportRow({});
    sheet.addExportRow({QString()});
    ASSERT_EQ(sheet.exportRowCount(), 3);
    EXPECT_EQ(sheet.exportRow(0), texts + figures);
    std::vector<QStringView> views;
    ExportReader reader(sheet);
    ASSERT_TRUE(reader.next(views));
    QStringList viewed;
    for (const QStringView v : views) viewed << v.toString();
    EXPECT_EQ(viewed, texts + figures);
    EXPECT_EQ(sheet.exportTextCells(0), 4);
    EXPECT_EQ(sheet.exportRow(1), QStringList());
    EXPECT_EQ(sheet.exportRow(2), QStringList{QString()});

    // Cells past the export's columns are dropped, as those of a line are.
    sheet.ResetPage(3);
    sheet.addExportRow(texts, figures);
    EXPECT_EQ(sheet.exportRow(0), texts.mid(0, 3));
}

struct CsvCellCase {
    std::string name;
    QString cell;
    bool figure;
    QByteArray field;  // as the CSV writes it
};

class CsvCells : public ::testing::TestWithParam<CsvCellCase> {};

// OWASP's advice on CSV injection: a text cell that begins with =, +, -, @, a tab or a
// carriage return gets a leading quote; a figure never does.
TEST_P(CsvCells, TextThatASpreadsheetWouldRunIsDefusedFiguresStayNumbers) {
    const CsvCellCase& c = GetParam();
    ReportSheet sheet;
    sheet.ResetPage(2);
    if (c.figure) sheet.addExportRow({QStringLiteral("名")}, {c.cell});
    else sheet.addExportRow({QStringLiteral("名"), c.cell});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeCsv(buffer, sheet);
    EXPECT_EQ(buffer.data(), QByteArray("\xEF\xBB\xBF") + QByteArray("名,") + c.field + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CsvCells,
    ::testing::Values(CsvCellCase{"Formula", QStringLiteral("=HYPERLINK(\"http://x\")"), false, "\"'=HYPERLINK(\"\"http://x\"\")\""},
                      CsvCellCase{"Plus", QStringLiteral("+1+2"), false, "'+1+2"},
                      CsvCellCase{"Minus", QStringLiteral("-2+3"), false, "'-2+3"},
                      CsvCellCase{"ANameThatLooksLikeANumber", QStringLiteral("-5"), false, "'-5"},
                      CsvCellCase{"At", QStringLiteral("@SUM(A1)"), false, "'@SUM(A1)"},
                      CsvCellCase{"Tab", QStringLiteral("\t=1"), false, "'\t=1"},
                      CsvCellCase{"CarriageReturn", QStringLiteral("\r=1"), false, "\"'\r=1\""},
                      CsvCellCase{"FormulaWithAComma", QStringLiteral("=SUM(1,2)"), false, "\"'=SUM(1,2)\""},
                      CsvCellCase{"InsideIsHarmless", QStringLiteral("a=b-c"), false, "a=b-c"},
                      CsvCellCase{"Empty", QString(), false, ""},
                      CsvCellCase{"NegativeFigure", QStringLiteral("-5"), true, "-5"},
                      CsvCellCase{"NegativeFigureWithThousands", QStringLiteral("-1,234"), true, "\"-1,234\""},
                      CsvCellCase{"NegativeFigureWithDecimals", QStringLiteral("-1,234.50"), true, "\"-1,234.50\""},
                      CsvCellCase{"FigureInAPicture", QStringLiteral("$-1,234"), true, "\"$-1,234\""},
                      CsvCellCase{"FigureWithAUnit", QStringLiteral("-1,234 元"), true, "\"-1,234 元\""},
                      // UTF-8 of every width; a surrogate without its pair is written as '?'.
                      CsvCellCase{"EveryWidth", QStringLiteral("aé長") + QChar(0xD83D) + QChar(0xDE00), false, "a\xC3\xA9\xE9\x95\xB7\xF0\x9F\x98\x80"},
                      CsvCellCase{"LoneSurrogates", QString(QChar(0xDC00)) + u'a' + QChar(0xD800) + u'b' + QChar(0xD800), false, "?a?b?"},
                      CsvCellCase{"LoneSurrogateQuoted", QString(QChar(0xD800)) + u',' + QChar(0xD800), true, "\"?,?\""}),
    [](const ::testing::TestParamInfo<CsvCellCase>& info) { return info.param.name; });

// A line given as one string has text cells only.
TEST(CsvCells, ALineGivenAsOneStringIsText) {
    ReportSheet sheet;
    sheet.ResetPage(3);
    sheet.document.setDocTableSep(QStringLiteral("|;"));
    sheet.addExportLine(QStringLiteral("=x|-5|7;"));
    EXPECT_EQ(sheet.exportTextCells(0), 3);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeCsv(buffer, sheet);
    EXPECT_EQ(buffer.data(), QByteArray("\xEF\xBB\xBF'=x,'-5,7\r\n"));
}

}  // namespace
