#pragma once
// A loopback TCP relay that holds every chunk it forwards for a fixed time, each way: a
// database server as a client on a local network meets it, for the benchmarks.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

class DelayProxy {
public:
    // Listens on a free loopback port and relays each connection to 127.0.0.1:targetPort.
    DelayProxy(int targetPort, std::chrono::microseconds delay);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    int port() const { return m_port; }

private:
    void acceptLoop();
    void pump(int from, int to);

    int m_targetPort;
    std::chrono::microseconds m_delay;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_pumps;
};
