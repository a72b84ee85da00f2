/*
 * Blocks SIGINT, SIGTERM and SIGHUP while an object lives and restores the earlier mask
 * afterwards, so a signal held meanwhile is delivered then; the pending set tells whether one
 * came.
 */
#include "core/DeferredStop.h"

namespace vrm {
namespace {

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

DeferredStop::DeferredStop() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int stop : kStops) sigaddset(&stops, stop);
    sigprocmask(SIG_BLOCK, &stops, &m_previous);
}

DeferredStop::~DeferredStop() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }

bool stopRequestPending() {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (const int stop : kStops)
        if (sigismember(&pending, stop) == 1) return true;
    return false;
}

bool DeferredStop::requested() const {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (const int stop : kStops) {
        // A signal blocked before stays blocked after the restore, so it would end nothing here.
        if (sigismember(&pending, stop) != 1 || sigismember(&m_previous, stop) == 1) continue;
        struct sigaction action {};
        // An ignored signal can still show as pending while blocked.
        if (sigaction(stop, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) return true;
    }
    return false;
}

}  // namespace vrm
