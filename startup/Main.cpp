/*
 * Starts the program in one of two ways. Main refuses a second instance, then StartUpSequence sets
 * the program folder, loads settings, messages and the connection, checks rights and shows the
 * main form. StartUpWithoutWindow runs the same steps without a form and answers how they went.
 * Both run under Guard labelled sub_Main and fill the shared globals gAppPath, gExeName and gMsg.
 */
#include "startup/Main.h"

#include "db/Connection.h"
#include "db/Rights.h"
#include "startup/AppInfo.h"
#include "startup/EndProgram.h"
#include "startup/Failure.h"
#include "startup/Globals.h"
#include "startup/InitGlobal.h"
#include "startup/SingleInstance.h"
#include "startup/WindowPlacement.h"
#include "ui/criteria/fmVRM604.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/MessageCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vrm {
namespace {
// Lives for the whole run; the process ends without tearing it down.
fmVRM604* gMainForm = nullptr;
}  // namespace

fmVRM604* mainForm() { return gMainForm; }

void Main() {
    // Held for the life of the process; checked before any setting is read.
    static SingleInstance instance(QStringLiteral("VRM604"));
    if (instance.anotherIsRunning()) EndProgram(0);

    const QFileInfo exe(QCoreApplication::applicationFilePath());
    StartUpSequence(exe.absolutePath(), exe.completeBaseName());
}

void StartUpSequence(const QString& programFolder, const QString& exeName) {
    Guard(QStringLiteral("sub_Main"), [&] {
        gAppPath = programFolder;
        gExeName = exeName;
        if (!QDir::setCurrent(gAppPath)) throw Failure(ErrCode::PathNotFound);

        InitGlobal(QStringLiteral("ZKPARAM.INI"));
        InitMsgDB();
        InitGCNT();  // ends the program itself when no connection can be made

        // Deleting first means a repeated start-up replaces the form instead of keeping two. The
        // form must exist before SetRight, which is given it.
        delete gMainForm;
        gMainForm = new fmVRM604;
        if (!SetRight(gExeName, gMsg, gMainForm)) {
            gMsg += QStringLiteral("\r\n") + LocalMsg(QStringLiteral("ProgStopRun"));
            MsgBox(gMsg, MsgButtons::OK, MsgIcon::Critical);
            EndProgram();
        }
        gMainForm->Form_Load();
        PlaceFormBottomRight(gMainForm);
        gMainForm->show();
    });
}

StartUpResult StartUpWithoutWindow(const QString& programFolder) {
    StartUpResult result = StartUpResult::Failed;
    // A stop that would end the window's process ends only this start-up.
    ScopedEndProgramCatcher stops;
    try {
        Guard(QStringLiteral("sub_Main"), [&] {
            gAppPath = programFolder;
            gExeName = QStringLiteral("VRM604");
            if (!QDir::setCurrent(gAppPath)) throw Failure(ErrCode::PathNotFound);
            InitGlobal(QStringLiteral("ZKPARAM.INI"));
            InitMsgDB();
            // No connection leaves the result Failed either way: a false return skips the rest,
            // and an EndProgram call is caught below.
            if (!InitGCNT()) return;
            if (!SetRight(gExeName, gMsg)) {
                gMsg += QStringLiteral("\r\n") + LocalMsg(QStringLiteral("ProgStopRun"));
                MsgBox(gMsg, MsgButtons::OK, MsgIcon::Critical);
                result = StartUpResult::Refused;
                return;
            }
            result = StartUpResult::Ready;
        });
    } catch (const ProgramEnded&) {
        result = StartUpResult::Failed;
    }
    return result;
}

}  // namespace vrm
