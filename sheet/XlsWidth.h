#pragma once
// How wide an export an Excel 97-2003 sheet holds, told in the terms of the day reports, the
// only exports that grow with the period: a line is a material's name and price, a cell a
// day, and its quantity and amount.

#include <QString>

namespace vrm {

// The cells of a day report's line beside its days.
inline constexpr int kDayLineOtherCells = 4;

// The export columns of a day report over `days` days: never fewer than 35, so a month exports
// as it always has.
int dayExportColumns(int days);

// The most days a day report's export holds in one sheet.
int maxXlsDays();

// "" when an export of this many columns fits one sheet; otherwise why it does not, in days.
// A new workbook puts export column c in sheet column c, and so does the template (its
// columns F1, F2, ... are A, B, ...): both hold the same 256 columns.
QString xlsWidthProblem(int exportColumns);

}  // namespace vrm
