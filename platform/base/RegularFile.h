#pragma once
// Files that must be plain files: logs appended to, settings and pictures read. Whatever else
// may stand at such a path (a FIFO, a device, a folder) is refused, and is never opened in a
// way that could wait: a FIFO without a peer would hold the program for good.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace vrm {

// Appends the bytes to the regular file at path in one write, creating the file when there is
// none. A symbolic link at path is refused, never followed, dangling or not, so nothing is
// written or made where it points; so is anything else that is not a regular file. A file
// made here gets addWhenMade on top of the permissions the umask left. False when nothing, or
// not all, was written.
bool appendToRegularFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions addWhenMade = {});

// The whole content of the regular file at path (a link to one is followed); nothing when
// there is none, it cannot be read, or it is something else.
std::optional<QByteArray> readRegularFile(const QString& path);

}  // namespace vrm
