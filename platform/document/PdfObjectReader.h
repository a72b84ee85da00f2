#pragma once
// Single objects of a PDF file read through its cross-reference tables, without reading the
// rest: the outline of a 30,000-page report needs the catalog, the page tree and one page per
// store, and a table of every object in memory would grow with the pages.

#include <QByteArray>
#include <QFile>

#include <optional>
#include <vector>

namespace vrm {

class PdfObjectReader {
public:
    // The reader of an open file, or nothing when its cross-reference is not a chain of
    // classic tables (a cross-reference stream, or a damaged file).
    static std::optional<PdfObjectReader> open(QFile& file);
    // Where the file's last cross-reference section starts, as its last "startxref" says;
    // nothing when the file's end says none.
    static std::optional<qint64> lastXref(QFile& file);

    // The newest trailer's dictionary, as its text.
    const QByteArray& trailer() const { return m_trailer; }
    // Where the newest cross-reference table starts.
    qint64 lastTable() const { return m_lastTable; }
    // The text of object `number` between "n g obj" and "endobj"; nothing when no table has it
    // in use or its text is not there.
    std::optional<QByteArray> object(int number) const;

private:
    struct Run {
        int first = 0;
        int count = 0;
        qint64 entries = 0;  // where its first 20-byte entry starts
    };
    explicit PdfObjectReader(QFile& file) : m_file(&file) {}
    bool readTable(qint64 at, int depth);

    QFile* m_file;
    std::vector<Run> m_runs;  // the newest table's first
    QByteArray m_trailer;
    qint64 m_lastTable = 0;
};

}  // namespace vrm
