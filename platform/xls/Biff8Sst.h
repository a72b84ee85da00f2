#pragma once
// The shared string table (SST) of a BIFF8 workbook: the strings every LABELSST cell points
// to, written across CONTINUE records as readers expect, and read back within bounds.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace vrm::biff8 {

// One string of the table; rich text runs and phonetic data are kept as their raw bytes so
// that a template's strings are written back as they were.
struct SstString {
    QString text;
    QByteArray runs;      // 4 bytes a run
    QByteArray phonetic;  // ExtRst bytes
    bool plain() const { return runs.isEmpty() && phonetic.isEmpty(); }
};

// The strings of a table being built: identical plain strings share one entry. A text is
// looked up from a view, so that a cell that repeats a known text costs no copy of it.
class SstBuilder {
public:
    SstBuilder() = default;
    // Starts from a template's table, whose plain strings new cells reuse.
    explicit SstBuilder(QList<SstString> existing);

    // The index of the text, added when new.
    quint32 add(QStringView text);
    quint32 add(const QString& text);

    const QList<SstString>& strings() const { return m_strings; }

private:
    // Open addressing: each slot the index of a plain string + 1 (0: free) and its hash.
    struct Slot {
        quint32 string = 0;
        quint32 hash = 0;
    };
    // The slot holding the text, or the free slot where it belongs.
    Slot& slotFor(QStringView text, quint32 hash);
    quint32 occupy(Slot& slot, quint32 index, quint32 hash);
    void grow();

    QList<SstString> m_strings;
    std::vector<Slot> m_slots;
    qsizetype m_taken = 0;
};

// Appends the SST record (with its CONTINUE records) and its EXTSST index at the end of out,
// which is the start of the Workbook stream (EXTSST holds stream positions). totalCount: the
// cells of the workbook that point into the table.
void writeSst(QByteArray& out, const SstBuilder& table, quint32 totalCount);

// The data of one record among SST and its CONTINUE records.
struct DataSegment {
    const char* data = nullptr;
    qsizetype size = 0;
};

// Reads the strings of an SST record and its CONTINUE records; damaged() when a count does
// not fit the bytes there are.
QList<SstString> readSst(const QList<DataSegment>& segments, quint32* totalCount);

}  // namespace vrm::biff8
