#pragma once
// Bounds how long a database client may wait on a server that has gone silent in the middle of
// an answer. The clients wait without limit once an answer has begun: a server, or a relay or
// link on the way, that stops sending but keeps its socket open would hold the program for
// ever, and TCP keepalives do not help while the other end's system still answers them.
//
// While a blocking call runs under the watch, a thread of the watch reads the socket's count of
// received bytes (the kernel's TCP_INFO) a few times per limit. Once the answer has begun to come, a pause longer
// than the limit cuts the socket (shutdown), so that the blocked client returns with an error.
// Before the first byte the server may still be working on the statement, which is no silence:
// the statement's own time-out bounds that, and keepalives a server or link that is gone.

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vrm {

class SilenceWatch {
public:
    explicit SilenceWatch(std::chrono::milliseconds limit);
    ~SilenceWatch();
    SilenceWatch(const SilenceWatch&) = delete;
    SilenceWatch& operator=(const SilenceWatch&) = delete;

    // Runs `wait`, a call that blocks on the TCP socket, under the watch; true when the watch
    // cut the socket while it ran. A socket that is no TCP socket (or a limit of 0) is not watched.
    bool run(int socket, const std::function<void()>& wait);

    std::chrono::milliseconds limit() const { return m_limit; }

private:
    void watch();

    const std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_socket = -1;
    std::uint64_t m_baseline = 0;  // bytes received when the call began
    std::uint64_t m_round = 0;     // counts the calls, so the thread knows a new one from the last
    bool m_armed = false;
    bool m_cut = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace vrm
