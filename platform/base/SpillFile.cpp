#include "platform/base/SpillFile.h"

#include "platform/base/Failure.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vrm {

namespace {

// Appends are written in pieces of this size.
constexpr qsizetype kPiece = 1 << 20;

}  // namespace

SpillFile::SpillFile(QString folder) : m_folder(std::move(folder)) {}

SpillFile::~SpillFile() {
    if (m_fd >= 0) ::close(m_fd);
}

void SpillFile::fail(const char* what) const {
    const QString folder = m_folder.isEmpty() ? QDir::tempPath() : m_folder;
    throw Failure(ErrCode::DeviceIO, QStringLiteral("無法%1暫存檔 (%2): %3")
                                         .arg(QString::fromUtf8(what), QDir::toNativeSeparators(folder),
                                              QString::fromLocal8Bit(std::strerror(errno))));
}

quint64 SpillFile::append(QByteArrayView bytes) {
    if (m_fd < 0) {
        const QString folder = m_folder.isEmpty() ? QDir::tempPath() : m_folder;
        // O_TMPFILE: a file without a name, gone with its descriptor.
        m_fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd < 0) fail("建立");
    }
    const quint64 at = m_size;
    m_pending.append(bytes.data(), bytes.size());
    m_size += quint64(bytes.size());
    if (m_pending.size() >= kPiece) flush();
    return at;
}

void SpillFile::flush() const {
    const char* data = m_pending.constData();
    qsizetype left = m_pending.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(m_fd, data, size_t(left), off_t(m_written));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("寫入");
        }
        data += n;
        left -= n;
        m_written += quint64(n);
    }
    // Emptied, its room kept for the next piece (clear() would give the room back, and every
    // piece would grow it again from nothing).
    m_pending.resize(0);
}

void SpillFile::read(quint64 offset, char* into, qsizetype size) const {
    if (size <= 0) return;
    if (offset + quint64(size) > m_size) throw Failure(ErrCode::Internal, QStringLiteral("暫存檔讀取超出範圍"));
    // Bytes still pending are read from memory; those before them from the file.
    while (size > 0 && offset < m_written) {
        const qsizetype fromFile = qsizetype(std::min<quint64>(quint64(size), m_written - offset));
        const ssize_t n = ::pread(m_fd, into, size_t(fromFile), off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("讀取");
        into += n;
        offset += quint64(n);
        size -= n;
    }
    if (size > 0) std::memcpy(into, m_pending.constData() + (offset - m_written), size_t(size));
}

QByteArray SpillFile::read(quint64 offset, qsizetype size) const {
    QByteArray bytes(size, Qt::Uninitialized);
    read(offset, bytes.data(), size);
    return bytes;
}

void SpillFile::clear() {
    m_pending.clear();
    m_size = 0;
    m_written = 0;
    if (m_fd >= 0 && ::ftruncate(m_fd, 0) != 0) fail("清空");
}

}  // namespace vrm
