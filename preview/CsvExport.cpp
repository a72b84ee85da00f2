#include "preview/CsvExport.h"

#include "platform/base/OutputFile.h"
#include "preview/ReportSheet.h"
#include "startup/Failure.h"

#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vrm {
namespace {

// Whether a spreadsheet opening the file would take the text for a formula: it begins with
// one of the characters that OWASP's advice on CSV injection lists.
bool readAsFormula(QStringView text) {
    if (text.isEmpty()) return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

void appendField(QString& line, QStringView field, bool text) {
    // A text cell that a spreadsheet would run starts with a quote, which shows it as text.
    const bool defused = text && readAsFormula(field);
    const bool quoted = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r');
    if (quoted) line += u'"';
    if (defused) line += u'\'';
    if (!quoted) {
        line += field;
        return;
    }
    for (const QChar c : field) {
        if (c == u'"') line += u'"';
        line += c;
    }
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
    std::vector<QStringView> cells;
    ExportReader reader(sheet);
    while (reader.next(cells)) {
        const int texts = reader.textCells();
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c > 0) line += u',';
            if (size_t(c) < cells.size()) appendField(line, cells[size_t(c)], c < texts);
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
