#include "preview/XlsExport.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/AdoConnection.h"
#include "preview/ReportSheet.h"
#include "startup/Environment.h"
#include "startup/Failure.h"
#include "startup/Globals.h"
#include "ui/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <memory>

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

// Opens the workbook, runs the statements and closes it: the shared body of both exports.
bool writeThrough(const QString& connectionString, const QString& shownName,
                  const std::function<void(AdoConnection&)>& statements) {
    QCoreApplication::processEvents();
    std::unique_ptr<AdoConnection> workbook;
    if (!ConnectADO(connectionString, workbook, 5)) {
        gMsg = QStringLiteral("無法開啟輸出檔:") + shownName;
        SureMessage message;
        message.msg = gMsg;
        message.pvReturn = QStringLiteral("N");
        dialogs().sureMessage(message);
        return false;
    }
    const bool written = Guard(QStringLiteral("frmVSPBlank_Save2XLS"), [&] {
        statements(*workbook);
        workbook->close();
    });
    // After a failure the connection is dropped: the driver then writes nothing.
    SkipOnFailure([&] { workbook.reset(); });
    return written;
}

// A cell of an export line as a text literal (trimmed, apostrophes doubled).
QString cell(const QStringList& cells, int column) { return QuotStr(column < cells.size() ? cells.at(column) : QString()); }

}  // namespace

bool Save2XLS(const ReportSheet& grid, const QString& psFileName) {
    const int columns = grid.exportColumns();
    return writeThrough(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=Excel 8.0;") + dataSource(psFileName),
        psFileName, [&](AdoConnection& workbook) {
            gSQL = QStringLiteral("Create Table [REPORT] ") +
                   parenthesised(columns, [](int i) { return QStringLiteral("[F%1] varchar").arg(i); });
            workbook.execute(gSQL);
            for (int r = 0; r < grid.exportRowCount(); ++r) {
                const QStringList cells = grid.exportRow(r);
                gSQL = QStringLiteral("insert into  [REPORT]  values  ") +
                       parenthesised(columns, [&](int i) { return cell(cells, i); });
                workbook.execute(gSQL);
            }
        });
}

bool Save2SampleXLS(const ReportSheet& grid, const QString& psFileName, const QString& shownName) {
    const int columns = grid.exportColumns();
    const QString head = QStringLiteral("insert into  [REPORT$] ") +
                         parenthesised(columns, [](int i) { return QStringLiteral("[F%1]").arg(i + 1); }) +
                         QStringLiteral(" values ");
    return writeThrough(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Excel 8.0;HDR=NO\";") +
                            dataSource(psFileName),
                        shownName.isEmpty() ? psFileName : shownName, [&](AdoConnection& workbook) {
                            for (int r = 0; r < grid.exportRowCount(); ++r) {
                                const QStringList cells = grid.exportRow(r);
                                gSQL = head + parenthesised(columns, [&](int i) { return cell(cells, i); });
                                workbook.execute(gSQL);
                            }
                        });
}

QString templateFile() { return gAppPath + QStringLiteral("/Report.xls"); }

bool exportXls(const ReportSheet& grid, const QString& chosen) {
    const QString templatePath = templateFile();
    bool written = false;
    if (!FileExists(templatePath)) {
        written = Save2XLS(grid, chosen);
    } else {
        // The template is copied beside the chosen file, the lines go into the copy, and the
        // copy replaces the chosen file only when it is complete.
        const QFileInfo target(chosen);
        QTemporaryFile copy(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                            QStringLiteral(".XXXXXX.xls"));
        QFile source(templatePath);
        if (!copy.open()) throw Failure(ErrCode::PathFileAccess, QStringLiteral("無法寫入 %1: %2").arg(chosen, copy.errorString()));
        if (!source.open(QIODevice::ReadOnly))
            throw Failure(ErrCode::FileNotFound, QStringLiteral("無法讀取 %1: %2").arg(templatePath, source.errorString()));
        const QByteArray bytes = source.readAll();
        if (copy.write(bytes) != bytes.size() || !copy.flush())
            throw Failure(ErrCode::PathFileAccess, QStringLiteral("無法寫入 %1: %2").arg(chosen, copy.errorString()));
        copy.close();
        if (Save2SampleXLS(grid, copy.fileName(), chosen)) {
            // rename(2) replaces the target in one step.
            if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(chosen).constData()) != 0)
                throw Failure(ErrCode::PathFileAccess, QStringLiteral("無法寫入 %1").arg(chosen));
            copy.setAutoRemove(false);
            written = true;
        }
    }
    QDir::setCurrent(gAppPath);
    return written;
}

}  // namespace vrm
