#pragma once
// The tables of the chain's databases as scripts built into the program (resources under
// :/schema), and their creation on an open connection: for tests, the demo and new sites.

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace vrm {

// The database products the scripts are written for.
enum class Engine { SQLite, PostgreSQL };

// The groups of a script: the main database (orders, materials, stores, parameters, activity
// log), the suite's menu database (users and rights), the message catalogue.
enum class SchemaPart { Main, Menu, Catalogue };

// The whole script of an engine, every group included, as shipped.
QString schemaScript(Engine engine);

// The statements of one group; the main group without the order table's MatNo and MatPrice
// when withUpgradeColumns is false, as in a database from before those columns.
QString schemaScript(Engine engine, SchemaPart part, bool withUpgradeColumns = true);

// The statements of a script: it is cut after every ';' that ends a line; comment lines and
// statements left empty are dropped.
QStringList splitStatements(const QString& script);

// Creates the group's tables and indexes on db. The first failing statement ends it with a
// Failure that carries the driver's native code and text.
void applySchema(QSqlDatabase& db, Engine engine, SchemaPart part = SchemaPart::Main,
                 bool withUpgradeColumns = true);

}  // namespace vrm
