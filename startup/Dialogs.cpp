/*
 * Keeps one replaceable Dialogs implementation behind dialogs() and sends message boxes and
 * notices through it. When none is installed, the stderr implementation prints each text. It
 * answers every box with 0 and every sure-message with false.
 */
#include "startup/Dialogs.h"

#include "startup/AppInfo.h"

#include <cstdio>

namespace vrm {
namespace {
std::unique_ptr<Dialogs>& installed() {
    static std::unique_ptr<Dialogs> d = std::make_unique<StderrDialogs>();
    return d;
}
}  // namespace

Dialogs& dialogs() { return *installed(); }

std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> next) {
    std::unique_ptr<Dialogs> previous = std::move(installed());
    // Installing null puts back the stderr implementation, so dialogs() never dereferences an
    // empty pointer. The caller gets the previous one back to restore later.
    installed() = next ? std::move(next) : std::make_unique<StderrDialogs>();
    return previous;
}

int MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon) {
    return dialogs().messageBox({text, kAppTitle.toString(), icon, buttons});
}

void showNotice(const Notice& notice) {
    if (!notice.ownDialog) {
        MsgBox(notice.text, MsgButtons::OK, notice.icon);
        return;
    }
    SureMessage message;
    message.msg = notice.text;
    message.pvReturn = QStringLiteral("N");
    dialogs().sureMessage(message);
}

void printLine(const QString& text) {
    const QByteArray line = text.toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
}

QStringList qtFileFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // The filter alternates labels and patterns, so parts are read in pairs and a trailing odd
    // part is dropped. For example, "Text|*.txt;*.csv" gives "Text (*.txt *.csv)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty() && parts.at(i + 1).isEmpty()) continue;
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        filters << parts.at(i) + QStringLiteral(" (") + patterns + u')';
    }
    return filters;
}

int StderrDialogs::messageBox(const MessageBoxRequest& request) {
    printLine(request.text);
    return 0;
}

bool StderrDialogs::sureMessage(const SureMessage& message) {
    printLine(message.msg);
    return false;
}

}  // namespace vrm
