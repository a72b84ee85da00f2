#pragma once
// What an engine behind a connection offers: the connection (platform/sql/AdoConnection)
// picks one by the provider its string names.

#include "platform/engine/ConnectionString.h"
#include "platform/engine/PreparedInsert.h"
#include "platform/engine/RecordSet.h"

#include <QString>

#include <memory>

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
    // An insert of the head and then row after row of values (PreparedInsert.h), living no
    // longer than the backend. Each run executes the statement's text; an engine that can take
    // the values without it answers this with its own, which runs and fails as the text would.
    virtual std::unique_ptr<PreparedInsert> prepareInsert(const QString& head);
    // Called when the connection is closed on purpose (not when it is dropped after a failure).
    virtual void close() {}
    // A transaction around the statements that follow; an engine without transactions runs
    // them one by one, as ADO's providers without transactions did.
    virtual void beginTransaction() {}
    virtual void commitTransaction() {}
    virtual void rollbackTransaction() {}
};

}  // namespace vrm
