#include "platform/document/FontMap.h"
#include "platform/widgets/DesktopKeyboard.h"
#include "app/Main.h"
#include "core/ProgramLanguage.h"
#include "ui/criteria/CriteriaWindow.h"
#include "ui/dialogs/QtDialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VRM604"));
    vrm::speakTraditionalChinese();
    // Closing the main window only asks; the program ends through its exit question.
    app.setQuitOnLastWindowClosed(false);
    vrm::installDialogs(std::make_unique<vrm::QtDialogs>());
    vrm::installFontSubstitutions();
    // Enter presses the focused button; the keyboard returns to a window when its dialog closes.
    const vrm::DesktopKeyboard keyboard;

    const std::unique_ptr<vrm::CriteriaWindow> form = vrm::Main();
    if (!form || !form->isVisible()) return 0;
    return app.exec();
}
