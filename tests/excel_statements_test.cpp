// The statements the Excel workbook driver reads, exactly as the export writes them.

#include "platform/xls/ExcelStatements.h"
#include "core/Failure.h"

#include <gtest/gtest.h>

#include <string>

using namespace vrm;

namespace {

// The brackets are stripped from the table and column names, and the varchar type is dropped. A
// table name without "$" leaves sheet false.
TEST(ExcelStatements, CreateTableAsTheExportWritesIt) {
    const ExcelStatement s = parseExcelStatement(
        QStringLiteral("Create Table [REPORT]  ([F0] varchar ,[F1] varchar ,[F2] varchar)"));
    EXPECT_EQ(s.kind, ExcelStatement::Kind::CreateTable);
    EXPECT_EQ(s.table, QStringLiteral("REPORT"));
    EXPECT_FALSE(s.sheet);
    EXPECT_EQ(s.columns, (QStringList{QStringLiteral("F0"), QStringLiteral("F1"), QStringLiteral("F2")}));
}

// Values split at commas outside quotes only, so 'Baker''s (1,2)' keeps its comma and parentheses.
// The doubled quote comes back as one, and '' gives an empty value.
TEST(ExcelStatements, InsertWithoutColumns) {
    const ExcelStatement s = parseExcelStatement(
        QStringLiteral("insert into  [REPORT]  values   ('分店：S01' ,'' ,'Baker''s (1,2)')"));
    EXPECT_EQ(s.kind, ExcelStatement::Kind::Insert);
    EXPECT_EQ(s.table, QStringLiteral("REPORT"));
    EXPECT_TRUE(s.columns.isEmpty());
    EXPECT_EQ(s.values, (QStringList{QStringLiteral("分店：S01"), QString(), QStringLiteral("Baker's (1,2)")}));
}

// A trailing "$" sets sheet and is stripped from the name. NULL becomes an empty value, and ''''
// becomes a single quote.
TEST(ExcelStatements, InsertIntoASheetWithItsColumns) {
    const ExcelStatement s = parseExcelStatement(
        QStringLiteral("insert into  [REPORT$]  ([F1] ,[F2] ,[F3] ) values  ('a' ,NULL ,'''')"));
    EXPECT_TRUE(s.sheet);
    EXPECT_EQ(s.table, QStringLiteral("REPORT"));
    EXPECT_EQ(s.columns, (QStringList{QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3")}));
    EXPECT_EQ(s.values, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("'")}));
}

TEST(ExcelStatements, KeywordsInAnyCase) {
    EXPECT_EQ(parseExcelStatement(QStringLiteral("INSERT INTO [r] VALUES ('x')")).values, QStringList{QStringLiteral("x")});
    EXPECT_EQ(parseExcelStatement(QStringLiteral("create table [r] ([F0] VARCHAR)")).kind, ExcelStatement::Kind::CreateTable);
}

// Each parameter is a statement the parser must refuse by throwing Failure.
class ExcelStatementRefused : public ::testing::TestWithParam<const char*> {};

TEST_P(ExcelStatementRefused, IsAFailure) {
    EXPECT_THROW(parseExcelStatement(QString::fromUtf8(GetParam())), Failure);
}

// The statements are empty text, a select, an unbracketed table, an unclosed parenthesis or quote,
// an unquoted value, fewer values than columns, Create Table on a sheet, a non-varchar type, an
// empty name, and text after the closing parenthesis.
INSTANTIATE_TEST_SUITE_P(Statements, ExcelStatementRefused,
                         ::testing::Values("", "select * from [REPORT]", "insert into REPORT values ('a')",
                                           "insert into [REPORT] values ('a'", "insert into [REPORT] values ('a)",
                                           "insert into [REPORT] values (a)", "insert into [REPORT$] ([F1] ,[F2]) values ('a')",
                                           "Create Table [REPORT$] ([F0] varchar)", "Create Table [REPORT] ([F0] int)",
                                           "insert into [] values ('a')", "insert into [REPORT] values ('a') ; drop"));

}  // namespace
