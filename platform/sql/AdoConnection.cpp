/*
 * Opens a connection by picking a backend from the connection string's provider, then passes
 * statements, prepared inserts and transaction calls to that backend. Each of these throws the
 * not-open Failure until a backend is held. When statementWatch is set, it is told each
 * statement's text before the backend runs it; for prepared inserts, a wrapper tells it once per
 * row. close moves the backend out of the member before closing it, so the connection reads closed
 * even if closing throws.
 */
#include "platform/sql/AdoConnection.h"

#include "platform/xls/ExcelBackend.h"
#include "platform/jet/JetBackend.h"
#include "platform/sql/QtSqlBackend.h"
#include "platform/base/Failure.h"

namespace vrm {
namespace {

Failure notOpen() { return Failure(ErrCode::ConnectionFailed, QStringLiteral("連線尚未開啟。")); }

// ADO takes the ODBC bridge when a string names no provider.
QString providerOf(const ConnectionString& cs) {
    const QString p = cs.value({u"Provider"});
    return p.isEmpty() ? QStringLiteral("MSDASQL") : p;
}

// A prepared insert that tells the connection's watch each row's statement before it runs.
class WatchedInsert : public PreparedInsert {
public:
    WatchedInsert(std::unique_ptr<PreparedInsert> insert, QString head, std::function<void(const QString&)> watch)
        : m_insert(std::move(insert)), m_head(std::move(head)), m_watch(std::move(watch)) {}
    void run(std::span<const QStringView> values) override {
        // The watch hears the row's statement before the row runs, so a row that fails has already
        // been reported.
        m_watch(insertStatementText(m_head, values));
        m_insert->run(values);
    }

private:
    std::unique_ptr<PreparedInsert> m_insert;
    QString m_head;
    std::function<void(const QString&)> m_watch;
};

}  // namespace

AdoConnection::AdoConnection() = default;
AdoConnection::~AdoConnection() = default;

QString AdoConnection::provider() const { return providerOf(ConnectionString(connectionString)); }

QString dataSourceOf(const QString& connectionString) {
    return ConnectionString(connectionString).value({u"Data Source", u"Server", u"Host", u"DSN"});
}

QString AdoConnection::dataSource() const { return dataSourceOf(connectionString); }

void AdoConnection::open() {
    // The old backend is dropped first, so a failed open leaves the connection closed rather than
    // on the previous backend.
    m_backend.reset();
    const ConnectionString cs(connectionString);
    std::unique_ptr<ConnectionBackend> backend = backendFor(cs);
    backend->open(cs, ConnectionTimeouts{connectionTimeout, commandTimeout, silenceTimeout});
    // The backend is stored only after its open returns; if open throws, the new backend is
    // destroyed and isOpen stays false.
    m_backend = std::move(backend);
}

// The given backend is taken as already open: nothing is opened here, and the timeout fields are
// not applied.
void AdoConnection::open(std::unique_ptr<ConnectionBackend> openBackend) { m_backend = std::move(openBackend); }

RecordSet AdoConnection::execute(const QString& sql) {
    if (!m_backend) throw notOpen();
    if (statementWatch) statementWatch(sql);
    return m_backend->execute(sql);
}

RecordSet AdoConnection::execute(const QString& sql, const QString& parameter) {
    if (!m_backend) throw notOpen();
    if (statementWatch) statementWatch(sql);
    return m_backend->execute(sql, parameter);
}

std::unique_ptr<PreparedInsert> AdoConnection::prepareInsert(const QString& head) {
    if (!m_backend) throw notOpen();
    std::unique_ptr<PreparedInsert> insert = m_backend->prepareInsert(head);
    if (!statementWatch) return insert;
    // Nothing is reported when the insert is prepared; the wrapper reports each row's full
    // statement, built from head and values.
    return std::make_unique<WatchedInsert>(std::move(insert), head, statementWatch);
}

void AdoConnection::BeginTrans() {
    if (!m_backend) throw notOpen();
    m_backend->beginTransaction();
}

void AdoConnection::CommitTrans() {
    if (!m_backend) throw notOpen();
    m_backend->commitTransaction();
}

void AdoConnection::RollbackTrans() {
    if (!m_backend) throw notOpen();
    m_backend->rollbackTransaction();
}

void AdoConnection::close() {
    // Moved out first so that m_backend is null even if close throws.
    std::unique_ptr<ConnectionBackend> backend = std::move(m_backend);
    if (backend) backend->close();
}

std::unique_ptr<ConnectionBackend> backendFor(const ConnectionString& cs) {
    const QString provider = providerOf(cs);
    // The Jet provider opens workbooks and database files; a database file is read by its
    // content, so that a catalogue may be an SQLite file under the suite's Jet string.
    if (provider.startsWith(u"Microsoft.Jet.OLEDB", Qt::CaseInsensitive)) {
        if (namesExcelWorkbook(cs)) return makeExcelBackend();
        // A Jet string whose Data Source is neither a workbook nor an SQLite file goes to the Jet
        // backend. An SQLite file falls through to makeQtSqlBackend, which opens it with the
        // SQLite driver.
        if (!isSqliteFile(cs.value({u"Data Source"}))) return makeJetBackend();
    }
    return makeQtSqlBackend(provider, cs);
}

}  // namespace vrm
