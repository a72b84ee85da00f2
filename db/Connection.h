#pragma once
// The one shared database connection, and opening connections with retries.

#include "platform/sql/AdoConnection.h"
#include "core/Dialogs.h"
#include "core/Site.h"
#include "db/Session.h"

#include <QString>

#include <memory>
#include <optional>

namespace vrm {

// What opening the shared connection came to: open, or not, and then what the user must be
// told before the program stops (nothing when the failure was already reported).
struct ConnectOutcome {
    bool connected = false;
    std::optional<Notice> stop;
};

// Opens the session's shared connection from the settings the suite's menu left (or, in
// development mode, from ZKPARAM.INI), and sets its string, dialect and application ID. When
// none can be made, the outcome holds the stop message; the caller shows it and stops.
ConnectOutcome InitGCNT(const Site& site, Session& session);

// Makes a new connection in `connection` and opens it, trying up to four times one second
// apart; true when open. commandTimeout in seconds, 0 for no limit.
bool ConnectADO(const QString& connectionString, std::unique_ptr<AdoConnection>& connection, int commandTimeout = 0);

// The stored connection string completed with the password, unless it already holds one.
QString completeConnectionString(const QString& stored, const QString& password);

// The connection string as it may be shown or logged: every password value is "******".
QString maskPasswords(const QString& connectionString);

// The key that scrambles the stored database password (settings file key DBPwdKey).
QString passwordKey(const Site& site);

}  // namespace vrm
