#include "sheet/XlsExport.h"
#include "sheet/SheetLabels.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/base/EntryText.h"
#include "platform/base/OutputFile.h"
#include "platform/sql/AdoConnection.h"
#include "sheet/ReportSheet.h"
#include "core/Environment.h"
#include "core/Failure.h"
#include "core/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace vrm {
namespace {

// "Data Source=<path>;": a path holding a separator of the connection string is quoted, so
// that it still names the whole path.
QString dataSource(const QString& path) {
    if (!path.contains(u';') && !path.contains(u'"')) return QStringLiteral("Data Source=") + path + u';';
    return QStringLiteral("Data Source=\"") + QString(path).replace(u'"', QStringLiteral("\"\"")) + QStringLiteral("\";");
}

// " (" before the first item, " ," before the others, ")" after the last.
template <class Item>
QString parenthesised(int count, Item&& item) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? QStringLiteral(" (") : QStringLiteral(" ,");
        text += item(i);
    }
    return text + u')';
}

// Opens the workbook, runs the statements and closes it: the shared body of both exports. A
// workbook that cannot be opened is said with `openFailure`.
bool writeThrough(const QString& connectionString, const QString& openFailure, const StatementWatch& watch,
                  const std::function<void(AdoConnection&)>& statements) {
    QCoreApplication::processEvents();
    std::unique_ptr<AdoConnection> workbook;
    if (!ConnectADO(connectionString, workbook, 5)) {
        SureMessage message;
        message.msg = openFailure;
        message.pvReturn = QStringLiteral("N");
        dialogs().sureMessage(message);
        return false;
    }
    workbook->statementWatch = watch;
    const bool written = Guard(kWorkbookLabel, [&] {
        statements(*workbook);
        workbook->close();
    });
    // After a failure the connection is dropped: the driver then writes nothing.
    SkipOnFailure([&] { workbook.reset(); });
    return written;
}

// Runs one insert per export row, prepared once: each row's cells go to the workbook as they
// are, trimmed, '' past the row's cells, with no statement text made and read again for each
// of the million rows of a month-end export (unless the connection is watched).
void insertRows(AdoConnection& workbook, const ReportSheet& grid, const QString& head) {
    const std::unique_ptr<PreparedInsert> insert = workbook.prepareInsert(head);
    std::vector<QStringView> cells;
    std::vector<QStringView> values(size_t(grid.exportColumns()));
    ExportReader reader(grid);
    while (reader.next(cells)) {
        const size_t given = std::min(cells.size(), values.size());
        for (size_t i = 0; i < given; ++i) values[i] = trimBlanks(cells[i]);
        std::fill(values.begin() + qsizetype(given), values.end(), QStringView());
        insert->run(values);
    }
}

QString outputFailure(const QString& name) { return QStringLiteral("無法開啟輸出檔:") + name; }

// Appends the export lines to the sheet REPORT of the workbook at the path.
bool appendRows(const ReportSheet& grid, const QString& path, const QString& openFailure, const StatementWatch& watch) {
    const int columns = grid.exportColumns();
    const QString head = QStringLiteral("insert into  [REPORT$] ") +
                         parenthesised(columns, [](int i) { return QStringLiteral("[F%1]").arg(i + 1); }) +
                         QStringLiteral(" values ");
    return writeThrough(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Excel 8.0;HDR=NO\";") +
                            dataSource(path),
                        openFailure, watch, [&](AdoConnection& workbook) { insertRows(workbook, grid, head); });
}

// Writes the bytes of `source` as the output file (platform/base/OutputFile: whole or not at
// all, a device or FIFO in place). The bytes are copied a piece at a time, as a month-end
// workbook is tens of megabytes.
void writeOutput(const QString& path, QFile& source) {
    OutputFile file(path);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(piece.data(), piece.size());
        if (n < 0)
            throw Failure(ErrCode::PathFileAccess, QStringLiteral("無法讀取 %1: %2").arg(source.fileName(), source.errorString()));
        if (n == 0) break;
        if (file.device().write(piece.constData(), n) != n) break;  // the failure is told by commit
    }
    file.commit();
}

}  // namespace

bool writeXls(const ReportSheet& grid, const QString& psFileName, const StatementWatch& watch) {
    const int columns = grid.exportColumns();
    return writeThrough(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=Excel 8.0;") + dataSource(psFileName),
        outputFailure(psFileName), watch, [&](AdoConnection& workbook) {
            workbook.execute(QStringLiteral("Create Table [REPORT] ") +
                             parenthesised(columns, [](int i) { return QStringLiteral("[F%1] varchar").arg(i); }));
            insertRows(workbook, grid, QStringLiteral("insert into  [REPORT]  values  "));
        });
}

bool writeOntoTemplate(const ReportSheet& grid, const QString& psFileName, const QString& shownName,
                    const StatementWatch& watch) {
    return appendRows(grid, psFileName, outputFailure(shownName.isEmpty() ? psFileName : shownName), watch);
}

QString templateFile(const QString& programFolder) { return programFolder + QStringLiteral("/Report.xls"); }

bool exportXls(const ReportSheet& grid, const QString& chosen, const QString& programFolder, const StatementWatch& watch) {
    const QString templatePath = templateFile(programFolder);
    bool written = false;
    if (!FileExists(templatePath)) {
        written = writeXls(grid, chosen, watch);
    } else {
        // The lines go into a copy of the template in the temporary folder; the finished
        // workbook then replaces the chosen file in one step.
        QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("vrm604-XXXXXX.xls")));
        QFile source(templatePath);
        if (!copy.open()) throw Failure(ErrCode::PathFileAccess, QStringLiteral("無法寫入 %1: %2").arg(copy.fileName(), copy.errorString()));
        copy.close();
        if (!source.open(QIODevice::ReadOnly))
            throw Failure(ErrCode::FileNotFound, QStringLiteral("無法讀取 %1: %2").arg(templatePath, source.errorString()));
        // The copy keeps its name (the temporary file removes it when done).
        writeOutput(copy.fileName(), source);
        if (appendRows(grid, copy.fileName(), QStringLiteral("範本檔無法讀取, 不是 Excel 97-2003 活頁簿:") + templatePath,
                       watch)) {
            QFile finished(copy.fileName());
            if (!finished.open(QIODevice::ReadOnly))
                throw Failure(ErrCode::PathFileAccess, QStringLiteral("無法讀取 %1: %2").arg(copy.fileName(), finished.errorString()));
            writeOutput(chosen, finished);
            written = true;
        }
    }
    QDir::setCurrent(programFolder);
    return written;
}

}  // namespace vrm
