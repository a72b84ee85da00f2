#include "sheet/XlsWidth.h"

#include <algorithm>

namespace vrm {
namespace {

// Columns A to IV.
constexpr int kSheetColumns = 256;
// A month (31 days) and the four other cells, with room to spare.
constexpr int kFewestExportColumns = 35;
// The sheet's columns, the most days, the report's days.
const QString kTooWideText = QStringLiteral(
    "Excel 97-2003 工作表最多 %1 欄: 日報表最多 %2 天, 本報表 %3 天, 無法存成 XLS. 請縮短統計期間, 或存成 CSV.");

}  // namespace

int dayExportColumns(int days) { return std::max(kFewestExportColumns, days + kDayLineOtherCells); }

int maxXlsDays() { return kSheetColumns - kDayLineOtherCells; }

QString xlsWidthProblem(int exportColumns) {
    if (exportColumns <= kSheetColumns) return {};
    return kTooWideText.arg(kSheetColumns).arg(maxXlsDays()).arg(exportColumns - kDayLineOtherCells);
}

}  // namespace vrm
