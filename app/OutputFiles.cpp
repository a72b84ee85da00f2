#include "app/OutputFiles.h"

#include "db/Connection.h"
#include "platform/sql/AdoConnection.h"
#include "platform/text/SettingsStore.h"
#include "sheet/XlsExport.h"
#include "app/ReportCommand.h"
#include "core/Globals.h"
#include "db/MessageCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace vrm {
namespace {

// Where a name leads: the device and inode of the file (behind links and under any of its
// hard links), or, for a file not made yet, those of its folder with its name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    QString nameInFolder;  // "" when the file exists
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return FileIdentity{st.st_dev, st.st_ino, {}};
    const QFileInfo info(path);
    if (::stat(QFile::encodeName(info.absolutePath()).constData(), &st) == 0)
        return FileIdentity{st.st_dev, st.st_ino, info.fileName()};
    return std::nullopt;
}

// The file a connection string names, when it names one that exists.
std::optional<QString> databaseFile(const QString& connectionString) {
    const QString source = dataSourceOf(connectionString);
    if (!source.isEmpty() && QFileInfo(source).isFile()) return source;
    return std::nullopt;
}

// The current folder as the system names it. Qt answers "/" for a folder that was removed,
// which would put a relative output at the top of the file system.
QString currentFolder(const QString& typed) {
    char* folder = ::getcwd(nullptr, 0);
    if (!folder) {
        const int error = errno;
        if (error == ENOENT) throw UsageError(QStringLiteral("目前的資料夾已被刪除, 無法決定輸出檔的位置: ") + typed);
        throw UsageError(QStringLiteral("無法讀取目前的資料夾 (") + QString::fromLocal8Bit(std::strerror(error)) +
                         QStringLiteral("), 無法決定輸出檔的位置: ") + typed);
    }
    const QString path = QFile::decodeName(folder);
    std::free(folder);
    return path;
}

}  // namespace

QString fromStartFolder(const QString& typed) {
    if (QDir::isAbsolutePath(typed)) return QDir::cleanPath(typed);
    return QDir::cleanPath(currentFolder(typed) + u'/' + typed);
}

bool sameFile(const QString& a, const QString& b) {
    if (QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath())) return true;
    const std::optional<FileIdentity> ia = identityOf(a);
    return ia && ia == identityOf(b);
}

bool isStandardOutput(const QString& path) {
    struct stat standard {}, named {};
    return ::fstat(STDOUT_FILENO, &standard) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           standard.st_dev == named.st_dev && standard.st_ino == named.st_ino;
}

QStringList programFiles(const Site& site, const Session& session) {
    QStringList files{QCoreApplication::applicationFilePath(), site.programFolder + u'/' + site.programName,
                      catalogueFile(site), templateFile(site.programFolder), site.settingsFile, settingsStorePath(),
                      gLogFile, gErrFile};
    if (const std::optional<QString> main = databaseFile(session.connectionString)) files << *main;
    if (const std::optional<QString> menu = databaseFile(session.menuConnectionString)) files << *menu;
    files.removeAll(QString());
    return files;
}

}  // namespace vrm
