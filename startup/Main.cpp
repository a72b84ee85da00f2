#include "startup/Main.h"

#include "db/Connection.h"
#include "startup/EndProgram.h"
#include "startup/Failure.h"
#include "startup/Globals.h"
#include "startup/InitGlobal.h"
#include "startup/SingleInstance.h"
#include "startup/WindowPlacement.h"
#include "ui/criteria/fmVRM604.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vrm {
namespace {
fmVRM604* gMainForm = nullptr;
}  // namespace

fmVRM604* mainForm() { return gMainForm; }

void Main() {
    // Held for the life of the process; checked before any setting is read.
    static SingleInstance instance(QStringLiteral("VRM604"));
    if (instance.anotherIsRunning()) EndProgram(0);

    Guard(QStringLiteral("sub_Main"), [&] {
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        gAppPath = exe.absolutePath();
        gExeName = exe.completeBaseName();
        if (!QDir::setCurrent(gAppPath)) throw Failure(ErrCode::PathNotFound);

        InitGlobal(QStringLiteral("ZKPARAM.INI"));
        InitGCNT();  // ends the program itself when no connection can be made

        gMainForm = new fmVRM604;
        gMainForm->Form_Load();
        PlaceFormBottomRight(gMainForm);
        gMainForm->show();
    });
}

}  // namespace vrm
