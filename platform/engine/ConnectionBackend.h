#pragma once
// What an engine behind a connection offers: the connection (platform/sql/AdoConnection)
// picks one by the provider its string names.

#include "platform/engine/ConnectionString.h"
#include "platform/engine/RecordSet.h"

#include <QString>

namespace vrm {

// What a connection may wait for, in seconds (0: no limit).
struct ConnectionTimeouts {
    int connection = 15;  // to open it
    int command = 30;     // for a statement to run
    int silence = 60;     // for a server silent in the middle of an answer, or gone without a word
};

class ConnectionBackend {
public:
    virtual ~ConnectionBackend() = default;
    virtual void open(const ConnectionString& cs, const ConnectionTimeouts& timeouts) = 0;
    // Runs SQL text; a statement without rows gives an empty record set.
    virtual RecordSet execute(const QString& sql) = 0;
    // Runs SQL text with "?" standing for one text parameter.
    virtual RecordSet execute(const QString& sql, const QString& parameter) = 0;
    // Called when the connection is closed on purpose (not when it is dropped after a failure).
    virtual void close() {}
    // A transaction around the statements that follow; an engine without transactions runs
    // them one by one, as ADO's providers without transactions did.
    virtual void beginTransaction() {}
    virtual void commitTransaction() {}
    virtual void rollbackTransaction() {}
};

}  // namespace vrm
