#pragma once
// The suite's message catalogue: message texts by key from the catalogue file in the program
// folder (a Jet or an SQLite file, table Msg), with up to three placeholders %%1 to %%3.

#include "core/Site.h"
#include "platform/sql/AdoConnection.h"

#include <QString>

#include <memory>
#include <optional>

namespace vrm {

inline std::unique_ptr<AdoConnection> gMsgCnn;  // the open catalogue, for the whole run

// The catalogue file the settings file names (key ZKMSG, default ZKMSG.MDB), in the program
// folder.
QString catalogueFile(const Site& site);

// Opens the catalogue named by the settings file (key ZKMSG, default ZKMSG.MDB) and makes its
// lookup ready; false (after a message box or an error-log entry) when it cannot.
bool InitMsgDB(const Site& site);

// The program's own messages: the text for the key with the substitutes in place; the key
// itself when the catalogue has no such message or cannot be read (the failure is logged).
QString LocalMsg(const QString& msgID, const std::optional<QString>& first = std::nullopt,
                 const std::optional<QString>& second = std::nullopt,
                 const std::optional<QString>& third = std::nullopt);

// The same for the messages of the suite's menu and rights kit.
QString ZKMSG(const QString& msgID, const std::optional<QString>& first = std::nullopt,
              const std::optional<QString>& second = std::nullopt,
              const std::optional<QString>& third = std::nullopt);

}  // namespace vrm
