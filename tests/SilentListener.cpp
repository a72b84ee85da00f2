#include "SilentListener.h"

#include "LoopbackSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vrm::test {
SilentListener::SilentListener() {
    m_socket = listenOnLoopback(16, &m_port, "the silent listener");
}

SilentListener::~SilentListener() { close(m_socket); }

QString SilentListener::address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

bool SilentListener::waitForClient(std::chrono::milliseconds limit) const {
    // A connection waiting in the queue makes the listening socket readable.
    pollfd p{m_socket, POLLIN, 0};
    return poll(&p, 1, int(limit.count())) == 1;
}

int closedLoopbackPort() {
    int port = 0;
    close(listenOnLoopback(0, &port, "a closed port"));  // bound, never listened: nothing takes the port
    return port;
}

}  // namespace vrm::test
