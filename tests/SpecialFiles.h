#pragma once
// Files that are no plain files, made by a test in a folder of its own (never the system's):
// device nodes, FIFOs with or without a reader, and what a test asks of a file's kind and
// owner.

#include <QByteArray>
#include <QString>

#include <thread>

#include <sys/types.h>

namespace vrm::test {

// The system's null device (takes every byte) and full device (every write fails with
// ENOSPC), by their device numbers.
struct DeviceNumber {
    unsigned major;
    unsigned minor;
};
inline constexpr DeviceNumber kNullDevice{1, 3};
inline constexpr DeviceNumber kFullDevice{1, 7};

// Makes a character device node at `path`: "" when made, otherwise why not (mknod needs root
// and a system that allows it), for GTEST_SKIP.
QString makeCharDevice(const QString& path, DeviceNumber number);

// Makes a FIFO at `path` (a failed test when it cannot).
void makeFifo(const QString& path);

bool isCharDevice(const QString& path);
bool isFifo(const QString& path);
bool isSymLink(const QString& path);

// The owner and group of the file itself (a link's own, not its target's).
struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
    bool operator==(const Owner&) const = default;
};
Owner ownerOf(const QString& path);
// The mode bits (permissions, set-id, sticky) of the file behind the name.
unsigned fileMode(const QString& path);

// The user `nobody` and the group `nogroup`, which own nothing of the tests.
inline constexpr Owner kNobody{65534, 65534};

// Reads a FIFO as a program at its other end would: opened for reading at once, so that a
// writer finds a reader, and read on a thread of its own, so that a writer may send more than
// the pipe holds.
class FifoReader {
public:
    explicit FifoReader(const QString& path);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // Everything that came, once the writer is done (what is still in the pipe is read too).
    QByteArray finish();

private:
    void read();
    int m_fifo = -1;
    int m_stop[2] = {-1, -1};
    QByteArray m_bytes;
    std::thread m_thread;
};

}  // namespace vrm::test
