#include "platform/base/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrm {
namespace {

// Closes its descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now; false when the close failed (an NFS server may report a lost write here).
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool isRegular(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

mode_t modeBits(QFileDevice::Permissions p) {
    mode_t mode = 0;
    if (p & QFileDevice::ReadOwner) mode |= S_IRUSR;
    if (p & QFileDevice::WriteOwner) mode |= S_IWUSR;
    if (p & QFileDevice::ExeOwner) mode |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) mode |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) mode |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) mode |= S_IXGRP;
    if (p & QFileDevice::ReadOther) mode |= S_IROTH;
    if (p & QFileDevice::WriteOther) mode |= S_IWOTH;
    if (p & QFileDevice::ExeOther) mode |= S_IXOTH;
    return mode;
}

// What stands at the path itself (a link not followed, or followed): absent, a regular file or
// something else.
enum class Found { Nothing, RegularFile, Other };

Found lookAt(const QByteArray& name, bool followLink) {
    struct stat status {};
    if ((followLink ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        return errno == ENOENT ? Found::Nothing : Found::Other;
    return S_ISREG(status.st_mode) ? Found::RegularFile : Found::Other;
}

// Opens the file to append to, without following a link at its last step; `made` tells whether
// this call created it. O_NONBLOCK: a FIFO without a reader fails at once rather than waiting
// for one (one with a reader is refused once open); it changes nothing for a regular file.
// O_NOCTTY: a terminal never becomes the program's own.
int openToAppend(const QByteArray& name, bool& made) {
    constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    made = false;
    const int fd = ::open(name.constData(), flags);
    if (fd >= 0 || errno != ENOENT) return fd;
    // O_EXCL: a link put here meanwhile, even a dangling one, fails the call, never followed.
    const int created = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0666);
    if (created >= 0) made = true;
    else if (errno == EEXIST) return ::open(name.constData(), flags);  // another run made it first
    return created;
}

}  // namespace

bool appendToRegularFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions addWhenMade) {
    if (path.isEmpty()) return false;
    const QByteArray name = QFile::encodeName(path);
    // Looked at first, so that a device is not even opened; the descriptor is checked again
    // once open, since the path may change in between.
    if (lookAt(name, false) == Found::Other) return false;
    bool made = false;
    Descriptor file(openToAppend(name, made));
    if (!file.isOpen() || !isRegular(file.get())) return false;
    if (made && addWhenMade) {
        struct stat status {};
        if (fstat(file.get(), &status) == 0) fchmod(file.get(), (status.st_mode & 07777) | modeBits(addWhenMade));
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) done += n;
        else if (n < 0 && errno == EINTR) continue;
        else return false;
    }
    return file.close();
}

std::optional<QByteArray> readRegularFile(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    if (lookAt(name, true) != Found::RegularFile) return std::nullopt;
    // Checked before it is opened, and opened without waiting: a FIFO put here meanwhile is
    // refused once open, never waited on.
    Descriptor file(::open(name.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!file.isOpen() || !isRegular(file.get())) return std::nullopt;
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n > 0) content.append(buffer, n);
        else if (n == 0) return content;
        else if (errno != EINTR) return std::nullopt;
    }
}

}  // namespace vrm
