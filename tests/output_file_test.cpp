// The output files every writer goes through (platform/base/OutputFile), on real files, links,
// FIFOs and device nodes: where the bytes go, what is refused, and what an existing file keeps.

#include "FileNodes.h"
#include "TestSupport.h"

#include "platform/base/OutputFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vrm;
using namespace vrm::test;

namespace {

bool isRoot() { return geteuid() == 0; }

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes the bytes as an output and commits it.
void writeOutput(const QString& path, const QByteArray& bytes) {
    OutputFile file(path);
    file.device().write(bytes);
    file.commit();
}

// The folder of one case: files made in it by name.
class Scene {
public:
    QString path(const QString& name = {}) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }
    QString file(const QString& name, const QByteArray& bytes, unsigned mode = 0644) const {
        writeFile(path(name), bytes);
        EXPECT_EQ(::chmod(QFile::encodeName(path(name)).constData(), mode), 0);
        return path(name);
    }
    QString folder(const QString& name, unsigned mode = 0755) const {
        EXPECT_TRUE(QDir().mkpath(path(name)));
        EXPECT_EQ(::chmod(QFile::encodeName(path(name)).constData(), mode), 0);
        return path(name);
    }
    // A link named `name` holding `target` as written, owned by `owner` when given.
    QString link(const QString& name, const QString& target, std::optional<Owner> owner = {}) const {
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(name)).constData()), 0);
        if (owner) {
            EXPECT_EQ(::lchown(QFile::encodeName(path(name)).constData(), owner->uid, owner->gid), 0);
        }
        return path(name);
    }
    void own(const QString& name, Owner owner) const {
        EXPECT_EQ(::lchown(QFile::encodeName(path(name)).constData(), owner.uid, owner.gid), 0);
    }
    // Every name in the scene, folders walked, hidden ones included.
    QStringList names() const {
        QStringList all;
        const std::function<void(const QString&)> walk = [&](const QString& sub) {
            const QDir dir(path(sub));
            for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
                const QString relative = sub.isEmpty() ? name : sub + u'/' + name;
                all << relative;
                if (QFileInfo(dir.filePath(name)).isDir() && !QFileInfo(dir.filePath(name)).isSymLink()) walk(relative);
            }
        };
        walk(QString());
        return all;
    }

private:
    QTemporaryDir m_dir;
};

const QByteArray kNew = QByteArrayLiteral("new report\r\n");
const QByteArray kEarlier = QByteArrayLiteral("earlier report\r\n");

// A uid that is neither root, nor nobody, nor the runner: the system's `daemon`.
constexpr Owner kDaemon{1, 1};

struct WrittenCase {
    std::string name;
    bool needsRoot;
    // Makes the scene; answers the name to write.
    std::function<QString(const Scene&)> make;
    QString holder;           // the file that then holds the bytes
    QStringList links;        // names that are still links afterwards
    unsigned mode;            // of the holder afterwards
};

// A chain of links l1 -> l2 -> ... -> end.csv.
QString chainOfLinks(const Scene& s, int links) {
    s.file(QStringLiteral("end.csv"), kEarlier);
    for (int i = links; i >= 1; --i)
        s.link(QStringLiteral("l%1").arg(i), i == links ? QStringLiteral("end.csv") : QStringLiteral("l%1").arg(i + 1));
    return s.path(QStringLiteral("l1"));
}

std::vector<WrittenCase> writtenCases() {
    return {
        {"NewFile", false, [](const Scene& s) { return s.path(QStringLiteral("new.csv")); }, QStringLiteral("new.csv"), {}, 0644},
        {"ExistingFileKeepsItsMode", false,
         [](const Scene& s) { return s.file(QStringLiteral("shared.csv"), kEarlier, 0664); }, QStringLiteral("shared.csv"), {}, 0664},
        {"ExistingPrivateFileStaysPrivate", false,
         [](const Scene& s) { return s.file(QStringLiteral("private.csv"), kEarlier, 0600); }, QStringLiteral("private.csv"), {}, 0600},
        {"Link", false,
         [](const Scene& s) {
             s.file(QStringLiteral("target.csv"), kEarlier, 0640);
             return s.link(QStringLiteral("link.csv"), QStringLiteral("target.csv"));
         },
         QStringLiteral("target.csv"), {QStringLiteral("link.csv")}, 0640},
        {"LinkIntoAnotherFolderThroughAFolderLink", false,
         [](const Scene& s) {
             s.folder(QStringLiteral("real"));
             s.file(QStringLiteral("real/target.csv"), kEarlier);
             s.link(QStringLiteral("folder"), QStringLiteral("real"));
             s.folder(QStringLiteral("sub"));
             return s.link(QStringLiteral("sub/link.csv"), QStringLiteral("../folder/./target.csv"));
         },
         QStringLiteral("real/target.csv"), {QStringLiteral("folder"), QStringLiteral("sub/link.csv")}, 0644},
        {"NewFileInALinkedFolder", false,
         [](const Scene& s) {
             s.folder(QStringLiteral("real"));
             s.link(QStringLiteral("folder"), s.path(QStringLiteral("real")));
             return s.path(QStringLiteral("folder/new.csv"));
         },
         QStringLiteral("real/new.csv"), {QStringLiteral("folder")}, 0644},
        {"FortyLinks", false, [](const Scene& s) { return chainOfLinks(s, 40); }, QStringLiteral("end.csv"),
         {QStringLiteral("l1"), QStringLiteral("l40")}, 0644},
        {"TheRunnersLinkInAStickyFolderAnyoneMayWrite", false,
         [](const Scene& s) {
             s.file(QStringLiteral("target.csv"), kEarlier);
             s.folder(QStringLiteral("public"), 01777);
             return s.link(QStringLiteral("public/link.csv"), s.path(QStringLiteral("target.csv")));
         },
         QStringLiteral("target.csv"), {QStringLiteral("public/link.csv")}, 0644},
        {"TheRunnersFileInAStickyFolderAnyoneMayWrite", false,
         [](const Scene& s) {
             s.folder(QStringLiteral("public"), 01777);
             return s.file(QStringLiteral("public/report.csv"), kEarlier, 0640);
         },
         QStringLiteral("public/report.csv"), {}, 0640},
        {"TheFolderOwnersLinkInAStickyFolder", true,
         [](const Scene& s) {
             s.file(QStringLiteral("target.csv"), kEarlier);
             s.folder(QStringLiteral("public"), 01777);
             s.own(QStringLiteral("public"), kNobody);
             return s.link(QStringLiteral("public/link.csv"), s.path(QStringLiteral("target.csv")), kNobody);
         },
         QStringLiteral("target.csv"), {QStringLiteral("public/link.csv")}, 0644},
        {"ALinkOfAnotherUserInAFolderNotSticky", true,
         [](const Scene& s) {
             s.file(QStringLiteral("target.csv"), kEarlier);
             s.folder(QStringLiteral("shared"), 0777);
             return s.link(QStringLiteral("shared/link.csv"), s.path(QStringLiteral("target.csv")), kNobody);
         },
         QStringLiteral("target.csv"), {QStringLiteral("shared/link.csv")}, 0644},
    };
}

// The cases that need root, or those that do not.
void expectWritten(bool asRoot) {
    const mode_t previousMask = ::umask(022);
    for (const WrittenCase& c : writtenCases()) {
        if (c.needsRoot != asRoot) continue;
        SCOPED_TRACE(c.name);
        const Scene scene;
        const QString name = c.make(scene);
        const QStringList before = scene.names();
        ASSERT_NO_THROW(writeOutput(name, kNew));
        EXPECT_EQ(readAll(scene.path(c.holder)), kNew);
        for (const QString& link : c.links) EXPECT_TRUE(isSymLink(scene.path(link))) << link.toStdString();
        EXPECT_EQ(fileMode(scene.path(c.holder)), c.mode);
        // Nothing else was made or left beside it.
        QStringList expected = before;
        if (!expected.contains(c.holder)) expected << c.holder;
        expected.sort();
        QStringList after = scene.names();
        after.sort();
        EXPECT_EQ(after, expected);
    }
    ::umask(previousMask);
}

// Links the kernel would let open() follow are followed: their target is written and they
// stay links; a new file gets 0666 less the umask, an existing one keeps its mode.
TEST(OutputFile, WritesTheFileALinkNamesAndKeepsTheLink) { expectWritten(false); }

TEST(OutputFile, FollowsALinkOfAnotherUserWhereTheKernelWould) {
    if (!isRoot()) GTEST_SKIP() << "only root may give a link to another user";
    expectWritten(true);
}

struct RefusedCase {
    std::string name;
    bool needsRoot;
    std::function<QString(const Scene&)> make;  // answers the name to write
    QStringList says;                          // in the failure's description
};

std::vector<RefusedCase> refusedCases() {
    // root's private file, which a link planted by another user aims at.
    const auto secret = [](const Scene& s) { return s.file(QStringLiteral("secret"), kEarlier, 0600); };
    return {
        {"ALinkToNothing", false,
         [](const Scene& s) { return s.link(QStringLiteral("dangling.csv"), QStringLiteral("nowhere.csv")); },
         {QStringLiteral("dangling.csv"), QStringLiteral("nowhere.csv")}},
        {"ALinkIntoAFolderThatIsNot", false,
         [](const Scene& s) { return s.link(QStringLiteral("dangling.csv"), QStringLiteral("no/such/folder/x.csv")); },
         {QStringLiteral("dangling.csv")}},
        {"ALinkToALinkToNothing", false,
         [](const Scene& s) {
             s.link(QStringLiteral("second"), QStringLiteral("nowhere.csv"));
             return s.link(QStringLiteral("first.csv"), QStringLiteral("second"));
         },
         {QStringLiteral("second")}},
        {"FortyOneLinks", false, [](const Scene& s) { return chainOfLinks(s, 41); }, {systemReason(ELOOP)}},
        {"ALinkToItself", false, [](const Scene& s) { return s.link(QStringLiteral("loop.csv"), QStringLiteral("loop.csv")); },
         {systemReason(ELOOP)}},
        {"AFolder", false, [](const Scene& s) { return s.folder(QStringLiteral("folder")); }, {systemReason(EISDIR)}},
        {"AFifoNobodyReads", false,
         [](const Scene& s) {
             makeFifo(s.path(QStringLiteral("fifo")));
             return s.path(QStringLiteral("fifo"));
         },
         {QStringLiteral("沒有程式在讀取")}},
        {"ALinkAnotherUserPlantedInAStickyFolder", true,
         [=](const Scene& s) {
             s.folder(QStringLiteral("tmp"), 01777);
             return s.link(QStringLiteral("tmp/report.csv"), secret(s), kNobody);
         },
         {QStringLiteral("tmp/report.csv"), QStringLiteral("nobody")}},
        {"APlantedLinkFurtherDownTheChain", true,
         [=](const Scene& s) {
             s.folder(QStringLiteral("tmp"), 01777);
             s.link(QStringLiteral("tmp/planted"), secret(s), kNobody);
             return s.link(QStringLiteral("mine.csv"), QStringLiteral("tmp/planted"));
         },
         {QStringLiteral("tmp/planted")}},
        {"APlantedFolderLink", true,
         [=](const Scene& s) {
             secret(s);
             s.folder(QStringLiteral("tmp"), 01777);
             s.link(QStringLiteral("tmp/folder"), s.path(), kNobody);
             return s.path(QStringLiteral("tmp/folder/secret"));
         },
         {QStringLiteral("tmp/folder")}},
        {"AFileAnotherUserMadeAheadInAStickyFolder", true,
         [](const Scene& s) {
             s.folder(QStringLiteral("tmp"), 01777);
             s.file(QStringLiteral("tmp/report.csv"), kEarlier, 0666);
             s.own(QStringLiteral("tmp/report.csv"), kNobody);
             return s.path(QStringLiteral("tmp/report.csv"));
         },
         {QStringLiteral("tmp/report.csv"), QStringLiteral("nobody")}},
        {"AFifoAnotherUserMadeAheadInAStickyFolder", true,
         [](const Scene& s) {
             s.folder(QStringLiteral("tmp"), 01777);
             makeFifo(s.path(QStringLiteral("tmp/report.csv")));
             s.own(QStringLiteral("tmp/report.csv"), kNobody);
             return s.path(QStringLiteral("tmp/report.csv"));
         },
         {QStringLiteral("tmp/report.csv"), QStringLiteral("nobody")}},
        {"ALinkOfNeitherTheFoldersOwnerNorTheRunner", true,
         [=](const Scene& s) {
             s.folder(QStringLiteral("tmp"), 01777);
             s.own(QStringLiteral("tmp"), kNobody);
             return s.link(QStringLiteral("tmp/report.csv"), secret(s), kDaemon);
         },
         {QStringLiteral("tmp/report.csv")}},
    };
}

// The cases that need root, or those that do not.
void expectRefused(bool asRoot) {
    for (const RefusedCase& c : refusedCases()) {
        if (c.needsRoot != asRoot) continue;
        SCOPED_TRACE(c.name);
        const Scene scene;
        const QString name = c.make(scene);
        const QStringList before = scene.names();
        const QByteArray secretBefore = readAll(scene.path(QStringLiteral("secret")));
        try {
            writeOutput(name, kNew);
            ADD_FAILURE() << "written";
        } catch (const Failure& f) {
            EXPECT_EQ(f.code(), ErrCode::PathFileAccess);
            EXPECT_TRUE(f.description().startsWith(QStringLiteral("無法寫入 ") + name + QStringLiteral(": ")))
                << f.description().toStdString();
            for (const QString& part : c.says) EXPECT_TRUE(f.description().contains(part)) << f.description().toStdString();
        }
        EXPECT_EQ(scene.names(), before);
        EXPECT_EQ(readAll(scene.path(QStringLiteral("secret"))), secretBefore);
        if (!isFifo(name) && !QFileInfo(name).isDir() && QFileInfo(name).exists()) {
            EXPECT_EQ(readAll(name), kEarlier);
        }
    }
}

// What the kernel would not follow for open(), or would follow to make a file the link's
// owner chose, is refused, and nothing is written, made or replaced.
TEST(OutputFile, RefusesWhatCannotBeWrittenSafelyAndTouchesNothing) { expectRefused(false); }

// A link that another user planted in a sticky folder anyone may write is not followed, as
// the kernel's fs.protected_symlinks would not, whatever the system's setting.
TEST(OutputFile, RefusesALinkAnotherUserPlantedInAStickyFolder) {
    if (!isRoot()) GTEST_SKIP() << "only root may give a link to another user";
    expectRefused(true);
}

// An existing file keeps its owner and group: a file of nobody:nogroup that root's run (cron)
// writes is still nobody's.
TEST(OutputFile, AnExistingFileKeepsItsOwnerAndGroup) {
    if (!isRoot()) GTEST_SKIP() << "only root may give a file to another user";
    const Scene scene;
    const QString path = scene.file(QStringLiteral("theirs.csv"), kEarlier, 0640);
    scene.own(QStringLiteral("theirs.csv"), kNobody);
    writeOutput(path, kNew);
    EXPECT_EQ(readAll(path), kNew);
    EXPECT_EQ(ownerOf(path), kNobody);
    EXPECT_EQ(fileMode(path), 0640u);
}

// `size` bytes of the alphabet over and over.
QByteArray letters(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char('a' + i % 26);
    return bytes;
}

// A FIFO is written in place: its reader gets every byte, more than a pipe holds at once, and
// it stays a FIFO.
TEST(OutputFile, AFifosReaderGetsTheBytes) {
    const Scene scene;
    const QString fifo = scene.path(QStringLiteral("fifo"));
    makeFifo(fifo);
    const QByteArray bytes = letters(1 << 20);
    FifoReader reader(fifo);
    {
        OutputFile file(fifo);
        EXPECT_TRUE(file.inPlace());
        file.device().write(bytes);
        file.commit();
    }
    EXPECT_TRUE(reader.finish() == bytes);
    EXPECT_TRUE(isFifo(fifo));
    EXPECT_EQ(scene.names(), QStringList{QStringLiteral("fifo")});
}

// A writer that seeks back (a compound file writes its header last) writes a FIFO through a
// file of its own that the output sends on when committed, not through memory: the reader
// gets the bytes as they stand in the end, and no file is left beside the FIFO.
TEST(OutputFile, AWriterThatSeeksWritesAFifoThroughAFile) {
    const Scene scene;
    const QString fifo = scene.path(QStringLiteral("fifo"));
    makeFifo(fifo);
    QByteArray bytes = letters(3 << 20);
    FifoReader reader(fifo);
    {
        OutputFile file(fifo);
        ASSERT_TRUE(file.inPlace());
        const int fd = file.handle();
        ASSERT_GE(fd, 0);
        // The body first, then the head written over its placeholder.
        ASSERT_EQ(::pwrite(fd, bytes.constData() + 16, size_t(bytes.size() - 16), 16), bytes.size() - 16);
        ASSERT_EQ(::pwrite(fd, "0123456789abcdef", 16, 0), 16);
        bytes.replace(0, 16, "0123456789abcdef");
        file.commit();
    }
    EXPECT_TRUE(reader.finish() == bytes);
    EXPECT_TRUE(isFifo(fifo));
    EXPECT_EQ(scene.names(), QStringList{QStringLiteral("fifo")});
}

// A FIFO whose reader goes away while it is written is a failure in the system's words, not
// the end of the program by SIGPIPE (whose default action is set here, whatever the test
// inherited).
TEST(OutputFile, AFifoWhoseReaderLeavesIsAFailure) {
    struct DefaultPipeSignal {
        struct sigaction previous {};
        DefaultPipeSignal() {
            struct sigaction byDefault {};
            byDefault.sa_handler = SIG_DFL;
            ::sigaction(SIGPIPE, &byDefault, &previous);
        }
        ~DefaultPipeSignal() { ::sigaction(SIGPIPE, &previous, nullptr); }
    } byDefault;
    const Scene scene;
    const QString fifo = scene.path(QStringLiteral("fifo"));
    makeFifo(fifo);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    OutputFile file(fifo);
    ::close(reader);
    file.device().write(QByteArray(1 << 20, 'x'));
    try {
        file.commit();
        ADD_FAILURE() << "written with nobody reading";
    } catch (const Failure& f) {
        EXPECT_EQ(f.description(), QStringLiteral("無法寫入 %1: %2").arg(fifo, systemReason(EPIPE)));
    }
    EXPECT_TRUE(isFifo(fifo));
}

// A character device is written in place and stays a device: a null device takes the bytes,
// a full device fails with the system's reason.
TEST(OutputFile, ACharacterDeviceIsWrittenInPlace) {
    const Scene scene;
    const QString null = scene.path(QStringLiteral("null"));
    const QString full = scene.path(QStringLiteral("full"));
    if (const QString why = makeCharDevice(null, kNullDevice); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(makeCharDevice(full, kFullDevice), QString());
    // Through a link too: the device stays, and so does the link.
    scene.link(QStringLiteral("to-full"), QStringLiteral("full"));

    ASSERT_NO_THROW(writeOutput(null, QByteArray(1 << 20, 'x')));
    EXPECT_TRUE(isCharDevice(null));
    for (const QString& name : {full, scene.path(QStringLiteral("to-full"))}) {
        SCOPED_TRACE(name.toStdString());
        try {
            writeOutput(name, kNew);
            ADD_FAILURE() << "a full device took the bytes";
        } catch (const Failure& f) {
            EXPECT_EQ(f.description(), QStringLiteral("無法寫入 %1: %2").arg(name, systemReason(ENOSPC)));
        }
        EXPECT_TRUE(isCharDevice(full));
    }
    EXPECT_TRUE(isSymLink(scene.path(QStringLiteral("to-full"))));
    EXPECT_EQ(scene.names(), (QStringList{QStringLiteral("full"), QStringLiteral("null"), QStringLiteral("to-full")}));
}

// A write that fails (here past the largest file the process may write) is a failure in the
// system's words, and the earlier file stays as it was; so does an output never committed.
TEST(OutputFile, AFailedOrUnfinishedWriteLeavesTheEarlierFile) {
    const Scene scene;
    const QString path = scene.file(QStringLiteral("report.csv"), kEarlier, 0640);
    {
        OutputFile dropped(path);
        dropped.device().write(kNew);
    }
    EXPECT_EQ(readAll(path), kEarlier);
    EXPECT_EQ(scene.names(), QStringList{QStringLiteral("report.csv")});

    struct FileSizeLimit {
        rlimit previous{};
        struct sigaction previousAction {};
        FileSizeLimit() {
            // A write past the limit fails with EFBIG instead of ending the test.
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGXFSZ, &ignore, &previousAction);
            ::getrlimit(RLIMIT_FSIZE, &previous);
            rlimit limited = previous;
            limited.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limited);
        }
        ~FileSizeLimit() {
            ::setrlimit(RLIMIT_FSIZE, &previous);
            ::sigaction(SIGXFSZ, &previousAction, nullptr);
        }
    };
    {
        const FileSizeLimit limit;
        try {
            writeOutput(path, QByteArray(1 << 20, 'x'));
            ADD_FAILURE() << "written past the limit";
        } catch (const Failure& f) {
            EXPECT_EQ(f.description(), QStringLiteral("無法寫入 %1: %2").arg(path, systemReason(EFBIG)));
        }
    }
    EXPECT_EQ(readAll(path), kEarlier);
    EXPECT_EQ(fileMode(path), 0640u);
    EXPECT_EQ(scene.names(), QStringList{QStringLiteral("report.csv")});
}

}  // namespace
