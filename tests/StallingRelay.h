#pragma once
// A loopback TCP relay to a server that goes silent: it forwards each connection to
// 127.0.0.1:targetPort until the server has sent `bytesBeforeStall` bytes through it, then
// forwards nothing more either way and keeps both sockets open, as a server or link that
// hangs in the middle of an answer does. So that a client without any bound still ends, the
// relay closes a stalled connection after `giveUpAfter`.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace vrm::test {

class StallingRelay {
public:
    StallingRelay(int targetPort, std::size_t bytesBeforeStall, std::chrono::seconds giveUpAfter);
    ~StallingRelay();
    StallingRelay(const StallingRelay&) = delete;
    StallingRelay& operator=(const StallingRelay&) = delete;

    int port() const { return m_port; }
    bool stalled() const;

private:
    struct Link {
        int client = -1;
        int server = -1;
        std::size_t fromServer = 0;
        bool stalled = false;
    };

    void acceptLoop();
    void pump(Link& link, bool fromServer);
    void holdStalled(Link& link, std::unique_lock<std::mutex>& lock);

    int m_targetPort;
    std::size_t m_limit;
    std::chrono::seconds m_giveUpAfter;
    int m_listener = -1;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::vector<std::unique_ptr<Link>> m_links;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}  // namespace vrm::test
