#include "platform/sql/QtSqlBackend.h"

#include "platform/sql/SilenceWatch.h"
#include "platform/sql/SqliteFunctions.h"
#include "platform/base/Failure.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace vrm {
namespace {

enum class Driver { SQLite, PostgreSQL, Odbc };

// A driver failure as the program reports it: the native code when the driver gives a number
// (SQLite, ODBC), else the client's generic code with the driver's state (PostgreSQL's
// SQLSTATE) in front of its text.
// How long a statement waits for a lock another program holds before it fails with the
// engine's own words: long enough for a store program's write, short enough that a run held
// up by a forgotten transaction fails within seconds.
constexpr int kLockWaitMs = 5000;

// Whether the engine gave up waiting for a lock (or a statement ran out of time): SQLite's
// busy and locked, PostgreSQL's lock and statement time-outs, ODBC's time-out.
bool isWaitedOut(const QString& native, Driver driver) {
    switch (driver) {
    case Driver::SQLite: return native == u"5" || native == u"6";
    case Driver::PostgreSQL: return native == u"55P03" || native == u"57014";
    case Driver::Odbc: return native == u"HYT00" || native == u"HYT01";
    }
    return false;
}

Failure failureOf(const QSqlError& e, long fallbackCode, Driver driver) {
    const QString native = e.nativeErrorCode();
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.driverText().trimmed();
    if (isWaitedOut(native, driver)) return Failure(ErrCode::Timeout, text, native);
    bool numeric = false;
    const long code = driver == Driver::PostgreSQL ? 0 : native.toLong(&numeric);
    if (numeric && code != 0) return Failure(code, text, native);
    if (!native.isEmpty() && !text.contains(native)) text = u'[' + native + QStringLiteral("] ") + text;
    return Failure(fallbackCode, text, native);
}

class QueryCursor : public RowCursor {
public:
    explicit QueryCursor(QSqlQuery query) : m_query(std::move(query)), m_record(m_query.record()) {}
    // A row that fails as it is read (SQLite works out a row when it is asked for) is a
    // failure, never the end of the rows.
    bool fetch() override {
        if (m_query.next()) return true;
        if (m_query.lastError().isValid()) throw failureOf(m_query.lastError(), ErrCode::CommandFailed, Driver::SQLite);
        return false;
    }
    int indexOf(const QString& name) const override { return m_record.indexOf(name); }
    int fieldCount() const override { return m_record.count(); }
    QString fieldName(int index) const override { return m_record.fieldName(index); }
    QVariant value(int index) const override { return m_query.isNull(index) ? QVariant() : m_query.value(index); }

private:
    QSqlQuery m_query;
    QSqlRecord m_record;
};

class QtSqlBackend : public ConnectionBackend {
public:
    QtSqlBackend(Driver engine, QString driver) : m_engine(engine), m_driver(std::move(driver)) {
        static QAtomicInt counter;
        m_name = QStringLiteral("vrm-connection-") + QString::number(counter.fetchAndAddRelaxed(1));
    }

    ~QtSqlBackend() override {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    void open(const ConnectionString& cs, const ConnectionTimeouts& timeouts) override {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_driver, m_name);
        if (!db.isValid())
            throw Failure(ErrCode::ConnectionFailed, QStringLiteral("找不到資料庫驅動程式 ") + m_driver);
        switch (m_engine) {
        case Driver::SQLite: configureSqlite(db, cs); break;
        case Driver::PostgreSQL: configurePostgres(db, cs, timeouts); break;
        case Driver::Odbc: configureOdbc(db, cs, timeouts.connection); break;
        }
        // Decimal columns and sums come as the server's text, never through a double.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open()) throw failureOf(db.lastError(), ErrCode::ConnectionFailed, m_engine);
        if (m_engine == Driver::SQLite) registerSqliteFunctions(db);
        if (m_engine == Driver::PostgreSQL && timeouts.silence > 0) {
            m_silence = std::make_unique<SilenceWatch>(std::chrono::seconds(timeouts.silence));
            m_socket = postgresSocket(db);
            m_server = db.hostName() + u':' + QString::number(db.port() > 0 ? db.port() : 5432);
        }
    }

    RecordSet execute(const QString& sql) override {
        return watched([&] {
            QSqlQuery query(QSqlDatabase::database(m_name, false));
            query.setForwardOnly(true);
            if (!query.exec(m_engine == Driver::SQLite ? sqliteStatement(sql) : sql)) throw failureOf(query.lastError(), ErrCode::CommandFailed, m_engine);
            return rowsOf(std::move(query));
        });
    }

    RecordSet execute(const QString& sql, const QString& parameter) override {
        return watched([&] {
            QSqlQuery query(QSqlDatabase::database(m_name, false));
            query.setForwardOnly(true);
            if (!query.prepare(m_engine == Driver::SQLite ? sqliteStatement(sql) : sql)) throw failureOf(query.lastError(), ErrCode::CommandFailed, m_engine);
            query.addBindValue(parameter);
            if (!query.exec()) throw failureOf(query.lastError(), ErrCode::CommandFailed, m_engine);
            return rowsOf(std::move(query));
        });
    }

    void beginTransaction() override {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.transaction()) throw failureOf(db.lastError(), ErrCode::CommandFailed, m_engine);
    }
    void commitTransaction() override {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.commit()) throw failureOf(db.lastError(), ErrCode::CommandFailed, m_engine);
    }
    void rollbackTransaction() override {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.rollback()) throw failureOf(db.lastError(), ErrCode::CommandFailed, m_engine);
    }

private:
    // Runs a statement and reads its rows under the silence watch, where the engine has one: a
    // server that stops in the middle of its answer ends the statement with a failure naming it.
    template <typename Run>
    RecordSet watched(const Run& run) {
        if (!m_silence) return run();
        RecordSet rows;
        std::exception_ptr failed;
        const bool cut = m_silence->run(m_socket, [&] {
            try {
                rows = run();
            } catch (...) {
                failed = std::current_exception();
            }
        });
        if (cut)
            throw Failure(ErrCode::Timeout, QStringLiteral("資料庫伺服器 %1 傳送結果到一半後已 %2 秒沒有回應, 連線已中斷。")
                                                .arg(m_server)
                                                .arg(std::chrono::duration_cast<std::chrono::seconds>(m_silence->limit()).count()));
        if (failed) std::rethrow_exception(failed);
        return rows;
    }

    // The socket of an open PostgreSQL connection (-1 when the driver does not give it).
    static int postgresSocket(const QSqlDatabase& db) {
        const QVariant handle = db.driver()->handle();
        // The driver's type is named after the struct behind PGconn.
        if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
            return -1;
        PGconn* const connection = *static_cast<PGconn* const*>(handle.constData());
        return connection ? PQsocket(connection) : -1;
    }

    // SQLite keeps any number of statements open on a connection. The PostgreSQL and ODBC
    // clients lose an open result when the next statement runs on the same connection (and
    // the program runs statements while it walks a result), so their rows are read at once.
    RecordSet rowsOf(QSqlQuery query) const {
        if (!query.isSelect()) return RecordSet();
        if (m_engine == Driver::SQLite) return RecordSet(std::make_unique<QueryCursor>(std::move(query)));
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
        std::vector<QVariantList> rows;
        while (query.next()) {
            QVariantList row;
            row.reserve(record.count());
            for (int i = 0; i < record.count(); ++i) row << (query.isNull(i) ? QVariant() : query.value(i));
            rows.push_back(std::move(row));
        }
        if (query.lastError().isValid()) throw failureOf(query.lastError(), ErrCode::CommandFailed, m_engine);
        return RecordSet(std::make_unique<MemoryCursor>(std::move(names), std::move(rows)));
    }

    static void configureSqlite(QSqlDatabase& db, const ConnectionString& cs) {
        const QString path = cs.value({u"Data Source"});
        // An absent file is a failed connection, never a new empty database.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            throw Failure(ErrCode::ConnectionFailed, QStringLiteral("找不到資料庫檔案: ") + path);
        db.setDatabaseName(path);
        // SQLite waits only for locks; a statement runs as long as it needs.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(kLockWaitMs));
    }

    static void configurePostgres(QSqlDatabase& db, const ConnectionString& cs, const ConnectionTimeouts& timeouts) {
        QString host = cs.value({u"Data Source", u"Server", u"Host"});
        QString port = cs.value({u"Port"});
        // "host,port" as SQL Server strings write it
        if (const qsizetype comma = host.indexOf(u','); comma >= 0 && port.isEmpty()) {
            port = host.mid(comma + 1).trimmed();
            host = host.left(comma).trimmed();
        }
        db.setHostName(host);
        if (!port.isEmpty()) db.setPort(port.toInt());
        db.setDatabaseName(cs.value({u"Initial Catalog", u"Database", u"Location"}));
        db.setUserName(cs.value({u"User ID", u"UID", u"User", u"Username"}));
        db.setPassword(cs.value({u"Password", u"PWD"}));
        QString serverOptions = QStringLiteral("-clock_timeout=") + QString::number(kLockWaitMs);
        if (timeouts.command > 0)
            serverOptions += QStringLiteral(" -cstatement_timeout=") + QString::number(timeouts.command * 1000);
        QString options = QStringLiteral("connect_timeout=") + QString::number(std::max(1, timeouts.connection)) +
                          QStringLiteral(";options='") + serverOptions + u'\'';
        if (timeouts.silence > 0) {
            // A server or link that is gone is noticed within the bound: the socket probes an
            // idle server after half of it, three more times over the rest, and data the server
            // does not acknowledge within the bound ends the connection.
            const int idle = std::max(1, timeouts.silence / 2);
            const int interval = std::max(1, (timeouts.silence - idle) / 3);
            options += QStringLiteral(";keepalives=1;keepalives_idle=%1;keepalives_interval=%2;keepalives_count=3;"
                                      "tcp_user_timeout=%3")
                           .arg(idle)
                           .arg(interval)
                           .arg(timeouts.silence * 1000);
        }
        db.setConnectOptions(options);
    }

    static void configureOdbc(QSqlDatabase& db, const ConnectionString& cs, int connectionTimeout) {
        const QString dsn = cs.value({u"DSN"});
        if (!dsn.isEmpty() && !isSqlServerProvider(cs.value({u"Provider"}))) {
            // A data source by name: Qt's ODBC driver finds a DSN given as the bare name
            // (unixODBC does not resolve it inside a "DSN=" string handed over whole).
            db.setDatabaseName(dsn);
            // Qt adds them to the ODBC string as they are, so they are braced here where needed.
            db.setUserName(odbcValue(cs.value({u"UID", u"User ID"})));
            db.setPassword(odbcValue(cs.value({u"PWD", u"Password"})));
        } else {
            db.setDatabaseName(odbcStringFor(cs));
        }
        // FreeTDS takes SQL_ATTR_CONNECTION_TIMEOUT as the bound of its TCP connect, and keeps its
        // sockets alive by itself (probes after 40 s idle, then every 2 s), which notices a
        // server or link that is gone within about a minute.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=") + QString::number(connectionTimeout) +
                             QStringLiteral(";SQL_ATTR_CONNECTION_TIMEOUT=") + QString::number(connectionTimeout));
    }

    static QString odbcStringFor(const ConnectionString& cs) {
        const QString provider = cs.value({u"Provider"});
        if (isSqlServerProvider(provider)) {
            QString server = cs.value({u"Data Source", u"Server", u"Address"});
            QString port = cs.value({u"Port"});
            if (const qsizetype comma = server.indexOf(u','); comma >= 0) {
                port = server.mid(comma + 1).trimmed();
                server = server.left(comma).trimmed();
            }
            QString s = QStringLiteral("DRIVER={FreeTDS};SERVER=") + server + u';';
            if (!port.isEmpty()) s += QStringLiteral("PORT=") + port + u';';
            s += QStringLiteral("DATABASE=") + cs.value({u"Initial Catalog", u"Database"}) + u';';
            s += QStringLiteral("UID=") + odbcValue(cs.value({u"User ID", u"UID"})) + u';';
            s += QStringLiteral("PWD=") + odbcBraced(cs.value({u"Password", u"PWD"})) + u';';
            s += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
            return s;
        }
        // The ODBC bridge without a DSN: the rest of the string is the ODBC string.
        return cs.without({u"Provider", u"Persist Security Info"});
    }

    // A value of an ODBC string between braces, a closing brace inside doubled.
    static QString odbcBraced(QString value) { return u'{' + value.replace(u'}', QStringLiteral("}}")) + u'}'; }

    // A value of an ODBC string as it is when nothing in it has a meaning there, else braced.
    static QString odbcValue(const QString& value) {
        static const QString kSpecial = QStringLiteral("[]{}(),;?*=!@\"'");
        const bool plain = std::none_of(value.cbegin(), value.cend(), [](QChar c) { return kSpecial.contains(c); }) &&
                           (value.isEmpty() || (!value.front().isSpace() && !value.back().isSpace()));
        return plain ? value : odbcBraced(value);
    }

public:
    static bool isSqlServerProvider(const QString& provider) {
        return provider.startsWith(u"SQLOLEDB", Qt::CaseInsensitive) ||
               provider.startsWith(u"SQLNCLI", Qt::CaseInsensitive) ||
               provider.startsWith(u"MSOLEDBSQL", Qt::CaseInsensitive);
    }

private:
    Driver m_engine;
    QString m_driver;
    QString m_name;
    std::unique_ptr<SilenceWatch> m_silence;  // PostgreSQL over TCP
    int m_socket = -1;
    QString m_server;  // "host:port", for the failure of a silent server
};

}  // namespace

bool isSqliteFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

std::unique_ptr<ConnectionBackend> makeQtSqlBackend(const QString& provider, const ConnectionString& cs) {
    auto make = [](Driver e, const char* driver) {
        return std::make_unique<QtSqlBackend>(e, QString::fromLatin1(driver));
    };
    if (provider.compare(u"SQLite", Qt::CaseInsensitive) == 0) return make(Driver::SQLite, "QSQLITE");
    if (provider.contains(u"PostgreSQL", Qt::CaseInsensitive)) return make(Driver::PostgreSQL, "QPSQL");
    if (QtSqlBackend::isSqlServerProvider(provider)) return make(Driver::Odbc, "QODBC");
    if (provider.startsWith(u"MSDASQL", Qt::CaseInsensitive)) {
        if (cs.value({u"Driver"}).contains(u"PostgreSQL", Qt::CaseInsensitive) && !cs.has(u"DSN"))
            return make(Driver::PostgreSQL, "QPSQL");
        return make(Driver::Odbc, "QODBC");
    }
    if (provider.startsWith(u"MSDAORA", Qt::CaseInsensitive) ||
        provider.startsWith(u"OraOLEDB", Qt::CaseInsensitive)) {
        if (cs.has(u"DSN")) return make(Driver::Odbc, "QODBC");
        throw Failure(ErrCode::ConnectionFailed,
                      QStringLiteral("本機沒有 Oracle 用戶端程式, 請以 ODBC 資料來源 (DSN=...) 連線 Oracle 資料庫。"));
    }
    if (provider.startsWith(u"Microsoft.Jet.OLEDB", Qt::CaseInsensitive)) {
        const QString path = cs.value({u"Data Source"});
        if (isSqliteFile(path)) return make(Driver::SQLite, "QSQLITE");
        throw Failure(ErrCode::ConnectionFailed, QStringLiteral("無法開啟資料庫檔案: ") + path);
    }
    throw Failure(ErrCode::ConnectionFailed, QStringLiteral("不支援的資料提供者: ") + provider);
}

}  // namespace vrm
