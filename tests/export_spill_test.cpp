// Export lines longer than what the sheet holds in memory: they are kept in a temporary file
// and read back in pieces, so rows that straddle two pieces, a row larger than a piece, and a
// reader started at any row must give the very cells that were added, and the CSV the bytes
// written straight from those cells.

#include "TestSupport.h"

#include "sheet/CsvExport.h"
#include "sheet/ReportSheet.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vrm;

namespace {

constexpr int kColumns = 6;

// Row r of the test export: texts and figures of varying lengths (some past the one-unit
// length), a huge cell now and then, an empty row now and then.
QStringList rowCells(int r) {
    if (r % 1009 == 0) return {};
    QStringList cells;
    cells << QStringLiteral("分店：S%1").arg(r % 2000, 4, 10, QLatin1Char('0'));
    cells << (r % 97 == 0 ? QStringLiteral("長").repeated(40000 + r % 7) : QStringLiteral("物料%1").arg(r));
    cells << (r == 12345 ? QStringLiteral("x").repeated(700000) : QStringLiteral("a,b\"c").left(r % 6));
    cells << QString::number(r * 37 % 1000) << QStringLiteral("-1,234") << QString();
    return cells;
}

// The CSV line of a row, written out here field by field as the export describes it.
QByteArray csvLine(const QStringList& cells, int texts) {
    QString line;
    for (int c = 0; c < kColumns; ++c) {
        if (c > 0) line += u',';
        if (c >= cells.size()) continue;
        QString field = cells[c];
        if (c < texts && !field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.front())) field.prepend(u'\'');
        if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r'))
            field = u'"' + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        line += field;
    }
    return (line + QStringLiteral("\r\n")).toUtf8();
}

struct SpillCase {
    std::string name;
    int rows;
};

class ExportSpill : public ::testing::TestWithParam<SpillCase> {};

TEST_P(ExportSpill, RowsReadBackAreTheRowsAdded) {
    const int rows = GetParam().rows;
    ReportSheet sheet;
    sheet.ResetPage(kColumns);
    QByteArray expected("\xEF\xBB\xBF");
    for (int r = 0; r < rows; ++r) {
        const QStringList cells = rowCells(r);
        sheet.addExportRow(cells.mid(0, 3), cells.mid(3));
        expected += csvLine(cells, 3);
    }
    ASSERT_EQ(sheet.exportRowCount(), rows);

    // In order, from the first row and from rows on either side of the kept starting points.
    for (const int first : {0, 1, 255, 256, 257, rows / 2, rows - 1}) {
        if (first >= rows) continue;
        ExportReader reader(sheet, first);
        std::vector<QStringView> cells;
        for (int r = first; r < std::min(rows, first + 600); ++r) {
            ASSERT_TRUE(reader.next(cells)) << "row " << r;
            QStringList read;
            for (const QStringView cell : cells) read << cell.toString();
            ASSERT_EQ(read, rowCells(r)) << "row " << r << " read from " << first;
            ASSERT_EQ(reader.textCells(), rowCells(r).isEmpty() ? 0 : 3) << "row " << r;
        }
    }
    EXPECT_EQ(sheet.exportRow(rows - 1), rowCells(rows - 1));

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    writeCsv(out, sheet);
    ASSERT_EQ(out.data().size(), expected.size());
    EXPECT_TRUE(out.data() == expected);

    // A new report starts empty, whatever the last one kept.
    sheet.ResetPage(kColumns);
    EXPECT_EQ(sheet.exportRowCount(), 0);
    sheet.addExportRow({QStringLiteral("only")});
    EXPECT_EQ(sheet.exportLines(), QList<QStringList>{{QStringLiteral("only")}});
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExportSpill,
                         ::testing::Values(SpillCase{"OneRow", 1}, SpillCase{"LessThanAPiece", 300},
                                           SpillCase{"ManyPieces", 30000}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
