#include "preview/CsvExport.h"

#include "preview/ReportSheet.h"
#include "startup/Failure.h"

#include <QIODevice>
#include <QSaveFile>

namespace vrm {
namespace {

void appendField(QString& line, const QString& field) {
    const bool quoted = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r');
    if (!quoted) {
        line += field;
        return;
    }
    line += u'"';
    line += QString(field).replace(u'"', QStringLiteral("\"\""));
    line += u'"';
}

void put(QIODevice& out, const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size())
        throw Failure(ErrCode::DeviceIO, QStringLiteral("無法寫入: ") + out.errorString());
}

}  // namespace

void writeCsv(QIODevice& out, const ReportSheet& sheet) {
    put(out, QByteArrayLiteral("\xEF\xBB\xBF"));
    const int columns = sheet.exportColumns();
    QByteArray chunk;
    QString line;
    for (int row = 0; row < sheet.exportRowCount(); ++row) {
        const QStringList cells = sheet.exportRow(row);
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c > 0) line += u',';
            if (c < cells.size()) appendField(line, cells.at(c));
        }
        line += QStringLiteral("\r\n");
        chunk += line.toUtf8();
        if (chunk.size() > (1 << 20)) {
            put(out, chunk);
            chunk.clear();
        }
    }
    put(out, chunk);
}

void saveCsv(const ReportSheet& sheet, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(ErrCode::PathFileAccess, QStringLiteral("無法寫入 %1: %2").arg(path, file.errorString()));
    writeCsv(file, sheet);
    if (!file.commit())
        throw Failure(ErrCode::PathFileAccess, QStringLiteral("無法寫入 %1: %2").arg(path, file.errorString()));
}

}  // namespace vrm
