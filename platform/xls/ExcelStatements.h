#pragma once
// The statements the Excel 8.0 workbook driver understands, read from their SQL text:
//
//   Create Table [NAME]  ([F0] varchar ,[F1] varchar ...)
//   insert into  [NAME]  values  ('text' ,'' ...)
//   insert into  [NAME$]  ([F1] ,[F2] ...) values  ('text' ,...)       (a sheet without header)
//
// Names are matched without regard to case; blanks between the parts are free. Values are
// text literals ('...' with '' for an apostrophe) or NULL.

#include <QString>
#include <QStringList>

#include <optional>

namespace vrm {

struct ExcelStatement {
    enum class Kind { CreateTable, Insert } kind = Kind::Insert;
    QString table;        // without brackets and without the "$" of a sheet
    bool sheet = false;   // "[NAME$]": the sheet itself, columns named F1, F2, ... from column A
    QStringList columns;  // the column names given (Create Table, or an insert with columns)
    QStringList values;   // an insert's values; NULL reads as ""
};

// The statement, or a Failure naming what is not understood.
ExcelStatement parseExcelStatement(const QString& sql);

}  // namespace vrm
