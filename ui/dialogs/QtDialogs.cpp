#include "ui/dialogs/QtDialogs.h"

#include "db/Dates.h"
#include "startup/AppInfo.h"
#include "ui/dialogs/frmSure.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QInputDialog>
#include <QMessageBox>
#include <QVBoxLayout>

namespace vrm {
namespace {

QMessageBox::Icon iconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

int QtDialogs::messageBox(const MessageBoxRequest& request) {
    QMessageBox box(iconOf(request.icon), request.title, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    if (request.buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    case QMessageBox::Ok: return vbOK;
    default: return request.buttons == MsgButtons::YesNo ? vbNo : vbOK;
    }
}

bool QtDialogs::sureMessage(const SureMessage& message) {
    return sureDialog().SHOWMSG(message.msg, message.title, message.pvReturn, nullptr, message.okTitle,
                                message.cancelTitle, message.shortSize);
}

std::optional<QString> QtDialogs::pickItem(const QStringList& items) {
    bool ok = false;
    const QString picked = QInputDialog::getItem(QApplication::activeWindow(), kAppTitle.toString(), QString(), items, 0,
                                                 false, &ok);
    if (!ok) return std::nullopt;
    return picked;
}

std::optional<QString> QtDialogs::pickDate() {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(kAppTitle.toString());
    auto* calendar = new QCalendarWidget(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return DBDateDisp(calendar->selectedDate());
}

void QtDialogs::beep() { QApplication::beep(); }

void QtDialogs::restoreNormalPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace vrm
