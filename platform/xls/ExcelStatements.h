#pragma once
// The statements the Excel 8.0 workbook driver understands, read from their SQL text:
//
//   Create Table [NAME]  ([F0] varchar ,[F1] varchar ...)
//   insert into  [NAME]  values  ('text' ,'' ...)
//   insert into  [NAME$]  ([F1] ,[F2] ...) values  ('text' ,...)       (a sheet without header)
//
// Names are matched without regard to case; blanks between the parts are free. Values are
// text literals ('...' with '' for an apostrophe) or NULL.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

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

// An insert read without copying its text: the names and values are views into the
// statement, or into the reader's own copy of a value whose '' had to become '. They hold
// while the statement text does and until the next read into the same ExcelInsert.
struct ExcelInsert {
    QStringView table;  // as ExcelStatement::table
    bool sheet = false;
    std::vector<QStringView> columns;
    std::vector<QStringView> values;  // NULL reads as an empty view
    QList<QString> unescaped;   // the values that needed a copy
};

// Reads an insert into `insert` (its lists are reused); false when the statement is no insert
// (it may be another statement), a Failure when it is one that is not understood.
bool readExcelInsert(const QString& sql, ExcelInsert& insert);

// Reads the head of an insert, its text up to and with "values" ("insert into [NAME] values",
// "insert into [NAME$] ([F1] ,[F2]) values"), into `insert` with no values: the names are
// views into `head`. False when the text is not such a head.
bool readExcelInsertHead(const QString& head, ExcelInsert& insert);

}  // namespace vrm
