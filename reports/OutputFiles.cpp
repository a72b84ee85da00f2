/*
 * Turns typed output names into whole paths and tells whether a name is one of the program's own
 * files or standard output, comparing paths cleaned, through links, or by device and inode.
 */
#include "reports/OutputFiles.h"

#include "db/Connection.h"
#include "preview/XlsExport.h"
#include "startup/Globals.h"
#include "ui/dialogs/MessageCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace vrm {

QString fromStartFolder(const QString& typed) { return QDir::cleanPath(QDir::current().absoluteFilePath(typed)); }

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath())) return true;
    // Canonical paths need existing files, so links are only followed when both names exist.
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

bool isStandardOutput(const QString& path) {
    // The same device and inode means the name is the file or pipe standard output writes to,
    // whatever path reaches it.
    struct stat standard {}, named {};
    return ::fstat(STDOUT_FILENO, &standard) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           standard.st_dev == named.st_dev && standard.st_ino == named.st_ino;
}

QStringList programFiles() {
    QStringList files{QCoreApplication::applicationFilePath(), gAppPath + u'/' + gExeName, catalogueFile(),
                      templateFile(), gINIFile};
    if (gCNT) {
        const QString source = gCNT->dataSource();
        // A data source that is not an existing file is not listed.
        if (!source.isEmpty() && QFileInfo(source).isFile()) files << source;
    }
    return files;
}

}  // namespace vrm
