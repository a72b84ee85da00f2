#pragma once
// The seam's implementation with Qt's own modal dialogs.

#include "ui/dialogs/Dialogs.h"

namespace vrm {

class QtDialogs : public Dialogs {
public:
    int messageBox(const MessageBoxRequest& request) override;
    bool sureMessage(const SureMessage& message) override;
    void beep() override;
    void restoreNormalPointer() override;
};

}  // namespace vrm
