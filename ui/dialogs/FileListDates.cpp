/*
 * Replaces only the display text of the file dialog's modification-time column. Other columns,
 * other roles and a source that is not a QFileSystemModel pass through unchanged.
 */
#include "ui/dialogs/FileListDates.h"

#include "platform/base/DateText.h"

#include <QFileSystemModel>

namespace vrm {
namespace {

constexpr int kModifiedColumn = 3;  // QFileSystemModel's name, size, type, date modified

}  // namespace

QVariant FileListDates::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole && index.column() == kModifiedColumn)
        if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
            const QDateTime modified = files->lastModified(mapToSource(index));
            // An invalid time falls through to Qt's own text.
            if (modified.isValid()) return generalDateTimeText(modified);
        }
    return QIdentityProxyModel::data(index, role);
}

}  // namespace vrm
