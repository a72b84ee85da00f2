#include "startup/Logging.h"

#include "platform/text/LegacyText.h"
#include "startup/AppInfo.h"
#include "startup/Clock.h"
#include "startup/Globals.h"
#include "startup/Dialogs.h"

#include <QFile>
#include <QFileInfo>

namespace vrm {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A log folder that its group may write to is shared by the users of that group: a log file
// made there is made group-writable too, so that the next user of the group can append to it.
void shareLikeItsFolder(QFile& file) {
    if (QFileInfo(QFileInfo(file.fileName()).absolutePath()).permissions() & QFileDevice::WriteGroup)
        file.setPermissions(file.permissions() | QFileDevice::WriteGroup);
}

// Appends to a log file; each of open, write and close may fail alone and loses the entry.
bool appendToLog(const QString& path, const QString& text) {
    if (path.isEmpty()) return false;
    QFile file(path);
    const bool made = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    if (made) shareLikeItsFolder(file);
    const QByteArray bytes = toCp950(text);
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written;
}

void logEntry(const QString& label, long code, const QString& text) {
    appendToLog(gErrFile, errorLogEntry(Now(), label, code, text));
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

QString errorLogEntry(const QDateTime& at, const QString& label, long code, const QString& text) {
    return QStringLiteral("**記錄時間 - ") + at.toString(QStringLiteral("yy/MM/dd, HH:mm:ss")) + u' ' + kCrLf +
           errorBoxText(label, code, text);
}

QString activityLogLine(const QDateTime& at, const QString& text) {
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" => ") + text + kCrLf;
}

void WriteErr(const QString& label, const Failure& failure) {
    SkipOnFailure([&] { dialogs().beep(); });
    logEntry(label, failure.code(), failure.description());
    SkipOnFailure([&] {
        dialogs().messageBox({forBox(errorBoxText(label, failure.code(), failure.description())),
                              kAppTitle.toString(), MsgIcon::Exclamation, MsgButtons::OK});
        dialogs().restoreNormalPointer();
    });
}

int WriteErrRet(const QString& label, const Failure& failure) {
    SkipOnFailure([&] { dialogs().beep(); });
    logEntry(label, failure.code(), failure.genericText());
    int answer = 0;
    SkipOnFailure([&] {
        answer = dialogs().messageBox({forBox(errorBoxText(label, failure.code(), failure.genericText())),
                                       kAppTitle.toString(), MsgIcon::Exclamation, MsgButtons::YesNo});
        dialogs().restoreNormalPointer();
    });
    return answer;
}

void WriteErrQuiet(const QString& label, const Failure& failure) {
    logEntry(label, failure.code(), failure.genericText());
}

void WriteErrNote(const QString& label, const Failure& failure) {
    logEntry(label, failure.code(), failure.description());
}

void WriteSettingNote(const QString& label, const QString& text) {
    WriteErrNote(label, Failure(ErrCode::InvalidCall, text));
    printLine(text);
}

void WriteLog(const QString& text) {
    if (!appendToLog(gLogFile, activityLogLine(Now(), text)))
        WriteErrQuiet(QStringLiteral("WriteLog"), Failure(ErrCode::PathFileAccess));
}

}  // namespace vrm
