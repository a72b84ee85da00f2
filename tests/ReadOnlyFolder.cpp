/*
 * Makes a folder unwritable in one of two ways, depending on the effective user, and records which
 * one in m_immutable. The destructor undoes the folder the same way. On failure m_failure holds
 * the reason.
 */
#include "ReadOnlyFolder.h"

#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace vrm::test {

ScopedReadOnlyFolder::ScopedReadOnlyFolder(QString path) : m_path(std::move(path)) {
    if (geteuid() == 0) {
        // Permissions do not stop root; the immutable attribute does.
        const int rc = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path});
        // Any nonzero result fails, including when chattr cannot be started.
        if (rc == 0) m_immutable = true;
        else m_failure = QStringLiteral("chattr +i is not possible here");
        return;
    }
    if (!QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner))
        m_failure = QStringLiteral("the folder's permissions cannot be changed");
}

ScopedReadOnlyFolder::~ScopedReadOnlyFolder() {
    // Restores owner read, write and execute, not whatever mode the folder had before.
    if (m_immutable) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    else QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace vrm::test
