#pragma once
// Workbooks read back by an independent reader: python3-xlrd through tests/xls_dump.py.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vrm::test {

struct XlsSheet {
    QString name;
    QList<QStringList> rows;  // every cell as text; a row ends at its last cell
};

// The sheets of the workbook as xlrd reads them; nothing when xlrd refuses the file (its
// message in `error`).
std::optional<QList<XlsSheet>> readWithXlrd(const QString& path, QString* error = nullptr);

}  // namespace vrm::test
