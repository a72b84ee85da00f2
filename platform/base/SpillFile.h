#pragma once
// Bytes set aside outside memory: an unnamed temporary file that only grows, read back at the
// offsets its appends answered. Whatever a long run keeps until its end (laid-out pages, export
// lines, a workbook's cells) goes here, so memory stays flat however large the report. No file
// exists until the first append, the file has no name (nothing is left behind, whatever ends the
// process), and appends are gathered into large writes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vrm {

class SpillFile {
public:
    // The file goes into `folder` (the system's temporary folder when empty) at the first append.
    explicit SpillFile(QString folder = {});
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Appends the bytes and answers the offset they start at. A file that cannot be made or
    // written (a full disk) is a Failure naming the folder and the system's reason.
    quint64 append(QByteArrayView bytes);
    // Copies `size` bytes from `offset` (within what was appended) into `into`.
    void read(quint64 offset, char* into, qsizetype size) const;
    QByteArray read(quint64 offset, qsizetype size) const;

    // How many bytes were appended since the last clear.
    quint64 size() const { return m_size; }
    // Forgets every byte; the file, if made, is emptied and kept for the next appends.
    void clear();

private:
    void flush() const;
    [[noreturn]] void fail(const char* what) const;

    QString m_folder;
    int m_fd = -1;
    quint64 m_size = 0;     // appended, in the file or still pending
    mutable quint64 m_written = 0;  // in the file
    mutable QByteArray m_pending;   // appended, not yet written
};

}  // namespace vrm
