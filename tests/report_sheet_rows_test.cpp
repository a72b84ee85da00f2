// The export rows of the report sheet read as views into the kept lines: the very cells that
// exportRow cuts, for every shape of line a report writes.

#include "TestSupport.h"

#include "sheet/ReportSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vrm;

namespace {

struct RowCase {
    std::string name;
    int columns;
    QString separators;  // the document's column and row separator at the line
    QString line;
};

QString pieces(int count) {
    QStringList texts;
    for (int i = 0; i < count; ++i) texts << (i % 3 == 1 ? QString() : QStringLiteral("c%1").arg(i));
    return texts.join(u'|');
}

class ReportSheetRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(ReportSheetRows, ViewsAreTheCellsOfExportRow) {
    ReportSheet sheet;
    sheet.ResetPage(GetParam().columns);
    sheet.document.setDocTableSep(GetParam().separators);
    sheet.addExportLine(QStringLiteral("前一列"));
    sheet.addExportLine(GetParam().line);
    std::vector<QStringView> views{QStringView(u"left from before")};
    ExportReader reader(sheet, 1);
    ASSERT_TRUE(reader.next(views));
    QStringList cells;
    for (const QStringView v : views) cells << v.toString();
    EXPECT_EQ(cells, sheet.exportRow(1));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReportSheetRows,
    ::testing::Values(RowCase{"Empty", 35, QStringLiteral("|;"), QString()},
                      RowCase{"LoneRowSeparator", 35, QStringLiteral("|;"), QStringLiteral(";")},
                      RowCase{"Heading", 35, QStringLiteral("|;"), QStringLiteral("分店：S01")},
                      RowCase{"EmptyCellsAndATrailingSeparator", 35, QStringLiteral("|;"), pieces(35) + u';'},
                      RowCase{"EmptyLastCell", 35, QStringLiteral("|;"), QStringLiteral("a||")},
                      RowCase{"PiecesBeyondTheColumns", 10, QStringLiteral("|;"), pieces(40)},
                      RowCase{"OtherSeparators", 5, QStringLiteral("#@"), QStringLiteral("a#b##c@")}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

}  // namespace
