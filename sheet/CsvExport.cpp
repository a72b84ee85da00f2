#include "sheet/CsvExport.h"

#include "platform/base/OutputFile.h"
#include "sheet/ReportSheet.h"
#include "core/Failure.h"

#include <QIODevice>

#include <algorithm>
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

// Whether a field must be quoted: it holds a comma, a quote or a line break.
bool needsQuotes(QStringView field) {
    for (const QChar c : field)
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') return true;
    return false;
}

// Writes the characters as UTF-8 at `out`, each quote twice when `doubleQuotes`; answers the end.
// A surrogate without its pair becomes '?', as QString::toUtf8 writes it. At most 3 bytes a
// character (a pair of surrogates takes 4 for its 2).
template <bool doubleQuotes>
char* putUtf8(char* out, QStringView text) {
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    while (at != end) {
        const char16_t c = *at++;
        if (c < 0x80) {
            if (doubleQuotes && c == u'"') *out++ = '"';
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && at != end && QChar::isLowSurrogate(*at)) {
            const char32_t u = QChar::surrogateToUcs4(c, *at++);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

// The most bytes a field of this many characters takes: every character a doubled quote or 3
// bytes, the quotes around and the defusing quote.
qsizetype fieldRoom(QStringView field) { return 3 * field.size() + 3; }

// Writes one field at `out`; answers the end.
char* putField(char* out, QStringView field, bool text) {
    // A text cell that a spreadsheet would run starts with a quote, which shows it as text.
    const bool defused = text && readAsFormula(field);
    if (!needsQuotes(field)) {
        if (defused) *out++ = '\'';
        return putUtf8<false>(out, field);
    }
    *out++ = '"';
    if (defused) *out++ = '\'';
    out = putUtf8<true>(out, field);
    *out++ = '"';
    return out;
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

void put(QIODevice& out, const char* bytes, qsizetype size) {
    errno = 0;
    if (out.write(bytes, size) != size) throw WriteFailed{writeFailureReason(out, errno)};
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
    put(out, "\xEF\xBB\xBF", 3);
    // The lines are written as UTF-8 straight into a buffer of bytes, a megabyte of them at a
    // time: a month-end export is a million lines of 35 fields.
    constexpr qsizetype kPiece = 1 << 20;
    const int columns = sheet.exportColumns();
    QByteArray buffer(2 * kPiece, Qt::Uninitialized);
    qsizetype used = 0;
    std::vector<QStringView> cells;
    ExportReader reader(sheet);
    while (reader.next(cells)) {
        const int texts = reader.textCells();
        const size_t given = std::min(cells.size(), size_t(std::max(columns, 0)));
        qsizetype room = columns + 2;
        for (size_t c = 0; c < given; ++c) room += fieldRoom(cells[c]);
        if (used + room > buffer.size()) buffer.resize(std::max(2 * buffer.size(), used + room));
        char* const begin = buffer.data();
        char* at = begin + used;
        for (int c = 0; c < columns; ++c) {
            if (c > 0) *at++ = ',';
            if (size_t(c) < given) at = putField(at, cells[size_t(c)], c < texts);
        }
        *at++ = '\r';
        *at++ = '\n';
        used = at - begin;
        if (used >= kPiece) {
            put(out, begin, used);
            used = 0;
        }
    }
    put(out, buffer.constData(), used);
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
