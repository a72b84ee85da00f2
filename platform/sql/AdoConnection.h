#pragma once
// A database connection opened from an ADO-style connection string: the provider named in
// the string picks the engine (SQLite, PostgreSQL, SQL Server or any ODBC source through Qt
// SQL, a Jet catalogue file through libmdb, an Excel workbook through our own driver). Runs
// SQL text, gives forward-only record sets; failures are Failures with the driver's native
// code and text.

#include "platform/engine/ConnectionBackend.h"

#include <QString>

#include <functional>
#include <memory>

namespace vrm {

class AdoConnection {
public:
    AdoConnection();
    ~AdoConnection();
    AdoConnection(const AdoConnection&) = delete;
    AdoConnection& operator=(const AdoConnection&) = delete;

    QString connectionString;
    int connectionTimeout = 15;  // seconds
    int commandTimeout = 30;     // seconds; 0 is no limit
    // Seconds a server may stay silent in the middle of an answer, and within which a server
    // or link that is gone is noticed; 0 is no limit.
    int silenceTimeout = 60;
    // Told the text of every statement just before it runs (an insert prepared once, the
    // statement of each row): what a test or a diagnosis watches. Unset, nothing is made.
    std::function<void(const QString& statement)> statementWatch;

    // Opens the connection with connectionString; a failure is thrown.
    void open();
    // Opens the connection over a backend that is already open, for connectionString: an engine
    // reached some other way than by its provider.
    void open(std::unique_ptr<ConnectionBackend> openBackend);
    bool isOpen() const { return m_backend != nullptr; }

    // The provider the string names ("MSDASQL" when it names none, as ADO has it).
    QString provider() const;
    // The "Data Source" property of the connection (see dataSourceOf).
    QString dataSource() const;

    // Runs SQL text on the open connection.
    RecordSet execute(const QString& sql);
    // Runs SQL text with one "?" text parameter (a prepared lookup).
    RecordSet execute(const QString& sql, const QString& parameter);
    // An insert prepared once and run for row after row of values, each run as the statement
    // insertStatementText(head, values) (platform/engine/PreparedInsert.h). It must be gone
    // before the connection closes.
    std::unique_ptr<PreparedInsert> prepareInsert(const QString& head);

    // Closes the connection; a backend that writes on closing (a workbook) may throw.
    void close();

    // A transaction around the statements that follow: begun, committed or rolled back.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();

private:
    std::unique_ptr<ConnectionBackend> m_backend;
};

// The backend that a provider name stands for; a provider this program cannot reach is a Failure.
std::unique_ptr<ConnectionBackend> backendFor(const ConnectionString& cs);

// The "Data Source" property a connection string names (or the server, host or DSN it names
// under another key).
QString dataSourceOf(const QString& connectionString);

}  // namespace vrm
