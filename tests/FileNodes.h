#pragma once
// Files that are no plain files, made by a test in a folder of its own (never the system's):
// device nodes, FIFOs with or without a reader or a peer, and what a test asks of a file's kind and
// owner.

#include <QByteArray>
#include <QString>

#include <atomic>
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

// A FIFO in a test's own folder with a peer thread on its far end, so that the code under test
// never blocks on it whatever it does: a reading peer takes in whatever is written to the FIFO,
// a writing peer gives its bytes to whoever opens it to read. Code that refuses FIFOs neither
// writes nor reads anything through it, which finish() shows.
class FifoPeer {
public:
    enum class Side {
        Reads,   // the peer reads: what the code under test writes is received
        Writes,  // the peer writes `gives` to every reader
    };

    FifoPeer(QString path, Side side, QByteArray gives = {});
    ~FifoPeer();
    FifoPeer(const FifoPeer&) = delete;
    FifoPeer& operator=(const FifoPeer&) = delete;

    // Whether the FIFO was made (mkfifo may be refused on some file systems).
    bool made() const { return m_made; }

    // Releases the peer if nobody came and waits for it; answers what a reading peer received
    // ("" for a writing peer: whether its bytes were used shows in what the code under test did).
    QByteArray finish();

private:
    QByteArray nodePath() const;

    QString m_path;
    int m_node = -1;
    Side m_side;
    QByteArray m_gives;
    bool m_made = false;
    std::atomic<bool> m_releasing{false};
    std::atomic<bool> m_done{false};
    QByteArray m_received;
    std::thread m_peer;
    bool m_finished = false;
};

}  // namespace vrm::test
