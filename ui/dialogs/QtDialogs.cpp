#include "ui/dialogs/QtDialogs.h"

#include "ui/dialogs/frmSure.h"
#include "ui/pickers/frmFgDate.h"
#include "ui/pickers/frmPickF1.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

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
    QString picked;
    if (!listPicker().PickItem(items, picked)) return std::nullopt;
    return picked;
}

std::optional<QString> QtDialogs::pickDate() {
    frmFgDate& calendar = calendarDialog();
    if (!calendar.PickDate()) return std::nullopt;
    return calendar.DATEPICKED;
}

std::optional<QString> QtDialogs::choosePrinterName(const QString& current) {
    QPrinter printer(QPrinter::HighResolution);
    if (!current.isEmpty()) printer.setPrinterName(current);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return printer.printerName();
}

void QtDialogs::beep() { QApplication::beep(); }

void QtDialogs::restoreNormalPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace vrm
