// vrm604-report: the reports without the window (see app/ReportCommand.h).

#include "platform/document/FontMap.h"
#include "app/AppLabels.h"
#include "platform/document/PrintDocument.h"
#include "platform/print/PrintServer.h"
#include "ui/preview/DocPrinting.h"
#include "app/ReportCommand.h"
#include "core/AppInfo.h"
#include "core/DeferredStop.h"
#include "core/EndProgram.h"
#include "core/Failure.h"
#include "core/ProgramLanguage.h"
#include "app/StartUp.h"
#include "core/Dialogs.h"
#include "ui/dialogs/PrinterChoiceQt.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <chrono>
#include <cstdio>

namespace {

// How long the print server may take to answer before the run gives up printing: a server
// on the network answers within a second.
constexpr std::chrono::seconds kPrintServerWait(10);

void printOn(const vrm::PrintDocument& document, const QString& printerName) {
    // Qt's printing waits on a silent print server without limit: it is asked first, within a
    // bound that a stop request cuts short (also one held while printing).
    vrm::requireAnsweringPrintServer(kPrintServerWait, vrm::stopRequestPending);
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty()) {
        vrm::applyPrinterChoice(printer, {printerName});
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        throw vrm::Failure(vrm::ErrCode::DeviceIO, QStringLiteral("沒有預設印表機"));
    }
    vrm::DocPrint(document, printer);
}

}  // namespace

int main(int argc, char** argv) {
    // No display is needed: pages are laid out and painted without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VRM604"));
    // No dialogs here, but the same language as the window for whatever Qt itself says.
    vrm::speakTraditionalChinese();
    vrm::installDialogs(std::make_unique<vrm::StderrDialogs>());
    vrm::installFontSubstitutions();

    // An argument whose bytes are no text (a file name in another encoding) would name another
    // file once read: it is refused.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QFile::encodeName(QFile::decodeName(raw)) != raw) {
            vrm::printLine(QStringLiteral("vrm604-report: 參數含有不是 UTF-8 文字的位元組: ") + QFile::decodeName(raw));
            return vrm::ExitCode::BadUsage;
        }
    }
    vrm::ReportCommand command;
    try {
        command = vrm::parseReportCommand(app.arguments().mid(1));
    } catch (const vrm::UsageError& e) {
        vrm::printLine(QStringLiteral("vrm604-report: ") + e.text);
        return vrm::ExitCode::BadUsage;
    }
    if (command.help) {
        std::fputs(vrm::reportCommandHelp().toLocal8Bit().constData(), stdout);
        return vrm::ExitCode::Written;
    }
    if (command.version) {
        std::printf("vrm604-report %s\n", vrm::versionText().toUtf8().constData());
        return vrm::ExitCode::Written;
    }
    int exitCode = vrm::ExitCode::Failed;
    // Whatever fails ends the run with its message, its log entry and exit code 3: never an abort.
    vrm::Guard(vrm::kBatchCommandLabel, [&] {
        // The program's own logs and settings: those of VRM604 in the same folder.
        const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
        const vrm::StartUpOutcome started = vrm::StartUp(folder, QStringLiteral("VRM604"));
        switch (started.result) {
        case vrm::StartUpResult::Ready: exitCode = vrm::runReportCommand(started.site, started.session, command, printOn); break;
        case vrm::StartUpResult::Refused: exitCode = vrm::ExitCode::NothingWritten; break;
        case vrm::StartUpResult::Stopped:
        case vrm::StartUpResult::Failed: exitCode = vrm::ExitCode::Failed; break;
        }
    });
    // Ended as the window ends: at once, without tearing down the open connections after the
    // database drivers.
    vrm::EndProgram(exitCode);
}
