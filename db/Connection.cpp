#include "db/Connection.h"
#include "db/DbLabels.h"

#include "db/Dialect.h"
#include "db/Encrypt.h"
#include "platform/engine/ConnectionString.h"
#include "platform/base/Network.h"
#include "platform/text/SettingsStore.h"
#include "core/Environment.h"
#include "core/InitGlobal.h"
#include "core/Logging.h"

namespace vrm {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The ways a connection string can carry a password.
constexpr std::initializer_list<QStringView> kPasswordKeys = {u"Password", u"PWD", u"Jet OLEDB:Database Password"};

}  // namespace

AdoConnection& Session::database() const {
    if (!connection) throw Failure(ErrCode::ObjectNotSet, QStringLiteral("資料庫連線尚未開啟。"));
    return *connection;
}

QString maskPasswords(const QString& connectionString) {
    return ConnectionString(connectionString).withValuesReplaced(kPasswordKeys, QStringLiteral("******"));
}

QString passwordKey(const Site& site) {
    const QString key = ReadIni(site.settingsFile, QStringLiteral("PARAM"), QStringLiteral("DBPwdKey"));
    return key.isEmpty() ? kDefaultPasswordKey.toString() : key;
}

QString completeConnectionString(const QString& stored, const QString& password) {
    // "Password=" anywhere, in any case, also matches "Jet OLEDB:Database Password=".
    if (stored.contains(u"Password=", Qt::CaseInsensitive)) return stored;
    // Quoted where it must be, so that a ';' or a quote in the password stays inside its value.
    const QString value = ConnectionString::quoted(password);
    if (stored.indexOf(u".Jet.", 1, Qt::CaseInsensitive) >= 1)
        return stored + QStringLiteral(";Jet OLEDB:Database Password=") + value + u';';
    return stored + QStringLiteral(";Password=") + value + u';';
}

bool ConnectADO(const QString& connectionString, std::unique_ptr<AdoConnection>& connection, int commandTimeout) {
    for (int retries = 0;; ++retries) {
        connection = std::make_unique<AdoConnection>();
        connection->connectionString = connectionString;
        connection->connectionTimeout = 9;
        connection->commandTimeout = commandTimeout;
        try {
            connection->open();
            return true;
        } catch (const Failure& failure) {
            if (retries >= 3) {
                // The driver's own reason, for the administrator; a password it might repeat is masked.
                QString reason = failure.description();
                const ConnectionString pairs(connectionString);
                for (const ConnectionString::Pair& pair : pairs.pairs())
                    for (QStringView key : kPasswordKeys)
                        if (!pair.value.isEmpty() && pair.key.compare(key, Qt::CaseInsensitive) == 0)
                            reason.replace(pair.value, QStringLiteral("******"));
                WriteErrNote(kConnectAttemptLabel + maskPasswords(connectionString),
                             Failure(failure.code(), reason, failure.nativeCode()));
                return false;
            }
        }
        WriteLog(QStringLiteral("Retry count = ") + QString::number(retries + 1));
        WaitSec(1);
    }
}

ConnectOutcome InitGCNT(const Site& site, Session& session) {
    ConnectOutcome outcome;
    // Opens the session's connection on its string and reads the dialect; false when it failed.
    const auto open = [&session] {
        std::unique_ptr<AdoConnection> opened;
        if (!ConnectADO(session.connectionString, opened)) return false;
        session.connection = std::move(opened);
        session.dialect = connectionDialect(*session.connection);
        return true;
    };
    Guard(kOpenConnectionLabel, [&] {
        if (ChkDevEnv()) {
            session.connectionString = ReadIni(site.settingsFile, QStringLiteral("PARAM"), QStringLiteral("GCNT"));
            if (!open()) {
                outcome.stop = Notice{QStringLiteral("連線失敗!") + kCrLf + maskPasswords(session.connectionString)};
                return;
            }
            outcome.connected = true;
            session.applicationID = QStringLiteral("QX");
            return;
        }

        QString password;
        try {
            const QString apid = GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"));
            session.applicationID = apid;
            session.connectionString = GetSetting(QStringLiteral("ZK_QRV"), QStringLiteral("ADOCntStr"), apid);
            password = Encrypt(GetSetting(QStringLiteral("ZK_QRV"), QStringLiteral("DBPWD"), apid), passwordKey(site));
        } catch (const Failure& unreadable) {
            // A store that cannot be read is no store without a connection string: the stop says
            // which file and why, and the error log keeps it for the administrator.
            WriteErrNote(kOpenConnectionLabel, unreadable);
            outcome.stop = Notice{QStringLiteral("無法讀取連線設定!") + kCrLf + unreadable.description() + kCrLf +
                                      QStringLiteral("請系統管理人員檢查主選單系統設定"),
                                  MsgIcon::Critical};
            return;
        }
        if (session.connectionString.isEmpty()) {
            outcome.stop = Notice{QStringLiteral("未設定連線字串!") + kCrLf + QStringLiteral("請系統管理人員檢查主選單系統設定"),
                                  MsgIcon::Critical};
            return;
        }
        session.connectionString = completeConnectionString(session.connectionString, password);
        if (open()) {
            // Which statements the program will speak is read from the provider: a wrong
            // provider for the engine shows here first.
            WriteLog(QStringLiteral("連線 ") + maskPasswords(session.connectionString) + QStringLiteral(" 資料庫類型 ") +
                     dialectName(session.dialect.kind));
            outcome.connected = true;
            return;
        }
        if (networkIsUp()) {
            // The string is shown with its password masked.
            outcome.stop = Notice{QStringLiteral("連線失敗!") + kCrLf + maskPasswords(session.connectionString) + kCrLf,
                                  MsgIcon::Critical};
        } else {
            outcome.stop = Notice{QStringLiteral("連線失敗!") + kCrLf + QStringLiteral("[原因]網路已斷線, 請檢查集線器/路由器!!"),
                                  MsgIcon::None, true};
        }
    });
    return outcome;
}

}  // namespace vrm
