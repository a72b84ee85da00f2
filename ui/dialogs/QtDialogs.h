#pragma once
// The seam's implementation on screen: Qt's own modal dialogs, and frmSure for the
// program's message dialog.

#include "ui/dialogs/Dialogs.h"

namespace vrm {

class QtDialogs : public Dialogs {
public:
    int messageBox(const MessageBoxRequest& request) override;
    bool sureMessage(const SureMessage& message) override;
    std::optional<QString> pickItem(const QStringList& items) override;
    std::optional<QString> pickDate() override;
    void beep() override;
    void restoreNormalPointer() override;
};

}  // namespace vrm
