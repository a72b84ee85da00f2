#pragma once
// The one start-up sequence, for the window and for the batch command.

#include "core/Site.h"
#include "db/Rights.h"
#include "db/Session.h"

#include <QString>

namespace vrm {

enum class StartUpResult {
    Ready,    // connected and allowed
    Refused,  // the rights check refused the user (its stop message was shown)
    Stopped,  // no connection could be made (its stop message was shown)
    Failed,   // a failure, reported where it happened
};

struct StartUpOutcome {
    StartUpResult result = StartUpResult::Failed;
    RightCheck rights;  // what the rights check found, buttons refused included
    Site site;          // what the settings file chose, for the rest of the run
    Session session;    // who runs the program and its open connection, once connected
};

// Program folder and name, settings, message catalogue, shared connection and rights check.
// The stop messages go through the installed dialogs, so the window shows them in boxes and
// the batch command writes them to standard error; the caller decides how to stop.
StartUpOutcome StartUp(const QString& programFolder, const QString& exeName);

}  // namespace vrm
