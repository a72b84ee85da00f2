/*
 * Holds the one Dialogs object that dialogs() and MsgBox use. It starts as a StderrDialogs, which
 * prints each message to standard error. installDialogs swaps it and hands back the previous
 * object.
 */
#include "ui/dialogs/Dialogs.h"

#include "startup/AppInfo.h"

#include <cstdio>

namespace vrm {
namespace {
std::unique_ptr<Dialogs>& installed() {
    // Created on first use, so dialogs() works before anything is installed.
    static std::unique_ptr<Dialogs> d = std::make_unique<StderrDialogs>();
    return d;
}
}  // namespace

Dialogs& dialogs() { return *installed(); }

std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> next) {
    std::unique_ptr<Dialogs> previous = std::move(installed());
    // A null argument brings back the stderr fallback, so dialogs() never dereferences an empty
    // pointer.
    installed() = next ? std::move(next) : std::make_unique<StderrDialogs>();
    return previous;
}

int MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon) {
    return dialogs().messageBox({text, kAppTitle.toString(), icon, buttons});
}

namespace {
void printLine(const QString& text) {
    const QByteArray line = text.toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
}
}  // namespace

int StderrDialogs::messageBox(const MessageBoxRequest& request) {
    printLine(request.text);
    return 0;
}

bool StderrDialogs::sureMessage(const SureMessage& message) {
    printLine(message.msg);
    return false;
}

}  // namespace vrm
