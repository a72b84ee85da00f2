#include "FifoPeer.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrm::test {

FifoPeer::FifoPeer(QString path, Side side, QByteArray gives)
    : m_path(std::move(path)), m_side(side), m_gives(std::move(gives)) {
    const QByteArray name = QFile::encodeName(m_path);
    m_made = mkfifo(name.constData(), 0666) == 0;
    if (!m_made) return;
    // The peer and finish() reach the FIFO through a handle of its own, so that they still find
    // it when the code under test replaces or removes the name.
    m_node = ::open(name.constData(), O_PATH | O_CLOEXEC);
    if (m_node < 0) {
        m_made = false;
        return;
    }
    m_peer = std::thread([this] {
        // A reader that closes before reading must not end the test program with SIGPIPE: the
        // write fails instead, and the signal stays pending on this thread until it ends.
        sigset_t sigpipe;
        sigemptyset(&sigpipe);
        sigaddset(&sigpipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &sigpipe, nullptr);
        // Every opening of the far end is served, until finish() opens it to release the peer.
        for (;;) {
            const int fd = ::open(nodePath().constData(), (m_side == Side::Reads ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
            if (fd < 0 && errno == EINTR) continue;
            if (fd < 0 || m_releasing) {
                if (fd >= 0) ::close(fd);
                break;
            }
            if (m_side == Side::Reads) {
                char buffer[4096];
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
                    if (n > 0) m_received.append(buffer, n);
                    else if (errno != EINTR) break;
                }
            } else {
                for (qsizetype done = 0; done < m_gives.size();) {
                    const ssize_t n = ::write(fd, m_gives.constData() + done, size_t(m_gives.size() - done));
                    if (n > 0) done += n;
                    else if (errno != EINTR) break;
                }
            }
            ::close(fd);
        }
        m_done = true;
    });
}

QByteArray FifoPeer::finish() {
    if (!m_made || m_finished) return m_received;
    m_finished = true;
    m_releasing = true;
    // Opening the far end ourselves, without blocking, releases a peer waiting in open(); it
    // is repeated in case the peer had not yet come back to open() the first time.
    while (!m_done) {
        const int fd = ::open(nodePath().constData(), (m_side == Side::Reads ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_peer.join();
    ::close(m_node);
    return m_received;
}

QByteArray FifoPeer::nodePath() const { return "/proc/self/fd/" + QByteArray::number(m_node); }

FifoPeer::~FifoPeer() { finish(); }

}  // namespace vrm::test
