#pragma once
// Real databases for the tests: an empty SQLite file, or a database of its own on the test
// PostgreSQL server that scripts/test starts (its connection string in VRM_TEST_PG).

#include "db/Schema.h"
#include "db/Session.h"
#include "platform/sql/AdoConnection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>

namespace vrm {
// Test names and failures print the engine by name.
inline void PrintTo(Engine engine, std::ostream* os) { *os << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL"); }
}  // namespace vrm

namespace vrm::test {

// The engines the database tests run on, for INSTANTIATE_TEST_SUITE_P.
inline constexpr Engine kEngines[] = {Engine::SQLite, Engine::PostgreSQL};

std::string engineName(Engine engine);

// Why the engine cannot be used here ("" when it can). PostgreSQL needs VRM_TEST_PG; when
// VRM_TEST_PG_REQUIRED is set its absence is an error, not a reason to skip.
std::string unavailableReason(Engine engine);

// An empty database of its own, dropped again when the object goes.
class TestDatabase {
public:
    explicit TestDatabase(Engine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return m_engine; }
    // The ADO-style connection string of the database (no password: the test server trusts loopback).
    QString connectionString() const { return m_connectionString; }
    // A new open connection to it.
    std::unique_ptr<AdoConnection> connect() const;
    // Runs statements on a connection of the database's own.
    void exec(const QString& sql) const;
    void exec(const QStringList& statements) const;
    // Creates a group of the program's tables.
    void createSchema(SchemaPart part = SchemaPart::Main, bool withUpgradeColumns = true) const;

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    QString m_pgName;
    QString m_connectionString;
    mutable std::unique_ptr<AdoConnection> m_own;
};

// The program's session on the database, as the start-up makes it: the connection open, its
// string and dialect set; user U001 of group G01 in application system QX, as the test site's
// menu hands them over.
Session openSession(const TestDatabase& db);
Session openSession(const QString& connectionString);

// Adds an ODBC data source with the given lines ("Driver=...\n...") and answers its name.
// All live in one system ODBC folder for the whole test program: the ODBC manager reads
// ODBCSYSINI once per process, and keeps what it read of a data source for a while, so every
// data source gets a name of its own.
QString addOdbcDataSource(const QString& lines);

}  // namespace vrm::test

// Skips the test when the engine cannot be used here.
#define VRM_REQUIRE_ENGINE(engine)                                                    \
    do {                                                                              \
        const std::string vrmWhy = ::vrm::test::unavailableReason(engine);            \
        if (!vrmWhy.empty()) GTEST_SKIP() << vrmWhy;                                  \
    } while (false)
