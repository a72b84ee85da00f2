#pragma once
// The Excel 8.0 workbook driver behind a connection whose "Extended Properties" name Excel: the
// workbook file named by "Data Source" takes the statements of ExcelStatements.h. With
// "HDR=NO" the file is an existing workbook (a template) whose sheets get rows appended after
// their last used row; otherwise "Create Table" makes a new workbook.
//
// The workbook is written when the connection is closed, as a whole, through a temporary
// file renamed over the target, so an earlier file stays as it was until the new one is
// complete. A statement that failed voids the connection's work: closing it then writes
// nothing.

#include "platform/engine/ConnectionBackend.h"

#include <memory>

namespace vrm {

std::unique_ptr<ConnectionBackend> makeExcelBackend();

// Whether a connection string names the Excel workbook driver.
bool namesExcelWorkbook(const ConnectionString& cs);

}  // namespace vrm
