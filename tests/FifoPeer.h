#pragma once
// A FIFO in a test's own folder with a peer thread on its far end, so that the code under test
// never blocks on it whatever it does: a reading peer takes in whatever is written to the FIFO,
// a writing peer gives its bytes to whoever opens it to read. Code that refuses FIFOs neither
// writes nor reads anything through it, which finish() shows.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace vrm::test {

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
