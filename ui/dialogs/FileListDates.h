#pragma once
// The file dialog's list as the program writes dates. Qt's file list gives modification times
// in the system locale's form (QFileSystemModel asks QLocale::system(), "13 Dec 2026 14:12"
// on a machine set to English or C); the program writes them in Traditional Chinese whatever
// the locale.

#include <QIdentityProxyModel>

namespace vrm {

// A proxy for QFileDialog::setProxyModel: the modification-time column in the general
// date-and-time form of Traditional Chinese (generalDateTimeText); everything else as it is.
class FileListDates : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

}  // namespace vrm
