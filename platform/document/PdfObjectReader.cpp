/*
 * Reads single objects of a classic-table PDF without loading the rest of the file. open() takes
 * the last "startxref" offset from lastXref() and hands it to readTable(). readTable() records
 * each subsection of a table as a Run of first number, count and entry offset, then follows the
 * trailer's /Prev to older tables. Because the newest table is read first, its runs come first in
 * m_runs. object() takes the first run holding the number, reads that entry's 20 bytes, and
 * returns the object's text.
 */
#include "platform/document/PdfObjectReader.h"

#include <algorithm>

namespace vrm {
namespace {

// A cross-reference entry is exactly 20 bytes: "oooooooooo ggggg n" and a two-byte end of line.
constexpr int kEntryBytes = 20;
// The longest object text read: the page tree of a 300,000-page file is some 3 MB.
constexpr qint64 kMaxObjectBytes = 64ll * 1024 * 1024;
// Incremental updates followed back through /Prev.
constexpr int kMaxTables = 64;

// The number after the key `name` in a dictionary's text, or -1.
qint64 numberAfter(const QByteArray& text, QByteArrayView name) {
    // Returns at the first match of `name` followed by a non-letter. If no digits follow,
    // toLongLong fails on the empty text and the result is -1. For "/Prev 1234" the result is
    // 1234.
    qsizetype at = 0;
    while ((at = text.indexOf(name, at)) >= 0) {
        at += name.size();
        // "/Prev" and not "/Previous".
        if (at < text.size() && (QChar::isLetterOrNumber(uchar(text.at(at))))) continue;
        while (at < text.size() && QChar::isSpace(uchar(text.at(at)))) ++at;
        qsizetype end = at;
        while (end < text.size() && text.at(end) >= '0' && text.at(end) <= '9') ++end;
        bool ok = false;
        const qint64 n = text.mid(at, end - at).toLongLong(&ok);
        return ok ? n : -1;
    }
    return -1;
}

}  // namespace

std::optional<qint64> PdfObjectReader::lastXref(QFile& file) {
    // Searches only the last 1024 bytes, or the whole file when it is shorter.
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    if (!file.seek(file.size() - tail)) return std::nullopt;
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0) return std::nullopt;
    bool ok = false;
    // The 9 is the length of "startxref". The offset is the first line after it.
    const qint64 table = end.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return table;
}

std::optional<PdfObjectReader> PdfObjectReader::open(QFile& file) {
    const std::optional<qint64> table = lastXref(file);
    if (!table) return std::nullopt;
    PdfObjectReader reader(file);
    reader.m_lastTable = *table;
    if (!reader.readTable(*table, 0)) return std::nullopt;
    return reader;
}

bool PdfObjectReader::readTable(qint64 at, int depth) {
    // The depth cap ends chains of /Prev that point back into themselves. A section not starting
    // with "xref" is a cross-reference stream, which is refused.
    if (depth >= kMaxTables || at < 0 || !m_file->seek(at) || m_file->readLine().trimmed() != "xref") return false;
    for (;;) {
        const QByteArray line = m_file->readLine().trimmed();
        // A table holds subsection headers "first count", each followed by its entries, until
        // "trailer".
        if (line.startsWith("trailer")) break;
        const QList<QByteArray> parts = line.split(' ');
        bool firstOk = false, countOk = false;
        const int first = parts.value(0).toInt(&firstOk);
        const int count = parts.value(1).toInt(&countOk);
        if (parts.size() != 2 || !firstOk || !countOk || first < 0 || count < 0) return false;
        const qint64 entries = m_file->pos();
        m_runs.push_back({first, count, entries});
        // The entries are skipped, not read. For header "0 6" at position P, the next header is at
        // P + 120.
        if (!m_file->seek(entries + qint64(count) * kEntryBytes)) return false;
    }
    // The trailer's dictionary runs to "startxref".
    QByteArray trailer;
    while (!m_file->atEnd() && !trailer.contains("startxref") && trailer.size() < kMaxObjectBytes)
        trailer += m_file->read(4096);
    const qsizetype end = trailer.indexOf("startxref");
    if (end < 0) return false;
    trailer.truncate(end);
    // Only the newest trailer is kept; older ones are read only for their /Prev.
    if (depth == 0) m_trailer = trailer.trimmed();
    const qint64 previous = numberAfter(trailer, "/Prev");
    return previous < 0 || readTable(previous, depth + 1);
}

std::optional<QByteArray> PdfObjectReader::object(int number) const {
    const auto run = std::find_if(m_runs.begin(), m_runs.end(),
                                  [number](const Run& r) { return number >= r.first && number - r.first < r.count; });
    // Number 5 in a run starting at 0 is found at entries + 100.
    if (run == m_runs.end() || !m_file->seek(run->entries + qint64(number - run->first) * kEntryBytes)) return std::nullopt;
    const QByteArray entry = m_file->read(kEntryBytes);
    // Byte 17 is the entry's type; a free entry ('f') has no object.
    if (entry.size() < 18 || entry.at(17) != 'n') return std::nullopt;
    bool ok = false;
    const qint64 offset = entry.left(10).toLongLong(&ok);
    if (!ok || !m_file->seek(offset)) return std::nullopt;

    QByteArray text;
    qsizetype end = -1;
    while (end < 0 && !m_file->atEnd() && text.size() < kMaxObjectBytes) {
        // The search steps back 6 bytes, the length of "endobj", so a marker split across two
        // reads is still found.
        const qsizetype searchFrom = std::max<qsizetype>(0, text.size() - 6);
        text += m_file->read(64 * 1024);
        end = text.indexOf("endobj", searchFrom);
    }
    const qsizetype begin = text.indexOf("obj");
    // The header before "obj" must name this number, so a wrong offset gives nothing rather than
    // another object.
    if (end < 0 || begin < 0 || begin > end || text.left(begin).simplified().split(' ').value(0).toInt() != number)
        return std::nullopt;
    return text.mid(begin + 3, end - begin - 3).trimmed();
}

}  // namespace vrm
