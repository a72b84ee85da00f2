/*
 * Gives each database test an empty database of its own: either a SQLite file in the object's
 * temporary folder, or a new PostgreSQL database on the server named by VRM_TEST_PG that the
 * destructor drops. Every connection comes from openDirect, whether for the test database, a
 * session or the object's own exec connection.
 */
#include "DbTestSupport.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/engine/ConnectionString.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace vrm::test {
namespace {

QString adminConnectionString() { return qEnvironmentVariable("VRM_TEST_PG"); }

std::unique_ptr<AdoConnection> openDirect(const QString& cs) {
    auto c = std::make_unique<AdoConnection>();
    c->connectionString = cs;
    c->connectionTimeout = 9;
    c->commandTimeout = 0;
    c->open();
    return c;
}

}  // namespace

std::string engineName(Engine engine) { return engine == Engine::SQLite ? "SQLite" : "PostgreSQL"; }

std::string unavailableReason(Engine engine) {
    if (engine == Engine::SQLite) return {};
    if (!adminConnectionString().isEmpty()) return {};
    if (qEnvironmentVariableIsSet("VRM_TEST_PG_REQUIRED"))
        throw std::runtime_error("VRM_TEST_PG is not set, but the PostgreSQL tests are required");
    return "no test PostgreSQL server (scripts/test starts one and sets VRM_TEST_PG)";
}

TestDatabase::TestDatabase(Engine engine) : m_engine(engine) {
    if (engine == Engine::SQLite) {
        const QString path = m_dir.path() + QStringLiteral("/test.db");
        QFile file(path);
        file.open(QIODevice::WriteOnly);  // an empty file is an empty SQLite database
        m_connectionString = QStringLiteral("Provider=SQLite;Data Source=") + path;
        return;
    }
    static QAtomicInt counter;
    // The counter is shared by every TestDatabase in the process and the pid tells processes
    // apart, so the third database made by process 4242 is named vrm_t_4242_2.
    m_pgName = QStringLiteral("vrm_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    openDirect(adminConnectionString())->execute(QStringLiteral("CREATE DATABASE ") + m_pgName);
    const ConnectionString admin(adminConnectionString());
    // The admin string loses its database keys and gets Database=<new name> instead, so tests
    // reach their own database with the admin's other settings.
    m_connectionString = admin.without({u"Database", u"Initial Catalog"}) + QStringLiteral("Database=") + m_pgName + u';';
}

TestDatabase::~TestDatabase() {
    // The object's own exec connection is closed first so it no longer holds the database. FORCE
    // also ends any other connections still on it. Errors are swallowed because a destructor must
    // not throw.
    m_own.reset();
    if (m_pgName.isEmpty()) return;
    try {
        openDirect(adminConnectionString())->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_pgName +
                                                     QStringLiteral(" WITH (FORCE)"));
    } catch (...) {
    }
}

std::unique_ptr<AdoConnection> TestDatabase::connect() const { return openDirect(m_connectionString); }

void TestDatabase::exec(const QString& sql) const {
    // The connection is opened on the first exec, and every later exec runs on that same
    // connection.
    if (!m_own) m_own = connect();
    m_own->execute(sql);
}

void TestDatabase::exec(const QStringList& statements) const {
    for (const QString& s : statements) exec(s);
}

void TestDatabase::createSchema(SchemaPart part, bool withUpgradeColumns) const {
    exec(splitStatements(schemaScript(m_engine, part, withUpgradeColumns)));
}

Session openSession(const TestDatabase& db) { return openSession(db.connectionString()); }

Session openSession(const QString& connectionString) {
    Session session;
    session.connection = openDirect(connectionString);
    session.connectionString = connectionString;
    session.dialect = connectionDialect(*session.connection);
    session.userID = QStringLiteral("U001");
    session.groupID = QStringLiteral("G01");
    session.applicationID = QStringLiteral("QX");
    return session;
}

// The first call copies the machine's driver list into a folder kept for the whole process and
// points ODBCSYSINI at it. Each call appends a section under the next name, so the first call
// answers vrmtest1 and the second vrmtest2.
QString addOdbcDataSource(const QString& lines) {
    static QTemporaryDir folder;
    static int count = 0;
    const QString odbcinst = folder.path() + QStringLiteral("/odbcinst.ini");
    if (count == 0) {
        // The drivers from the machine's list.
        QFile::copy(QStringLiteral("/etc/odbcinst.ini"), odbcinst);
        qputenv("ODBCSYSINI", QFile::encodeName(folder.path()));
    }
    const QString name = QStringLiteral("vrmtest%1").arg(++count);
    QFile ini(folder.path() + QStringLiteral("/odbc.ini"));
    if (!ini.open(QIODevice::Append) || ini.write((u'[' + name + QStringLiteral("]\n") + lines + u'\n').toUtf8()) < 0)
        throw std::runtime_error("cannot write the test's odbc.ini");
    return name;
}

}  // namespace vrm::test
