#include "ui/dialogs/QtDialogs.h"

#include "core/Failure.h"
#include "ui/dialogs/FileListDates.h"
#include "ui/dialogs/PrinterChoiceQt.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/pickers/CalendarDialog.h"
#include "ui/pickers/ListPickerDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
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

MsgAnswer QtDialogs::messageBox(const MessageBoxRequest& request) {
    QMessageBox box(iconOf(request.icon), request.title, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    if (request.buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Ok: return MsgAnswer::OK;
    default: return request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::OK;
    }
}

bool QtDialogs::sureMessage(const SureMessage& message) {
    return messageDialog().showMessage(message.msg, message.title, message.pvReturn, nullptr, message.okTitle,
                                message.cancelTitle, message.shortSize);
}

std::optional<QString> QtDialogs::pickItem(const QStringList& items) {
    QString picked;
    if (!listPicker().PickItem(items, picked)) return std::nullopt;
    return picked;
}

std::optional<QString> QtDialogs::pickDate(const DateFormat& dates) {
    CalendarDialog& calendar = calendarDialog();
    calendar.setDates(dates);
    if (!calendar.PickDate()) return std::nullopt;
    return calendar.DATEPICKED;
}

std::optional<PrinterChoice> QtDialogs::choosePrinter(const PrinterChoice& current) {
    QPrinter printer(QPrinter::HighResolution);
    // A current printer that is gone leaves the selection at the system's default.
    SkipOnFailure([&] { applyPrinterChoice(printer, current); });
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    // Only what printing honours: the printer, copies, collation, page order, sides and colour.
    // The report keeps its own paper and prints whole; printing to a file is what the export
    // buttons do.
    dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies);
    // Qt's own dialog shows its page-range box whatever the options say (and shows it again
    // when it opens): the box is greyed out.
    if (auto* pageRange = dialog.findChild<QWidget*>(QStringLiteral("gbPrintRange"))) pageRange->setEnabled(false);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return printerChoiceOf(printer);
}

void QtDialogs::beep() { QApplication::beep(); }

std::optional<QString> QtDialogs::saveFileName(const QString& proposed, const QString& filter,
                                              const QString& startFolder) {
    // The proposed name starts in the start folder, else in the current folder, as the suite's
    // file dialogs did. A name typed without an extension gets the first file type's; the
    // dialog asks before replacing.
    QFileDialog dialog(QApplication::activeWindow());
    // Qt's own dialog, which speaks the program's language (a desktop's own dialog would speak
    // the desktop's), its file list dated as the program dates.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new FileListDates(&dialog));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(qtFileFilters(filter));
    const QString firstPattern = filter.section(u'|', 1, 1);
    if (firstPattern.startsWith(QStringLiteral("*.")) && firstPattern.indexOf(u'*', 1) < 0)
        dialog.setDefaultSuffix(firstPattern.mid(2));
    dialog.setDirectory(startFolder.isEmpty() ? QDir::current() : QDir(startFolder));
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtDialogs::restoreNormalPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace vrm
