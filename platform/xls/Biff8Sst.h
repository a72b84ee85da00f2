#pragma once
// The shared string table (SST) of a BIFF8 workbook: the strings every LABELSST cell points
// to, written across CONTINUE records as readers expect, and read back within bounds.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace vrm::biff8 {

// One string of the table; rich text runs and phonetic data are kept as their raw bytes so
// that a template's strings are written back as they were.
struct SstString {
    QString text;
    QByteArray runs;      // 4 bytes a run
    QByteArray phonetic;  // ExtRst bytes
    bool plain() const { return runs.isEmpty() && phonetic.isEmpty(); }
};

// The strings of a table being built: identical plain strings share one entry.
class SstBuilder {
public:
    SstBuilder() = default;
    // Starts from a template's table, whose plain strings new cells reuse.
    explicit SstBuilder(QList<SstString> existing, quint32 totalCount);

    // The index of the text, added when new; counts one more cell pointing into the table.
    quint32 add(const QString& text);

    const QList<SstString>& strings() const { return m_strings; }
    quint32 totalCount() const { return m_total; }

private:
    QList<SstString> m_strings;
    QHash<QString, quint32> m_index;
    quint32 m_total = 0;
};

// Appends the SST record (with its CONTINUE records) and its EXTSST index at the end of out,
// which is the start of the Workbook stream (EXTSST holds stream positions).
void writeSst(QByteArray& out, const SstBuilder& table);

// The data of one record among SST and its CONTINUE records.
struct DataSegment {
    const char* data = nullptr;
    qsizetype size = 0;
};

// Reads the strings of an SST record and its CONTINUE records; damaged() when a count does
// not fit the bytes there are.
QList<SstString> readSst(const QList<DataSegment>& segments, quint32* totalCount);

}  // namespace vrm::biff8
