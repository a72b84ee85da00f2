#pragma once
// The seam's implementation on screen: Qt's own message boxes, and the program's own windows
// for the message dialog (MessageDialog), the list picker (ListPickerDialog) and the calendar (CalendarDialog).

#include "core/Dialogs.h"

namespace vrm {

class QtDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const MessageBoxRequest& request) override;
    bool sureMessage(const SureMessage& message) override;
    std::optional<QString> pickItem(const QStringList& items) override;
    std::optional<QString> pickDate(const DateFormat& dates) override;
    std::optional<PrinterChoice> choosePrinter(const PrinterChoice& current) override;
    std::optional<QString> saveFileName(const QString& proposed, const QString& filter,
                                        const QString& startFolder) override;
    void beep() override;
    void restoreNormalPointer() override;
};

}  // namespace vrm
