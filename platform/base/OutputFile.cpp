#include "platform/base/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace vrm {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString shown(const QByteArray& path) { return QFile::decodeName(path); }

// Why the output cannot be written: told as "無法寫入 <path>: <reason>".
struct Refusal {
    QString reason;
};

[[noreturn]] void refuse(int error) { throw Refusal{systemReason(error)}; }

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    QByteArray path = folder;
    if (!path.endsWith('/')) path += '/';
    return path + name;
}

QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// A user's name for a message, or their number.
QString userName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// A name still to walk, and the link whose text it came from ("" for the name as given).
struct Step {
    QByteArray name;
    QByteArray fromLink;
};

void pushFront(std::deque<Step>& steps, const QByteArray& path, const QByteArray& fromLink) {
    const QList<QByteArray> names = path.split('/');
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (!it->isEmpty() && *it != ".") steps.push_front({*it, fromLink});
}

// Whether an entry of `folder` owned by `owner` may be trusted, as the kernel's
// fs.protected_symlinks (and protected_regular, protected_fifos) trust them: in a sticky
// folder that anyone may write (/tmp), only the entries of the folder's owner and of the
// runner; anywhere else, all.
bool trusted(const QByteArray& folder, uid_t owner) {
    struct stat folderStat {};
    if (::stat(folder.constData(), &folderStat) != 0) refuse(errno);
    const bool openToAll = (folderStat.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !openToAll || owner == ::geteuid() || owner == folderStat.st_uid;
}

QString notTrusted(uid_t owner) {
    return QStringLiteral("它在任何人都可寫入的共用資料夾裡, 屬於使用者 %1, 不是資料夾的擁有者或執行的使用者").arg(userName(owner));
}

// A link that another user may have planted, to make the runner write where they chose.
void checkMayFollow(const QByteArray& folder, const QByteArray& link, const struct stat& linkStat) {
    if (trusted(folder, linkStat.st_uid)) return;
    throw Refusal{QStringLiteral("不跟隨連結 %1: ").arg(shown(link)) + notTrusted(linkStat.st_uid)};
}

// A file or FIFO that another user may have made ahead, to be given the runner's report
// (an existing file keeps its owner, and a FIFO's reader gets the bytes).
void checkMayWriteOver(const QByteArray& path, const struct stat& st) {
    if (trusted(parentOf(path), st.st_uid)) return;
    throw Refusal{QStringLiteral("不寫入 %1: ").arg(shown(path)) + notTrusted(st.st_uid)};
}

QByteArray readLink(const QByteArray& link, qsizetype size) {
    QByteArray target(std::max<qsizetype>(size, 255) + 1, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(link.constData(), target.data(), size_t(target.size()));
        if (n < 0) refuse(errno);
        if (n < target.size()) return target.left(n);
        target.resize(target.size() * 2);
    }
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What the name leads to, once every link is followed.
struct Resolved {
    QByteArray path;  // without links; for an open file of /proc, its link there
    bool exists = false;
    struct stat st {};
    // Reached through a link of /proc that stands for an open file (/dev/stdout leads to
    // /proc/self/fd/1): the kernel opens that file, a pipe or a socket, not the path it shows.
    bool openFile = false;
    int descriptor = -1;  // when that file is one of this process's descriptors
};

// The descriptor that a link in the folder stands for, when the folder is this process's
// folder of open descriptors in /proc; otherwise -1.
int ownDescriptor(const QByteArray& folder, const QByteArray& name) {
    struct stat at {}, own {};
    if (::stat(folder.constData(), &at) != 0 || ::stat("/proc/self/fd", &own) != 0 || !sameFile(at, own)) return -1;
    bool number = false;
    const int fd = name.toInt(&number);
    return number && fd >= 0 ? fd : -1;
}

// Walks the name one folder and one link at a time, as the kernel does for open(), with the
// kernel's checks on links done here whatever the system's settings.
Resolved resolve(const QByteArray& given) {
    if (given.isEmpty()) refuse(ENOENT);
    QByteArray done = QByteArrayLiteral("/");
    if (!given.startsWith('/')) {
        char* here = ::getcwd(nullptr, 0);
        if (!here) refuse(errno);
        done = here;
        std::free(here);
    }
    std::deque<Step> steps;
    pushFront(steps, given, {});
    int links = 0;
    while (!steps.empty()) {
        const Step step = steps.front();
        steps.pop_front();
        if (step.name == "..") {
            done = parentOf(done);
            continue;
        }
        const QByteArray here = joined(done, step.name);
        Resolved r;
        if (::lstat(here.constData(), &r.st) != 0) {
            const int error = errno;
            // A link to nothing would make the file its owner chose.
            if (error == ENOENT && !step.fromLink.isEmpty())
                throw Refusal{QStringLiteral("連結 %1 指向不存在的 %2").arg(shown(step.fromLink), shown(here))};
            if (error != ENOENT || !steps.empty()) refuse(error);
            r.path = here;
            return r;
        }
        if (S_ISLNK(r.st.st_mode)) {
            if (++links > kMaxLinks) refuse(ELOOP);
            checkMayFollow(done, here, r.st);
            struct statfs fs {};
            if (::statfs(done.constData(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
                // A link of /proc to anything but a folder (/proc/self is one) stands for an
                // open file, whatever path it shows: that file is written as it is.
                struct stat followed {};
                if (::stat(here.constData(), &followed) != 0) refuse(errno);
                if (!S_ISDIR(followed.st_mode)) {
                    if (!steps.empty()) refuse(ENOTDIR);
                    r.path = here;
                    r.exists = true;
                    r.st = followed;
                    r.openFile = true;
                    r.descriptor = ownDescriptor(done, step.name);
                    return r;
                }
            }
            const QByteArray target = readLink(here, qsizetype(r.st.st_size));
            if (target.startsWith('/')) done = QByteArrayLiteral("/");
            pushFront(steps, target, here);
            continue;
        }
        if (!steps.empty()) {
            if (!S_ISDIR(r.st.st_mode)) refuse(ENOTDIR);
            done = here;
            continue;
        }
        r.path = here;
        r.exists = true;
        return r;
    }
    // The name ends in a folder ("/", ".", "..").
    refuse(EISDIR);
}

// While a write to a pipe or FIFO runs, a reader that went away makes the write fail with
// EPIPE instead of ending the program with SIGPIPE; the signal it raised is taken back.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalHeld() {
        if (m_broken && !m_wasPending) {
            const timespec now{};
            while (sigtimedwait(&m_pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
    void broken() { m_broken = true; }

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
    bool m_broken = false;
};

// The bytes of an output, gathered and written to its descriptor in large pieces. The first
// failed write is kept, with the system's reason, and every later write fails.
class DescriptorDevice : public QIODevice {
public:
    explicit DescriptorDevice(int fd) : m_fd(fd) { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    int error() const { return m_error; }

    // Writes what is gathered; false when it fails.
    bool flushAll() {
        if (m_error != 0) return false;
        if (!m_gathered.isEmpty()) {
            const bool written = writeAll(m_gathered.constData(), m_gathered.size());
            m_gathered.clear();
            if (!written) return false;
        }
        return true;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (m_error != 0) return -1;
        if (m_gathered.size() + size <= kPiece) {
            m_gathered.append(data, size);
            return size;
        }
        if (!flushAll()) return -1;
        if (size < kPiece) {
            m_gathered.append(data, size);
            return size;
        }
        return writeAll(data, size) ? size : -1;
    }

private:
    static constexpr qint64 kPiece = 256 * 1024;

    bool writeAll(const char* data, qint64 size) {
        PipeSignalHeld held;
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0) {
                if (errno == EINTR) continue;
                // Standard output may have been left non-blocking by whoever opened it.
                if (errno == EAGAIN) {
                    pollfd ready{m_fd, POLLOUT, 0};
                    if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
                }
                fail(errno);
                if (m_error == EPIPE) held.broken();
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    }

    void fail(int error) {
        m_error = error;
        setErrorString(systemReason(error));
    }

    int m_fd;
    int m_error = 0;
    QByteArray m_gathered;
};

// A name for the temporary file beside `target`: hidden, and short enough for any folder.
QByteArray temporaryName(const QByteArray& target) {
    const QByteArray name = nameOf(target).left(200);
    return joined(parentOf(target), '.' + name + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36));
}

// An output opened: its descriptor, and the temporary file ("" when written in place).
struct Opened {
    int fd = -1;
    QByteArray temporary;
};

// One of this process's own descriptors (/dev/stdout): written through as it stands, at its
// place in the file or pipe it is, appending where it appends, as the program's own output.
Opened openDescriptor(int descriptor) {
    const int status = ::fcntl(descriptor, F_GETFL);
    if (status < 0) refuse(errno);
    if ((status & O_ACCMODE) == O_RDONLY) refuse(EBADF);
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) refuse(errno);
    return {fd, {}};
}

// A device, a FIFO or a pipe: written as it is, nothing to replace.
Opened openInPlace(const Resolved& r) {
    if (r.descriptor >= 0) return openDescriptor(r.descriptor);
    const mode_t kind = r.st.st_mode & S_IFMT;
    if (kind == S_IFDIR) refuse(EISDIR);
    // A regular file only as an open file of another process in /proc.
    if (kind != S_IFCHR && kind != S_IFIFO && !(kind == S_IFREG && r.openFile))
        throw Refusal{QStringLiteral("只能寫入一般檔案、字元裝置或 FIFO")};
    // Not waiting for a FIFO's reader: a FIFO nobody reads fails at once.
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (!r.openFile) flags |= O_NOFOLLOW;
    if (kind == S_IFREG) flags |= O_TRUNC;
    const int fd = ::open(r.path.constData(), flags);
    if (fd < 0) {
        if (errno == ENXIO && kind == S_IFIFO) throw Refusal{QStringLiteral("沒有程式在讀取這個 FIFO")};
        refuse(errno);
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !sameFile(opened, r.st)) {
        ::close(fd);
        throw Refusal{QStringLiteral("檔案在開啟時被換掉了")};
    }
    // Then written as any program writes to it, waiting while the reader is slow.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        refuse(error);
    }
    return {fd, {}};
}

// A regular file, or a name not taken: a temporary file in the same folder, with the mode,
// owner and group of the file it replaces.
Opened openBeside(const Resolved& r) {
    // A file the runner may not write is not replaced, although its folder would let it.
    if (r.exists && ::faccessat(AT_FDCWD, r.path.constData(), W_OK, AT_EACCESS) != 0) refuse(errno);
    Opened o;
    for (int attempt = 0;; ++attempt) {
        o.temporary = temporaryName(r.path);
        // A new file gets 0666 less the umask, as any file the runner makes.
        o.fd = ::open(o.temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, r.exists ? 0600 : 0666);
        if (o.fd >= 0) break;
        if (errno != EEXIST || attempt == 100) refuse(errno);
    }
    if (r.exists) {
        // The owner and group where the runner may set them (root: both; others: the group
        // when they are in it), silently the runner's own otherwise; then the mode, which a
        // change of owner may have cut.
        if (::fchown(o.fd, r.st.st_uid, r.st.st_gid) != 0 && ::fchown(o.fd, uid_t(-1), r.st.st_gid) != 0) {
            // neither: the runner's own
        }
        if (::fchmod(o.fd, r.st.st_mode & 0777) != 0) {
            // a file system without modes keeps its own
        }
    }
    return o;
}

// The folder's entry of a renamed file reaches the disk too (where the folder can be synced).
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

struct OutputFile::State {
    int fd = -1;
    QByteArray target;     // the file the output becomes, links followed
    QByteArray temporary;  // "" when written in place
    std::unique_ptr<DescriptorDevice> device;
    int staged = -1;  // written in place: the unnamed file a seeking writer writes, or -1

    // Closes the descriptors and removes the temporary file.
    void drop() {
        if (fd >= 0) ::close(std::exchange(fd, -1));
        if (staged >= 0) ::close(std::exchange(staged, -1));
        if (!temporary.isEmpty()) ::unlink(std::exchange(temporary, QByteArray()).constData());
    }
};

OutputFile::OutputFile(QString path) : m_path(std::move(path)), m_state(std::make_unique<State>()) {
    State& s = *m_state;
    try {
        const Resolved r = resolve(QFile::encodeName(m_path));
        if (r.exists && !r.openFile) checkMayWriteOver(r.path, r.st);
        const Opened o = r.exists && (r.openFile || !S_ISREG(r.st.st_mode)) ? openInPlace(r) : openBeside(r);
        s.target = r.path;
        s.fd = o.fd;
        s.temporary = o.temporary;
    } catch (const Refusal& refusal) {
        s.drop();
        throw failure(refusal.reason);
    }
    s.device = std::make_unique<DescriptorDevice>(s.fd);
}

OutputFile::~OutputFile() { m_state->drop(); }

QIODevice& OutputFile::device() { return *m_state->device; }

bool OutputFile::inPlace() const { return m_state->temporary.isEmpty(); }

int OutputFile::handle() {
    State& s = *m_state;
    if (!inPlace() || s.staged >= 0) return inPlace() ? s.staged : s.fd;
    // O_TMPFILE: a file without a name, gone with its descriptor.
    const QString folder = QDir::tempPath();
    s.staged = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (s.staged < 0)
        throw failure(QStringLiteral("無法建立暫存檔 (%1): %2").arg(QDir::toNativeSeparators(folder), systemReason(errno)));
    return s.staged;
}

namespace {

// Sends the bytes of the staged file to the output's device, a piece at a time; false when
// reading it fails (errno tells why); a failed write is kept by the device.
bool sendStaged(int staged, QIODevice& device) {
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(staged, piece.data(), size_t(piece.size()), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (device.write(piece.constData(), n) != n) return true;
        at += n;
    }
}

}  // namespace

void OutputFile::commit() {
    State& s = *m_state;
    const auto fail = [&](int error) {
        s.drop();
        return failure(systemReason(error));
    };
    if (s.fd < 0) throw fail(EBADF);  // committed or dropped before
    if (s.staged >= 0) {
        if (!sendStaged(s.staged, *s.device)) throw fail(errno);
        ::close(std::exchange(s.staged, -1));
    }
    if (!s.device->flushAll()) throw fail(s.device->error());
    s.device->close();
    // Flushed to the disk before the rename, so that a crash leaves the earlier file or this
    // one, never an empty file under the name (devices and FIFOs keep nothing to flush).
    if (!inPlace() && ::fsync(s.fd) != 0 && errno != EINVAL) throw fail(errno);
    if (::close(std::exchange(s.fd, -1)) != 0 && errno != EINTR) throw fail(errno);
    if (inPlace()) return;
    if (::rename(s.temporary.constData(), s.target.constData()) != 0) throw fail(errno);
    s.temporary.clear();
    syncFolder(parentOf(s.target));
}

Failure OutputFile::failure(const QString& reason) const {
    return Failure(ErrCode::PathFileAccess, QStringLiteral("無法寫入 %1: %2").arg(m_path, reason));
}

}  // namespace vrm
