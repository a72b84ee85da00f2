#pragma once
// A thread of our own that takes no signal sent to the process. A signal sent to the process
// goes to any one of its threads that does not block it: a stop request (SIGTERM, SIGINT,
// SIGHUP) must reach the main thread, which holds it while an output file is written, and not
// a helper thread, where it would end the program half-way through the file.

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace vrm {

// Starts the thread with every signal blocked: it is blocked from the thread's first
// instruction, as the new thread takes the mask of the one that starts it.
template <class Function, class... Args>
std::thread threadWithoutSignals(Function&& function, Args&&... args) {
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread thread(std::forward<Function>(function), std::forward<Args>(args)...);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

}  // namespace vrm
