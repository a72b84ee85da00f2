/*
 * Starts the program: the single-instance check, then the start-up sequence, then the main window
 * built from the outcome's site, session and rights. The window is handed back only once it has
 * been loaded, placed and shown; otherwise the answer is empty.
 */
#include "app/Main.h"
#include "app/AppLabels.h"

#include "platform/widgets/WindowPlacement.h"
#include "core/EndProgram.h"
#include "core/Failure.h"
#include "core/SingleInstance.h"
#include "app/StartUp.h"
#include "ui/criteria/CriteriaWindow.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vrm {

std::unique_ptr<CriteriaWindow> Main() {
    // Held for the life of the process; checked before any setting is read.
    static SingleInstance instance(QStringLiteral("VRM604"));
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    EndUnlessAlone(instance, exe.absolutePath(), exe.completeBaseName());
    return StartUpSequence(exe.absolutePath(), exe.completeBaseName());
}

std::unique_ptr<CriteriaWindow> StartUpSequence(const QString& programFolder, const QString& exeName) {
    const StartUpOutcome outcome = StartUp(programFolder, exeName);
    switch (outcome.result) {
    case StartUpResult::Ready: break;
    case StartUpResult::Refused:
    // Refused and Stopped run EndProgram and then fall through to the Failed case's empty answer.
    case StartUpResult::Stopped: EndProgram();
    case StartUpResult::Failed: return nullptr;
    }
    std::unique_ptr<CriteriaWindow> form;
    // form is set only as the last step, so if an earlier step throws, the half-built window is
    // destroyed with shown and nullptr is answered.
    Guard(kStartUpLabel, [&] {
        auto shown = std::make_unique<CriteriaWindow>(outcome.site, outcome.session);
        hideRefusedButtons(shown.get(), outcome.rights);
        shown->load();
        PlaceFormBottomRight(shown.get());
        shown->show();
        form = std::move(shown);
    });
    return form;
}

}  // namespace vrm
