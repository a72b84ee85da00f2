/*
 * Reads a per-engine schema script from the program's resources, cuts out one group marked by "--
 * @part NAME" lines, splits it into statements and runs them in order on an open QSqlDatabase.
 * applySchema stops at the first statement that fails and turns the driver's error into a Failure.
 * Statements that ran before that failure are not undone here, since no transaction is opened.
 */
#include "db/Schema.h"

#include "core/Failure.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace vrm {

namespace {

// The trailing space is part of the marker, so the group name starts right after it.
constexpr QStringView kPartMarker = u"-- @part ";

QString resourceOf(Engine engine) {
    return engine == Engine::PostgreSQL ? QStringLiteral(":/schema/postgresql.sql")
                                        : QStringLiteral(":/schema/sqlite.sql");
}

// The lines of the group named `name`: from its marker to the next marker.
QString partOf(const QString& script, QStringView name) {
    QString out;
    bool inside = false;
    for (const QString& line : script.split(u'\n')) {
        const QStringView trimmed = QStringView(line).trimmed();
        if (trimmed.startsWith(kPartMarker)) {
            // Each marker line switches the copying: the lines after it are kept only when the
            // marker's trimmed name equals `name`. Marker lines themselves are never copied, and
            // several markers with the same name are joined. For example, "main-upgrade" does not
            // match "main".
            inside = trimmed.mid(kPartMarker.size()).trimmed() == name;
            continue;
        }
        if (inside) out += line + u'\n';
    }
    return out;
}

// Main, and any value outside the enum, gives "main".
QStringView partName(SchemaPart part) {
    switch (part) {
        case SchemaPart::Menu: return u"menu";
        case SchemaPart::Catalogue: return u"catalogue";
        case SchemaPart::Main: break;
    }
    return u"main";
}

// A database failure as the connections report them: the driver's native code, when it is a
// number (SQLite, SQL Server), as the failure's code, else (a PostgreSQL SQLSTATE) in the text.
Failure databaseFailure(const QSqlError& error) {
    const QString native = error.nativeErrorCode();
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    bool numeric = false;
    // For example, a native code "42P01" is no number: the text becomes "[42P01] " plus the
    // message and the code is CommandFailed. A numeric native code such as "23505" becomes the
    // code, and "0" or an empty native code gives CommandFailed.
    const long code = native.toLong(&numeric);
    if (!numeric && !native.isEmpty()) text = u'[' + native + QStringLiteral("] ") + text;
    return Failure(numeric && code != 0 ? code : ErrCode::CommandFailed, text, native);
}

}  // namespace

QString schemaScript(Engine engine) {
    QFile file(resourceOf(engine));
    // A missing resource throws FileNotFound with the resource path as its text.
    if (!file.open(QIODevice::ReadOnly)) throw Failure(ErrCode::FileNotFound, file.fileName());
    return QString::fromUtf8(file.readAll());
}

QString schemaScript(Engine engine, SchemaPart part, bool withUpgradeColumns) {
    const QString script = schemaScript(engine);
    QString out = partOf(script, partName(part));
    // The upgrade group is appended after the main group's statements, so it runs once the tables
    // exist.
    if (part == SchemaPart::Main && withUpgradeColumns) out += partOf(script, u"main-upgrade");
    return out;
}

QStringList splitStatements(const QString& script) {
    QStringList statements;
    QString current;
    for (const QString& rawLine : script.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u"--")) continue;
        if (!current.isEmpty()) current += u'\n';
        // A ';' ends a statement only at the end of a line. A ';' inside a line stays in the
        // statement, and so does a line ending in "; -- note", which therefore joins the next
        // line.
        if (line.endsWith(u';')) {
            current += line.chopped(1);
            if (!current.trimmed().isEmpty()) statements << current.trimmed();
            current.clear();
        } else {
            current += line;
        }
    }
    // A last statement without a closing ';' is still kept.
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

void applySchema(QSqlDatabase& db, Engine engine, SchemaPart part, bool withUpgradeColumns) {
    if (!db.isOpen()) throw Failure(ErrCode::ObjectNotSet, QStringLiteral("applySchema: the database is not open"));
    for (const QString& statement : splitStatements(schemaScript(engine, part, withUpgradeColumns))) {
        QSqlQuery query(db);
        if (!query.exec(statement)) throw databaseFailure(query.lastError());
    }
}

}  // namespace vrm
