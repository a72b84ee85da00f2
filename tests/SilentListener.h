#pragma once
// A loopback TCP port that takes connections and never answers: the connections wait in the
// listening socket's queue, never accepted, never read. A server that hangs looks so to a
// client.

#include <QString>

#include <chrono>

namespace vrm::test {

class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return m_port; }
    // "127.0.0.1:port"
    QString address() const;
    // Waits up to `limit` for a client to connect; true once one has.
    bool waitForClient(std::chrono::milliseconds limit) const;

private:
    int m_socket = -1;
    int m_port = 0;
};

// A loopback port where nothing listens: connections are refused.
int closedLoopbackPort();

}  // namespace vrm::test
