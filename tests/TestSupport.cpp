/*
 * Builds the setting the program's tests run in. ScopedEnv sets an environment variable and puts
 * back its earlier state when destroyed. TempInstall uses two of them to point the XDG config and
 * runtime variables into its temporary tree. TestSite fills that tree with SQLite copies of the
 * main and menu databases, a message catalogue and the settings the program reads at start.
 * handOver adds the per-start settings separately, and the CSV helpers parse files with Python's
 * csv module.
 */
#include "TestSupport.h"

#include "DbTestSupport.h"
#include "db/Dialect.h"
#include "db/Encrypt.h"
#include "platform/text/SettingsStore.h"
#include "platform/engine/ConnectionString.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace vrm::test {

ScopedEnv::ScopedEnv(const char* name, std::optional<QByteArray> value) : m_name(name) {
    // The earlier value is saved only when the variable exists, so a variable that was set but
    // empty comes back empty, and one that was absent is unset again.
    if (qEnvironmentVariableIsSet(name)) m_previous = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    // Puts back the state seen at construction: an absent variable is removed even if the
    // constructor set it.
    if (m_previous)
        qputenv(m_name.constData(), *m_previous);
    else
        qunsetenv(m_name.constData());
}

// m_dir is declared before m_config and m_runtime, so the folder exists when their initializers
// read its path. In reverse destruction both variables are restored before the folder is removed.
TempInstall::TempInstall(bool withLogFolder)
    : m_config("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8()),
      m_runtime("XDG_RUNTIME_DIR", (m_dir.path() + QStringLiteral("/run")).toUtf8()) {
    QDir d(m_dir.path());
    d.mkpath(QStringLiteral("PROG"));
    d.mkpath(QStringLiteral("DAT"));
    d.mkpath(QStringLiteral("run"));
    // The runtime folder is limited to its owner (mode 0700), as XDG_RUNTIME_DIR is expected to
    // be.
    QFile::setPermissions(m_dir.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (withLogFolder) d.mkpath(QStringLiteral("LOG"));
}

void TempInstall::writeIni(const QByteArray& bytes) const { writeFile(dat() + QStringLiteral("/ZKPARAM.INI"), bytes); }

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QList<QStringList> csvRecords(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,json,sys\n"
                            "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                            "    print(json.dumps(list(csv.reader(f))))"),
             path});
    // If python3 cannot start or prints no JSON array, array() is empty and so is the result;
    // utf-8-sig drops a leading byte order mark.
    p.waitForFinished();
    QList<QStringList> records;
    for (const QJsonValue& record : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : record.toArray()) fields << field.toString();
        records << fields;
    }
    return records;
}

QList<int> csvFieldCounts(const QString& path) {
    QList<int> counts;
    for (const QStringList& record : csvRecords(path)) counts << int(record.size());
    return counts;
}

// Day d shows d % 7, so day 7 shows 0. The quantity 99 and the amount 3,465 (35 × 99) stay fixed
// whatever days is.
QStringList dayReportLines(int days) {
    QStringList titles{QStringLiteral("物料名"), QStringLiteral("單價")};
    QStringList material{QStringLiteral("麵粉"), QStringLiteral("35")};
    for (int d = 1; d <= days; ++d) {
        titles << QString::number(d);
        material << QString::number(d % 7);
    }
    titles << QStringLiteral("總數") << QStringLiteral("合計");
    material << QStringLiteral("99") << QStringLiteral("3,465");
    return {QStringLiteral("分店：S01"), titles.join(u'|') + u';', material.join(u'|') + u';'};
}

void installCatalogue(const TempInstall& install, const QList<QPair<QString, QString>>& messages) {
    TestDatabase db(Engine::SQLite);
    db.createSchema(SchemaPart::Catalogue);
    for (const auto& [id, text] : messages)
        db.exec(QStringLiteral("insert into Msg (MsgID, MsgText) values (") + QuotStr(id) + QStringLiteral(", ") +
                QuotStr(text) + u')');
    const QString file = ConnectionString(db.connectionString()).value({u"Data Source"});
    const QString target = install.prog() + QStringLiteral("/ZKMSG.MDB");
    // QFile::copy does not overwrite, so an earlier file is removed first; the copy is made while
    // db still owns its file.
    QFile::remove(target);
    QFile::copy(file, target);
}

namespace {
QString copyOut(const TestDatabase& db, const QString& target) {
    QFile::remove(target);
    QFile::copy(ConnectionString(db.connectionString()).value({u"Data Source"}), target);
    return target;
}
}  // namespace

// Both databases are copied out before their TestDatabase objects leave scope, so the site keeps
// only the copies under the installation root.
TestSite::TestSite(const TempInstall& install) {
    TestDatabase main(Engine::SQLite);
    main.createSchema(SchemaPart::Main);
    m_main = copyOut(main, install.root() + QStringLiteral("/chain.db"));
    TestDatabase menu(Engine::SQLite);
    menu.createSchema(SchemaPart::Menu);
    // Group G01 may run VRM604 in system QX with flag Y, which matches handOver's defaults.
    menu.exec({QStringLiteral("insert into ZK_User (UserID, GrpID) values ('U001', 'G01')"),
               QStringLiteral("insert into ZK_Right (GrpID, APID, ProgID, RFlag) values ('G01', 'QX', 'VRM604', 'Y')")});
    m_menu = copyOut(menu, install.root() + QStringLiteral("/menu.db"));
    installCatalogue(install, {{QStringLiteral("ProgStopRun"), QStringLiteral("程式停止執行")},
                               {QStringLiteral("Connect_ZKMENU_Fail"), QStringLiteral("無法連線主選單資料庫")},
                               {QStringLiteral("ErrorNoUserRec"), QStringLiteral("查無使用者資料")},
                               {QStringLiteral("ErrorNoRightRec"), QStringLiteral("查無程式權限資料")},
                               {QStringLiteral("ErrorNoRunRight"), QStringLiteral("沒有執行本程式的權限")}});
    SaveSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID"), QStringLiteral("QX"));
    SaveSetting(QStringLiteral("ZK_QRV"), QStringLiteral("ADOCntStr"), QStringLiteral("QX"),
                QStringLiteral("Provider=SQLite;Data Source=") + m_main);
    SaveSetting(QStringLiteral("ZK_QRV"), QStringLiteral("DBPWD"), QStringLiteral("QX"),
                Encrypt(QStringLiteral("pw"), QStringLiteral("ZK_QRV")));
}

// Can be called again between starts to switch the user or group.
void TestSite::handOver(const QString& userID, const QString& grpID) const {
    SaveSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("ZKMENUCNTSTR"),
                QStringLiteral("Provider=SQLite;Data Source=") + m_menu);
    SaveSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("GrpID"), grpID);
    SaveSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("UserID"), userID);
}

}  // namespace vrm::test
