#pragma once
// Who runs the program and on which database: the user and group the menu handed over, the
// shared connection and its dialect. Made once at start-up (the connection set-up, then the
// rights check) and handed to what reads the database; copies share the one connection.

#include "db/Dialect.h"

#include <QString>

#include <memory>

namespace vrm {

class AdoConnection;

struct Session {
    // The shared connection, open for the whole run; none until the set-up opened it.
    std::shared_ptr<AdoConnection> connection;
    // Its connection string as finally used, password included: never shown or logged as it is.
    QString connectionString;
    DialectRow dialect;     // how SQL text is written for the connection's engine
    QString applicationID;  // the suite's application system ID, e.g. "QX"
    QString userID;         // the user: the menu's hand-over, else the site's default user
    QString groupID;        // the user's group, whose rights and withheld stores apply
    QString menuConnectionString;  // the suite's menu database, from the menu's hand-over

    // The shared connection; a Failure when it was never opened.
    AdoConnection& database() const;
};

}  // namespace vrm
