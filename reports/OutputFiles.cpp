#include "reports/OutputFiles.h"

#include "db/Connection.h"
#include "db/Rights.h"
#include "platform/engine/ConnectionString.h"
#include "platform/text/SettingsStore.h"
#include "preview/XlsExport.h"
#include "startup/Globals.h"
#include "ui/dialogs/MessageCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <sys/stat.h>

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
    const QString source = ConnectionString(connectionString).value({u"Data Source", u"Server", u"Host", u"DSN"});
    if (!source.isEmpty() && QFileInfo(source).isFile()) return source;
    return std::nullopt;
}

}  // namespace

QString fromStartFolder(const QString& typed) { return QDir::cleanPath(QDir::current().absoluteFilePath(typed)); }

bool sameFile(const QString& a, const QString& b) {
    if (QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath())) return true;
    const std::optional<FileIdentity> ia = identityOf(a);
    return ia && ia == identityOf(b);
}

QStringList programFiles() {
    QStringList files{QCoreApplication::applicationFilePath(), gAppPath + u'/' + gExeName, catalogueFile(),
                      templateFile(), gINIFile, settingsStorePath(), gLogFile, gErrFile};
    if (gCNT)
        if (const std::optional<QString> main = databaseFile(gCNT->connectionString)) files << *main;
    if (const std::optional<QString> menu = databaseFile(gMenuCntStr)) files << *menu;
    files.removeAll(QString());
    return files;
}

}  // namespace vrm
