#include "preview/CsvExport.h"

#include "platform/base/OutputFile.h"
#include "preview/ReportSheet.h"
#include "startup/Failure.h"

#include <QIODevice>

#include <cerrno>
#include <cstring>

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

// The system's own reason for a failed write ("No space left on device"): a file device
// often reports only "Unknown error".
QString writeFailureReason(const QIODevice& out, int systemError) {
    const QString told = out.errorString();
    if (systemError != 0 && (told.isEmpty() || told == u"Unknown error")) return QString::fromLocal8Bit(std::strerror(systemError));
    return told;
}

// A failed write of the export: the reason, as the device or the system gives it.
struct WriteFailed {
    QString reason;
};

void put(QIODevice& out, const QByteArray& bytes) {
    errno = 0;
    if (out.write(bytes) != bytes.size()) throw WriteFailed{writeFailureReason(out, errno)};
}

void writeLines(QIODevice& out, const ReportSheet& sheet);

}  // namespace

void writeCsv(QIODevice& out, const ReportSheet& sheet) {
    try {
        writeLines(out, sheet);
    } catch (const WriteFailed& f) {
        throw Failure(ErrCode::DeviceIO, QStringLiteral("無法寫入: ") + f.reason);
    }
}

namespace {

void writeLines(QIODevice& out, const ReportSheet& sheet) {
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

}  // namespace

void saveCsv(const ReportSheet& sheet, const QString& path) {
    // Every failure names the file and the system's reason ("No space left on device").
    OutputFile file(path);
    try {
        writeLines(file.device(), sheet);
    } catch (const WriteFailed& f) {
        throw file.failure(f.reason);
    }
    file.commit();
}

}  // namespace vrm
