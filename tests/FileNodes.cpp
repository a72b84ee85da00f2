#include "FileNodes.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vrm::test {
namespace {

bool lstatOf(const QString& path, struct stat& st) { return ::lstat(QFile::encodeName(path).constData(), &st) == 0; }

}  // namespace

QString makeCharDevice(const QString& path, DeviceNumber number) {
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(number.major, number.minor)) == 0) return {};
    return QStringLiteral("no device node can be made here (mknod: %1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

void makeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << std::strerror(errno);
}

bool isCharDevice(const QString& path) {
    struct stat st {};
    return lstatOf(path, st) && S_ISCHR(st.st_mode);
}

bool isFifo(const QString& path) {
    struct stat st {};
    return lstatOf(path, st) && S_ISFIFO(st.st_mode);
}

bool isSymLink(const QString& path) {
    struct stat st {};
    return lstatOf(path, st) && S_ISLNK(st.st_mode);
}

Owner ownerOf(const QString& path) {
    struct stat st {};
    if (!lstatOf(path, st)) return {uid_t(-1), gid_t(-1)};
    return {st.st_uid, st.st_gid};
}

unsigned fileMode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

FifoReader::FifoReader(const QString& path) {
    // Opened without waiting for a writer; read without waiting until there is something.
    m_fifo = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(m_fifo, 0) << std::strerror(errno);
    EXPECT_EQ(::pipe2(m_stop, O_CLOEXEC | O_NONBLOCK), 0);
    if (m_fifo >= 0) m_thread = std::thread([this] { read(); });
}

FifoReader::~FifoReader() {
    finish();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    if (m_fifo >= 0) ::close(m_fifo);
}

QByteArray FifoReader::finish() {
    if (m_thread.joinable()) {
        const char stop = 's';
        [[maybe_unused]] const ssize_t sent = ::write(m_stop[1], &stop, 1);  // the pipe is empty, never full
        m_thread.join();
    }
    return m_bytes;
}

void FifoReader::read() {
    char piece[65536];
    bool stopping = false;
    for (;;) {
        // Until the writer has come and gone (the end of the pipe), or the test is done with
        // the reader: then what the pipe still holds is read, without waiting.
        pollfd fds[2] = {{m_fifo, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (!stopping && ::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) stopping = true;
        const ssize_t n = ::read(m_fifo, piece, sizeof piece);
        if (n > 0) {
            m_bytes.append(piece, n);
            continue;
        }
        if (n == 0 && (fds[0].revents & POLLHUP)) return;  // the writer closed its end
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        if (stopping) return;
    }
}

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
