// The Excel workbook driver through a connection, statement by statement: a row that cannot
// be written fails on its own insert (or Create Table), and the connection then writes
// nothing; a sheet's columns named out of order or twice take their values where the names
// say, the last one given for a column winning.

#include "DbTestSupport.h"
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

#include <optional>
#include <string>
#include <vector>

using namespace vrm;

namespace {

// The connection string for the cases that Create Table into a file holding plain bytes. Unlike
// templateWorkbook, it carries no HDR=NO.
QString newWorkbook(const QString& path) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=Excel 8.0;Data Source=") + path + u';';
}

// The connection string for the template cases. The extended properties are quoted because they
// hold a semicolon, and the sheet's columns are addressed as F1, F2 and so on.
QString templateWorkbook(const QString& path) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Excel 8.0;HDR=NO\";Data Source=") + path +
           u';';
}

// Wraps text in apostrophes without doubling any inside it. Callers pass text that has none, or
// double them first, as statementOf does.
QString literal(const QString& text) { return u'\'' + text + u'\''; }

// "insert into [REPORT$] values ('x' ,'' ... 'x')": count values, the last one not empty.
QString wideSheetInsert(int count) {
    // Every value but the last is empty, so the last cell sets the row's width: 256 values reach
    // the last column, and 257 go one beyond it.
    QStringList values(count, QStringLiteral("''"));
    values.last() = QStringLiteral("'x'");
    return QStringLiteral("insert into  [REPORT$]  values  (") + values.join(QStringLiteral(" ,")) + u')';
}

QString wideCreate(int columns) {
    QStringList names;
    // Names the columns F0 to F(columns-1), so wideCreate(257) asks for one column more than a
    // sheet holds.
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
    // The file starts as either the template or the bytes "earlier", so comparing the bytes after
    // close shows whether anything at all was written.
    const QByteArray earlier = c.onTemplate ? test::readAll(QStringLiteral(VRM_FIXTURES_DIR "/Report-xlwt.xls")) : "earlier";
    test::writeFile(path, earlier);

    AdoConnection workbook;
    workbook.connectionString = c.onTemplate ? templateWorkbook(path) : newWorkbook(path);
    workbook.open();
    // Every statement but the last must succeed; an exception here escapes the try and fails the
    // test.
    for (qsizetype i = 0; i + 1 < c.statements.size(); ++i) workbook.execute(c.statements[i]);
    try {
        workbook.execute(c.statements.last());
        FAIL() << "the statement ran";
    } catch (const Failure& f) {
        EXPECT_EQ(f.description(), c.failure);
    }
    workbook.close();
    // Even the statements that succeeded leave no trace: after close, the file keeps exactly its
    // earlier bytes.
    EXPECT_TRUE(test::readAll(path) == earlier);
    // Hidden files are listed too, so a temporary or half-written file left beside the workbook
    // would also fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.xls")});
}

// 32768 characters is one more than a cell takes. The sheet cases name columns from F1 up, so G2
// matches none. A row of 256 values fits, and the 257th fails.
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
    // F3 is named twice, so the later 'C' replaces 'c', and the empty value for F2 holds the place
    // between a and C.
    workbook.execute(QStringLiteral("insert into  [REPORT$]  ([F3] ,[F1] ,[F3] ,[F2]) values  ('c' ,'a' ,'C' ,'')"));
    // Lower-case f1 matches F1.
    workbook.execute(QStringLiteral("insert into  [REPORT$]  ([F2] ,[f1]) values  ('b' ,'a')"));
    // NULL, given last for F1, replaces 甲 and leaves a row with no values, expected as the empty
    // row.
    workbook.execute(QStringLiteral("insert into  [REPORT$]  ([F1] ,[F1]) values  ('甲' ,NULL)"));
    // F01 names the same column as F1.
    workbook.execute(QStringLiteral("insert into  [REPORT$]  ([F01] ,[F2]) values  ('x' ,'y')"));
    workbook.close();

    const QList<QStringList> rows = {{QStringLiteral("a"), QString(), QStringLiteral("C")},
                                     {QStringLiteral("a"), QStringLiteral("b")},
                                     {},
                                     {QStringLiteral("x"), QStringLiteral("y")}};
    QFile file(fixture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected stream is the template's own Workbook stream, taken from its OLE2 file, with
    // the four rows appended by appendRows. The written file's stream must match it byte for byte.
    const Biff8Template book = Biff8Template::parse(readOle2(file.readAll()).stream(QStringLiteral("Workbook"))->data);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(readOle2(written.readAll()).stream(QStringLiteral("Workbook"))->data == book.appendRows(0, rows, 0));

    // An outside reader must also read the file: the template's two rows come first, then the four
    // written, the third of them empty.
    const auto read = test::readWithXlrd(path);
    ASSERT_TRUE(read);
    const QList<QStringList>& sheet = read->at(0).rows;
    ASSERT_EQ(sheet.size(), 2 + rows.size());  // after the template's two rows
    EXPECT_EQ(sheet.at(2).mid(0, 3), rows.at(0));
    EXPECT_EQ(sheet.at(3).mid(0, 2), rows.at(1));
    EXPECT_EQ(sheet.at(4).join(QString()), QString());
    EXPECT_EQ(sheet.at(5).mid(0, 2), rows.at(3));
}


// The statement an insert of the head and values is: the values as text literals, their
// apostrophes doubled, in parentheses after the head.
QString statementOf(const QString& head, const QStringList& values) {
    // For example, head "insert into t (a) values" and {"Baker's"} give "insert into t (a) values
    // ('Baker''s')", the text the watch test expects. Values are joined with " ," as the driver's
    // statements write them.
    QString sql = head;
    for (qsizetype i = 0; i < values.size(); ++i) {
        sql += i == 0 ? QStringLiteral(" (") : QStringLiteral(" ,");
        sql += literal(QString(values[i]).replace(u'\'', QStringLiteral("''")));
    }
    return sql + u')';
}

// A case that compares both ways of inserting. head is the insert up to its values, and rows are
// inserted in order after the before statements.
struct PreparedCase {
    std::string name;
    bool onTemplate;
    QStringList before;  // statements run first
    QString head;
    QList<QStringList> rows;
    QString failure;  // that of the row that fails; none when empty
};

void PrintTo(const PreparedCase& c, std::ostream* os) { *os << c.name; }

// What a run of inserts left: the file's bytes and the failure of the row that failed.
struct Outcome {
    QByteArray bytes;
    std::optional<QString> failure;
};

// The two ways to insert a row: one statement per row built by statementOf, or one PreparedInsert
// run per row.
enum class Way { Statements, Prepared };

Outcome insertRows(const PreparedCase& c, Way way, const QString& path) {
    // The file starts fresh for each way, so both begin from identical bytes and their outcomes
    // compare directly.
    test::writeFile(path, c.onTemplate ? test::readAll(QStringLiteral(VRM_FIXTURES_DIR "/Report-xlwt.xls")) : "earlier");
    Outcome outcome;
    AdoConnection workbook;
    workbook.connectionString = c.onTemplate ? templateWorkbook(path) : newWorkbook(path);
    workbook.open();
    for (const QString& statement : c.before) workbook.execute(statement);
    try {
        if (way == Way::Statements) {
            for (const QStringList& row : c.rows) workbook.execute(statementOf(c.head, row));
        } else {
            const std::unique_ptr<PreparedInsert> insert = workbook.prepareInsert(c.head);
            // The views point into the strings held in c.rows, which outlive each run. The vector
            // is refilled for each row, so its size follows that row's length, including a short
            // or over-long failing row.
            std::vector<QStringView> values;
            for (const QStringList& row : c.rows) {
                values.assign(row.cbegin(), row.cend());
                insert->run(values);
            }
        }
    } catch (const Failure& f) {
        // The first failure ends the loop; close still runs, so the bytes are those the connection
        // leaves after a failure.
        outcome.failure = f.description();
    }
    workbook.close();
    outcome.bytes = test::readAll(path);
    return outcome;
}

QList<QStringList> manyRows(int count) {
    QList<QStringList> rows;
    // Row i holds text numbered i and the number i % 97 (row 100 gives 3).
    for (int i = 0; i < count; ++i) rows.append({QStringLiteral("第%1列").arg(i), QString::number(i % 97)});
    return rows;
}

class ExcelPreparedInsert : public ::testing::TestWithParam<PreparedCase> {};

// A prepared insert takes each row as the statement of its head and values would: the same
// workbook, byte for byte, and the same failure on the same row (after which nothing is written).
TEST_P(ExcelPreparedInsert, RunsAsTheStatementsWould) {
    const PreparedCase& c = GetParam();
    QTemporaryDir dir;
    const Outcome statements = insertRows(c, Way::Statements, dir.filePath(QStringLiteral("statements.xls")));
    const Outcome prepared = insertRows(c, Way::Prepared, dir.filePath(QStringLiteral("prepared.xls")));
    // value_or turns an absent failure into the empty description, which is what a case expecting
    // success gives.
    EXPECT_EQ(statements.failure.value_or(QString()), c.failure);
    EXPECT_EQ(prepared.failure, statements.failure);
    // Equal bytes means the prepared way wrote the same records, not merely the same cell values.
    EXPECT_TRUE(prepared.bytes == statements.bytes);
    // Where nothing failed, an outside reader must also open the prepared file.
    if (c.failure.isEmpty()) {
        const auto read = test::readWithXlrd(dir.filePath(QStringLiteral("prepared.xls")));
        ASSERT_TRUE(read);
    }
}

const QString kCreate = QStringLiteral("Create Table [REPORT] ([F0] varchar ,[F1] varchar ,[F2] varchar)");
const QString kTableHead = QStringLiteral("insert into  [REPORT]  values  ");
const QString kSheetHead = QStringLiteral("insert into  [REPORT$]  ([F1] ,[F2] ,[F3]) values ");
// The rows hold text that looks like SQL: an apostrophe, two apostrophes, the word NULL, a comma
// and outer spaces, plus an all-empty row. Each must land the same way through both kinds of
// insert.
const QList<QStringList> kRows{{QStringLiteral("分店：S01"), QString(), QString()},
                               {QStringLiteral("Baker's 酵母"), QStringLiteral("''"), QStringLiteral("1,490")},
                               {QString(), QString(), QString()},
                               {QStringLiteral("分店：S01"), QStringLiteral("NULL"), QStringLiteral(" x ")}};

// Takes the rows by value, so the shared kRows stay unchanged. The extra row comes last, after the
// good rows have been written.
QList<QStringList> withRow(QList<QStringList> rows, const QStringList& row) {
    rows.append(row);
    return rows;
}

// IntoATableBeyondOneSheet writes 70000 rows into a two-column table, more than the 65536 rows a
// BIFF8 sheet holds. A head the driver cannot read is reported with the statement built from the
// first row.
INSTANTIATE_TEST_SUITE_P(
    Heads, ExcelPreparedInsert,
    ::testing::Values(
        PreparedCase{"IntoANewTable", false, {kCreate}, kTableHead, kRows, {}},
        PreparedCase{"IntoATableBeyondOneSheet", false, {kCreate.left(kCreate.indexOf(u',')) + QStringLiteral(" ,[F1] varchar)")},
                     kTableHead, manyRows(70000), {}},
        PreparedCase{"IntoASheetByColumnNames", true, {}, kSheetHead, kRows, {}},
        PreparedCase{"IntoASheetInItsColumnOrder", true, {}, QStringLiteral("insert into  [REPORT$]  values  "), kRows, {}},
        PreparedCase{"IntoASheetsColumnsOutOfOrderAndTwice", true, {},
                     QStringLiteral("insert into [report$] ([F3] ,[f1] ,[F3]) VALUES"), kRows, {}},
        PreparedCase{"TextLongerThanACell", false, {kCreate}, kTableHead,
                     withRow(kRows, {QStringLiteral("a"), QString(32768, u'長'), QString()}),
                     QStringLiteral("無法寫入 Excel 活頁簿: 儲存格文字超過 32767 個字元")},
        PreparedCase{"TextLongerThanACellOnASheet", true, {}, kSheetHead,
                     withRow(kRows, {QStringLiteral("a"), QString(), QString(32768, u'x')}),
                     QStringLiteral("無法寫入 Excel 活頁簿: 儲存格文字超過 32767 個字元")},
        PreparedCase{"ValuesAndColumnsDisagree", false, {kCreate}, kTableHead,
                     withRow(kRows, {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("表 REPORT 有 3 欄, 卻寫入 2 個值")},
        PreparedCase{"ValuesAndColumnNamesDisagreeOnASheet", true, {}, kSheetHead,
                     withRow(kRows, {QStringLiteral("a"), QStringLiteral("b")}),
                     QStringLiteral("Excel 活頁簿驅動程式不認得這個指令 (3 columns but 2 values, 位置 61): "
                                    "insert into  [REPORT$]  ([F1] ,[F2] ,[F3]) values  ('a' ,'b')")},
        PreparedCase{"NoSuchTable", false, {kCreate}, QStringLiteral("insert into  [OTHER]  values  "), kRows,
                     QStringLiteral("沒有表 OTHER")},
        PreparedCase{"NoSuchSheet", true, {}, QStringLiteral("insert into  [OTHER$]  values  "), kRows,
                     QStringLiteral("活頁簿沒有工作表 OTHER")},
        PreparedCase{"NoSuchColumnOnASheet", true, {}, QStringLiteral("insert into  [REPORT$]  ([F1] ,[G2] ,[F3]) values "),
                     kRows, QStringLiteral("沒有欄位 G2")},
        PreparedCase{"ValueBeyondTheLastColumnOfASheet", true, {}, QStringLiteral("insert into  [REPORT$]  values  "),
                     withRow(kRows, QStringList(257, QStringLiteral("x"))), QStringLiteral("無法寫入 Excel 活頁簿: 一列超過 256 欄")},
        PreparedCase{"AHeadTheDriverDoesNotRead", false, {kCreate}, QStringLiteral("insert into REPORT values"), kRows,
                     QStringLiteral("Excel 活頁簿驅動程式不認得這個指令 (\"[\" expected, 位置 12): "
                                    "insert into REPORT values ('分店：S01' ,'' ,'')")},
        PreparedCase{"AHeadWithMoreAfterValues", false, {kCreate}, QStringLiteral("insert into  [REPORT]  values ('a' ,"), kRows,
                     QStringLiteral("Excel 活頁簿驅動程式不認得這個指令 (\"'\" expected, 位置 37): "
                                    "insert into  [REPORT]  values ('a' , ('分店：S01' ,'' ,'')")}),
    [](const ::testing::TestParamInfo<PreparedCase>& info) { return info.param.name; });

// Through an engine that takes SQL text only, a prepared insert runs the statement of its head
// and values: the rows are those the statements insert, and a failure is the statement's.
class TextEnginePreparedInsert : public ::testing::TestWithParam<Engine> {};

TEST_P(TextEnginePreparedInsert, OnAnEngineOfTextRunsTheStatements) {
    VRM_REQUIRE_ENGINE(GetParam());
    const QString head = QStringLiteral("insert into t (a, b) values");
    // The second row has one value for two columns, so both ways must fail on it after inserting
    // the first.
    const QList<QStringList> rows{{QStringLiteral("Baker's 酵母"), QStringLiteral("''")}, {QStringLiteral("x")}};
    const auto rowsAfter = [&](Way way) {
        // Each way gets its own fresh database, so the rows read back are that way's alone.
        test::TestDatabase db(GetParam());
        const std::unique_ptr<AdoConnection> connection = db.connect();
        connection->execute(QStringLiteral("create table t (a varchar(40), b varchar(40))"));
        std::optional<QString> failure;
        try {
            if (way == Way::Statements) {
                for (const QStringList& row : rows) connection->execute(statementOf(head, row));
            } else {
                const std::unique_ptr<PreparedInsert> insert = connection->prepareInsert(head);
                for (const QStringList& row : rows) {
                    const std::vector<QStringView> values(row.cbegin(), row.cend());
                    insert->run(values);
                }
            }
        } catch (const Failure& f) {
            failure = f.description();
        }
        QList<QStringList> inserted;
        // Rows are read back ordered by a, so the two lists compare regardless of how they were
        // inserted.
        for (RecordSet rs = connection->execute(QStringLiteral("select a, b from t order by a")); !rs.isEOF(); rs.MoveNext())
            inserted.append({rs.text(QStringLiteral("a")), rs.text(QStringLiteral("b"))});
        return std::make_pair(inserted, failure);
    };
    const auto statements = rowsAfter(Way::Statements);
    const auto prepared = rowsAfter(Way::Prepared);
    EXPECT_EQ(statements.first, QList<QStringList>{rows.first()});
    EXPECT_TRUE(statements.second.has_value());
    // Comparing the pairs checks both the rows and the failure text.
    EXPECT_EQ(prepared, statements);
}

INSTANTIATE_TEST_SUITE_P(Engines, TextEnginePreparedInsert, ::testing::ValuesIn(test::kEngines),
                         [](const ::testing::TestParamInfo<Engine>& info) { return test::engineName(info.param); });

// A connection's watch is told every statement before it runs: plain ones, lookups, and each
// row of a prepared insert as its statement; the one that fails is the last told.
class WatchedConnection : public ::testing::TestWithParam<Engine> {};

TEST_P(WatchedConnection, IsToldEachStatementBeforeItRuns) {
    VRM_REQUIRE_ENGINE(GetParam());
    test::TestDatabase db(GetParam());
    const std::unique_ptr<AdoConnection> connection = db.connect();
    QStringList told;
    // The watch records each statement's text before it runs, so a statement that fails is still
    // recorded.
    connection->statementWatch = [&told](const QString& statement) { told << statement; };
    connection->execute(QStringLiteral("create table t (a varchar(40))"));
    // The watch sees the statement with its ? as written, not with the parameter put in.
    connection->execute(QStringLiteral("select a from t where a = ?"), QStringLiteral("x"));
    const std::unique_ptr<PreparedInsert> insert = connection->prepareInsert(QStringLiteral("insert into t (a) values"));
    const std::vector<QStringView> first{u"Baker's"};
    insert->run(first);
    const std::vector<QStringView> tooMany{u"a", u"b"};
    // Two values for one column make the run fail, yet its statement is the last one the watch
    // receives.
    EXPECT_THROW(insert->run(tooMany), Failure);
    EXPECT_EQ(told, (QStringList{QStringLiteral("create table t (a varchar(40))"), QStringLiteral("select a from t where a = ?"),
                                 QStringLiteral("insert into t (a) values ('Baker''s')"),
                                 QStringLiteral("insert into t (a) values ('a' ,'b')")}));
}

// Each test's name carries the engine's name, as in the other engine suites.
INSTANTIATE_TEST_SUITE_P(Engines, WatchedConnection, ::testing::ValuesIn(test::kEngines),
                         [](const ::testing::TestParamInfo<Engine>& info) { return test::engineName(info.param); });

}  // namespace
