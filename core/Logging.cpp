#include "core/Logging.h"

#include "platform/base/EscapedText.h"
#include "platform/base/RegularFile.h"
#include "platform/text/LegacyText.h"
#include "core/AppInfo.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/Dialogs.h"

#include <QFileInfo>

namespace vrm {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A log folder that its group may write to is shared by the users of that group: a log file
// made there is made group-writable too, so that the next user of the group can append to it.
QFileDevice::Permissions sharingOfItsFolder(const QString& path) {
    const bool shared = QFileInfo(QFileInfo(path).absolutePath()).permissions() & QFileDevice::WriteGroup;
    return shared ? QFileDevice::WriteGroup : QFileDevice::Permissions();
}

// Appends to a log file; each of open, write and close may fail alone and loses the entry. In a
// folder its group shares, any member could put a link, a FIFO or a device where a log file
// should be: only a regular file is written, and a link is never followed.
bool appendToLog(const QString& path, const QString& text) {
    if (path.isEmpty()) return false;
    return appendToRegularFile(path, toCp950(text), sharingOfItsFolder(path));
}

// The message a box of WriteErrRet or WriteErrQuiet shows: the code's generic text, unless the
// failure names its cause in the user's words.
QString shownText(const Failure& failure) {
    return failure.namesItsCause() ? failure.description() : failure.genericText();
}

// The error-log entry of a failure with the text a box shows (or would show); the system's own
// words, which no box shows, follow it in the log.
void logEntry(const QString& label, const Failure& failure, const QString& text) {
    const QString logged = failure.systemReason().isEmpty()
                               ? text
                               : text + QStringLiteral(" (系統訊息: ") + failure.systemReason() + u')';
    appendToLog(gErrFile, errorLogEntry(Now(), label, failure.code(), logged));
}

QString forBox(QString boxText) {
    // The box shows the entry's lines with the platform's own line breaks.
    return boxText.replace(kCrLf, QStringLiteral("\n"));
}

}  // namespace

QString errorBoxText(const QString& label, long code, const QString& text) {
    const QString codeText = (code >= 0 ? QStringLiteral(" ") : QString()) + QString::number(code);
    return QStringLiteral("處理程序: (") + label + u')' + kCrLf +
           QStringLiteral("執行錯誤, 代碼: ") + codeText + kCrLf +
           QStringLiteral("訊息: ") + kCrLf +
           QStringLiteral("     ") + text + kCrLf +
           kCrLf;
}

// The texts put into a log entry (label, message, the logged line) may come from a database:
// their control characters are written escaped (a line feed as \n, see escapeControlCharacters),
// so that the entry keeps its own lines and no text can start a line or an entry of its own.
QString errorLogEntry(const QDateTime& at, const QString& label, long code, const QString& text) {
    return QStringLiteral("**記錄時間 - ") + at.toString(QStringLiteral("yy/MM/dd, HH:mm:ss")) + u' ' + kCrLf +
           errorBoxText(escapeControlCharacters(label), code, escapeControlCharacters(text));
}

QString activityLogLine(const QDateTime& at, const QString& text) {
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" => ") + escapeControlCharacters(text) + kCrLf;
}

void WriteErr(const QString& label, const Failure& failure) {
    SkipOnFailure([&] { dialogs().beep(); });
    logEntry(label, failure, failure.description());
    SkipOnFailure([&] {
        dialogs().messageBox({forBox(errorBoxText(label, failure.code(), failure.description())),
                              kAppTitle.toString(), MsgIcon::Exclamation, MsgButtons::OK});
        dialogs().restoreNormalPointer();
    });
}

MsgAnswer WriteErrRet(const QString& label, const Failure& failure) {
    SkipOnFailure([&] { dialogs().beep(); });
    logEntry(label, failure, shownText(failure));
    MsgAnswer answer = MsgAnswer::None;
    SkipOnFailure([&] {
        answer = dialogs().messageBox({forBox(errorBoxText(label, failure.code(), shownText(failure))),
                                       kAppTitle.toString(), MsgIcon::Exclamation, MsgButtons::YesNo});
        dialogs().restoreNormalPointer();
    });
    return answer;
}

void WriteErrQuiet(const QString& label, const Failure& failure) { logEntry(label, failure, shownText(failure)); }

void WriteErrNote(const QString& label, const Failure& failure) { logEntry(label, failure, failure.description()); }

void WriteSettingNote(const QString& label, const QString& text) {
    WriteErrNote(label, Failure(ErrCode::InvalidCall, text));
    printLine(text);
}

void WriteLog(const QString& text) {
    if (!appendToLog(gLogFile, activityLogLine(Now(), text)))
        WriteErrQuiet(QStringLiteral("WriteLog"), Failure(ErrCode::PathFileAccess));
}

}  // namespace vrm
