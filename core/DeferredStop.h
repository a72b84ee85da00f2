#pragma once
// While output files are written, a request to stop (SIGINT, SIGTERM, SIGHUP) waits: the
// file is finished, or its temporary copy removed, and then the request ends the program as
// it would have. For the batch command, which cron or an administrator may stop at any time.

#include <signal.h>

namespace vrm {

class DeferredStop {
public:
    DeferredStop();
    ~DeferredStop();  // a request that came meanwhile takes effect here
    DeferredStop(const DeferredStop&) = delete;
    DeferredStop& operator=(const DeferredStop&) = delete;

    // Whether a request came that will end the program once let through: not one the program
    // ignores (pending only because it is held), nor one that was blocked before.
    bool requested() const;

private:
    sigset_t m_previous;
};

// Whether a stop request (SIGINT, SIGTERM, SIGHUP) is pending, held by whoever blocks it.
bool stopRequestPending();

}  // namespace vrm
