// The Excel workbook driver through a connection, statement by statement: a row that cannot
// be written fails on its own insert (or Create Table), and the connection then writes
// nothing; a sheet's columns named out of order or twice take their values where the names
// say, the last one given for a column winning.

#include "TestSupport.h"
#include "XlsReader.h"

#include "platform/base/Failure.h"
#include "platform/sql/AdoConnection.h"
#include "platform/xls/Biff8Workbook.h"
#include "platform/xls/Ole2File.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace vrm;

namespace {

QString newWorkbook(const QString& path) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=Excel 8.0;Data Source=") + path + u';';
}

QString templateWorkbook(const QString& path) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Excel 8.0;HDR=NO\";Data Source=") + path +
           u';';
}

QString literal(const QString& text) { return u'\'' + text + u'\''; }

// "insert into [REPORT$] values ('x' ,'' ... 'x')": count values, the last one not empty.
QString wideSheetInsert(int count) {
    QStringList values(count, QStringLiteral("''"));
    values.last() = QStringLiteral("'x'");
    return QStringLiteral("insert into  [REPORT$]  values  (") + values.join(QStringLiteral(" ,")) + u')';
}

QString wideCreate(int columns) {
    QStringList names;
    for (int i = 0; i < columns; ++i) names << QStringLiteral("[F%1] varchar").arg(i);
    return QStringLiteral("Create Table [REPORT] (") + names.join(QStringLiteral(" ,")) + u')';
}

struct FailureCase {
    std::string name;
    bool onTemplate;
    QStringList statements;  // the last one fails
    QString failure;         // its description
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ExcelDriverFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ExcelDriverFailure, FailsOnTheStatementAndWritesNothing) {
    const FailureCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    const QByteArray earlier = c.onTemplate ? test::readAll(QStringLiteral(VRM_FIXTURES_DIR "/Report-xlwt.xls")) : "earlier";
    test::writeFile(path, earlier);

    AdoConnection workbook;
    workbook.connectionString = c.onTemplate ? templateWorkbook(path) : newWorkbook(path);
    workbook.open();
    for (qsizetype i = 0; i + 1 < c.statements.size(); ++i) workbook.execute(c.statements[i]);
    try {
        workbook.execute(c.statements.last());
        FAIL() << "the statement ran";
    } catch (const Failure& f) {
        EXPECT_EQ(f.description(), c.failure);
    }
    workbook.close();
    EXPECT_TRUE(test::readAll(path) == earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.xls")});
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ExcelDriverFailure,
    ::testing::Values(
        FailureCase{"TextLongerThanACell", false,
                    {QStringLiteral("Create Table [REPORT] ([F0] varchar ,[F1] varchar)"),
                     QStringLiteral("insert into  [REPORT]  values  ('a' ,'b')"),
                     QStringLiteral("insert into  [REPORT]  values  ('a' ,") + literal(QString(32768, u'長')) + u')'},
                    QStringLiteral("無法寫入 Excel 活頁簿: 儲存格文字超過 32767 個字元")},
        FailureCase{"MoreColumnsThanASheet", false, {wideCreate(257)}, QStringLiteral("無法寫入 Excel 活頁簿: 一列超過 256 欄")},
        FailureCase{"ValuesAndColumnsDisagree", false,
                    {QStringLiteral("Create Table [REPORT] ([F0] varchar)"),
                     QStringLiteral("insert into  [REPORT]  values  ('a' ,'b')")},
                    QStringLiteral("表 REPORT 有 1 欄, 卻寫入 2 個值")},
        FailureCase{"TextLongerThanACellOnASheet", true,
                    {QStringLiteral("insert into  [REPORT$]  ([F1] ,[F2]) values  ('a' ,'b')"),
                     QStringLiteral("insert into  [REPORT$]  ([F2]) values  (") + literal(QString(32768, u'x')) + u')'},
                    QStringLiteral("無法寫入 Excel 活頁簿: 儲存格文字超過 32767 個字元")},
        FailureCase{"ValueBeyondTheLastColumnOfASheet", true, {wideSheetInsert(256), wideSheetInsert(257)},
                    QStringLiteral("無法寫入 Excel 活頁簿: 一列超過 256 欄")},
        FailureCase{"NoSuchColumnOnASheet", true, {QStringLiteral("insert into  [REPORT$]  ([F1] ,[G2]) values  ('a' ,'b')")},
                    QStringLiteral("沒有欄位 G2")}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Columns named out of order or twice: each value lands in its column, the last value given
// for a column stays, and the workbook is the one the writer makes of the rows so placed.
TEST(ExcelDriver, ASheetsColumnsTakeTheirValuesWhereverTheyAreNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    const QString fixture = QStringLiteral(VRM_FIXTURES_DIR "/Report-xlwt.xls");
    test::writeFile(path, test::readAll(fixture));

    AdoConnection workbook;
    workbook.connectionString = templateWorkbook(path);
    workbook.open();
    workbook.execute(QStringLiteral("insert into  [REPORT$]  ([F3] ,[F1] ,[F3] ,[F2]) values  ('c' ,'a' ,'C' ,'')"));
    workbook.execute(QStringLiteral("insert into  [REPORT$]  ([F2] ,[f1]) values  ('b' ,'a')"));
    workbook.execute(QStringLiteral("insert into  [REPORT$]  ([F1] ,[F1]) values  ('甲' ,NULL)"));
    workbook.execute(QStringLiteral("insert into  [REPORT$]  ([F01] ,[F2]) values  ('x' ,'y')"));
    workbook.close();

    const QList<QStringList> rows = {{QStringLiteral("a"), QString(), QStringLiteral("C")},
                                     {QStringLiteral("a"), QStringLiteral("b")},
                                     {},
                                     {QStringLiteral("x"), QStringLiteral("y")}};
    QFile file(fixture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Biff8Template book = Biff8Template::parse(readOle2(file.readAll()).stream(QStringLiteral("Workbook"))->data);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(readOle2(written.readAll()).stream(QStringLiteral("Workbook"))->data == book.appendRows(0, rows, 0));

    const auto read = test::readWithXlrd(path);
    ASSERT_TRUE(read);
    const QList<QStringList>& sheet = read->at(0).rows;
    ASSERT_EQ(sheet.size(), 2 + rows.size());  // after the template's two rows
    EXPECT_EQ(sheet.at(2).mid(0, 3), rows.at(0));
    EXPECT_EQ(sheet.at(3).mid(0, 2), rows.at(1));
    EXPECT_EQ(sheet.at(4).join(QString()), QString());
    EXPECT_EQ(sheet.at(5).mid(0, 2), rows.at(3));
}

}  // namespace
