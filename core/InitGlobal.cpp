#include "core/InitGlobal.h"
#include "core/CoreLabels.h"

#include "platform/base/NumberPicture.h"
#include "platform/text/ProfileReader.h"
#include "core/Calendar.h"
#include "core/Failure.h"
#include "core/Globals.h"
#include "core/Logging.h"
#include "core/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace vrm {
namespace {


QString orDefault(const QString& value, const QString& fallback) { return value.isEmpty() ? fallback : value; }

// Text up to the first NUL of a fixed buffer, as the system reports it.
QString fromBuffer(const char* buffer, size_t size) { return QString::fromLocal8Bit(buffer, qsizetype(strnlen(buffer, size))); }

// The settings file and the log folder the installation should have; without them the program
// runs on its defaults and writes no logs, which a scheduled run's mail should show (standard
// error, as a run without windows shows its texts).
void sayWhatCannotBeUsed(const QString& settingsFile) {
    const QFileInfo ini(settingsFile);
    if (!ini.isFile() || !ini.isReadable())
        printLine(QStringLiteral("找不到或無法讀取設定檔 %1, 使用預設值").arg(QDir::cleanPath(ini.absoluteFilePath())));
    const QFileInfo log(QFileInfo(gLogFile).absolutePath());
    if (log.isDir() && !log.isWritable())
        printLine(QStringLiteral("無法寫入記錄資料夾 %1, 不會留下記錄").arg(QDir::cleanPath(log.absoluteFilePath())));
}

}  // namespace

Site InitGlobal(const QString& programFolder, const QString& programName, const QString& settingsFileName) {
    const QString name = settingsFileName.isEmpty() ? QStringLiteral("ZKPARAM.INI") : settingsFileName;
    Site site;
    site.programFolder = programFolder;
    site.programName = programName;
    const auto readParam = [&site](const QString& key) { return ReadIni(site.settingsFile, QStringLiteral("PARAM"), key); };
    Guard(kReadSettingsLabel, [&] {
        // The log paths come first, so that every later failure, this one's included, is logged.
        site.settingsFile = programFolder + QStringLiteral("/../DAT/") + name;
        SetLogPaths(programFolder, programName);
        if (!QDir::setCurrent(programFolder)) throw Failure(ErrCode::PathNotFound);
        sayWhatCannotBeUsed(site.settingsFile);

        // 1000 KB: a log of exactly 1,024,000 bytes stays.
        ChkLogSize(gLogFile, 1000);
        ChkLogSize(gErrFile, 1000);

        site.customerName = readParam(QStringLiteral("CustName"));
        site.dates.calendar = orDefault(readParam(QStringLiteral("Calendar")), QStringLiteral("YYYY/MM/DD"));
        site.dates.separator = orDefault(readParam(QStringLiteral("DateSep")), QStringLiteral("/"));
        site.logoFile = readParam(QStringLiteral("LogoFile"));
        const QString defUser = readParam(QStringLiteral("DefUserID"));
        site.defaultUser = defUser.isEmpty() ? GetLoginUser().left(20) : defUser;
        site.computerName = GetComputerName();
        site.amountPicture = orDefault(readParam(QStringLiteral("AmtFmt")), QStringLiteral("#,##0"));
        // Settings every report would fail on are said once, here, and replaced.
        if (!NumberPicture::read(site.amountPicture)) {
            WriteSettingNote(kReadSettingsLabel,
                             QStringLiteral("金額格式 AmtFmt=%1 無法使用, 改用 #,##0").arg(site.amountPicture));
            site.amountPicture = QStringLiteral("#,##0");
        }
        // A picture is read from a regular file only: a FIFO would hold the reports' start.
        if (QFileInfo::exists(site.logoFile) && !QFileInfo(site.logoFile).isFile()) {
            WriteSettingNote(kReadSettingsLabel,
                             QStringLiteral("報表標誌 LogoFile=%1 不是一般檔案, 改用內建標誌").arg(site.logoFile));
            site.logoFile.clear();
        }
        if (!isUsableCalendar(site.dates.calendar)) {
            WriteSettingNote(kReadSettingsLabel,
                             QStringLiteral("曆法 Calendar=%1 無法使用, 改用 YYYY/MM/DD").arg(site.dates.calendar));
            site.dates.calendar = QStringLiteral("YYYY/MM/DD");
        }
        site.reportStatements = readParam(QStringLiteral("ReportStatements"));
    });
    return site;
}

void SetLogPaths(const QString& programFolder, const QString& programName) {
    gLogFile = programFolder + QStringLiteral("/../LOG/") + programName + QStringLiteral(".LOG");
    gErrFile = programFolder + QStringLiteral("/../LOG/") + programName + QStringLiteral(".ERR");
}

QString ReadIni(const QString& path, const QString& section, const QString& key) {
    QString value;
    SkipOnFailure([&] { value = readProfileString(path, section, key, 256); });
    return value;
}

void ChkLogSize(const QString& path, double limitKB) {
    // QFile::remove unlinks the name: a link another user put here goes, what it points to stays.
    SkipOnFailure([&] {
        const QFileInfo info(path);
        if (info.isFile() && double(info.size()) > limitKB * 1024) QFile::remove(path);
    });
}

QString GetLoginUser() {
    char buffer[255] = {};
    passwd entry{};
    passwd* found = nullptr;
    char scratch[1024];
    if (getpwuid_r(geteuid(), &entry, scratch, sizeof scratch, &found) == 0 && found && found->pw_name) {
        strncpy(buffer, found->pw_name, sizeof buffer - 1);
    } else if (const char* env = getenv("LOGNAME"); env && *env) {
        strncpy(buffer, env, sizeof buffer - 1);
    } else if (const char* user = getenv("USER"); user) {
        strncpy(buffer, user, sizeof buffer - 1);
    }
    return fromBuffer(buffer, sizeof buffer);
}

QString GetComputerName() {
    char buffer[255] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return fromBuffer(buffer, sizeof buffer);
}

}  // namespace vrm
