/*
 * Blocks SIGINT, SIGTERM and SIGHUP for as long as the object lives, then puts back the signal
 * mask it found.
 */
#include "startup/DeferredStop.h"

namespace vrm {

DeferredStop::DeferredStop() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigprocmask(SIG_BLOCK, &stops, &m_previous);
}

DeferredStop::~DeferredStop() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }

}  // namespace vrm
