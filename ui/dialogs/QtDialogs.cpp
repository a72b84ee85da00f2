#include "ui/dialogs/QtDialogs.h"

#include <QPushButton>
#include <QApplication>
#include <QMessageBox>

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
    QMessageBox box(QMessageBox::NoIcon, message.title, message.msg, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QAbstractButton* ok = box.addButton(message.okTitle, QMessageBox::AcceptRole);
    if (message.pvReturn.compare(u"N", Qt::CaseInsensitive) != 0)
        box.addButton(message.cancelTitle, QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == ok;
}

void QtDialogs::beep() { QApplication::beep(); }

void QtDialogs::restoreNormalPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace vrm
