#pragma once
// The export lines of a report as an Excel 97-2003 workbook, written through a connection to
// the Excel 8.0 workbook driver with the statements the suite's programs have always used.

#include <QString>

#include <functional>

namespace vrm {

class ReportSheet;

// Told each statement an export sends the workbook, just before it runs.
using StatementWatch = std::function<void(const QString& statement)>;

// A new workbook at psFileName: sheet REPORT with the column names F0, F1, ... in its first
// row, then the export lines, every cell trimmed text. A workbook that cannot be opened shows
// "無法開啟輸出檔:" with the name; a failed statement is logged under "frmVSPBlank_Save2XLS".
// In both cases nothing is written and an earlier file stays. True when the workbook was written.
bool writeXls(const ReportSheet& grid, const QString& psFileName, const StatementWatch& watch = {});

// Appends the export lines to the sheet REPORT of the workbook at psFileName (a copy of the
// template), export column c in the sheet's column F(c+1); otherwise as writeXls. The messages
// name `shownName` (the file the user chose) when it is given.
bool writeOntoTemplate(const ReportSheet& grid, const QString& psFileName, const QString& shownName = {},
                    const StatementWatch& watch = {});

// The template workbook: Report.xls in the program folder.
QString templateFile(const QString& programFolder);

// What the save button does with the chosen name: with the template Report.xls in the program
// folder, a copy of it with the lines appended, otherwise a new workbook. The chosen file is
// replaced only by a complete workbook. Other failures (copying the template) are thrown. The
// program folder is the current folder afterwards. True when the workbook was written.
bool exportXls(const ReportSheet& grid, const QString& chosen, const QString& programFolder,
               const StatementWatch& watch = {});

}  // namespace vrm
