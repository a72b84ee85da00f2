#include "SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vrm::test {
namespace {

// A loopback socket bound to a free port, and that port.
int boundLoopbackSocket(int* port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("no loopback port");
    socklen_t length = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    *port = ntohs(a.sin_port);
    return s;
}

}  // namespace

SilentListener::SilentListener() {
    m_socket = boundLoopbackSocket(&m_port);
    if (listen(m_socket, 16) != 0) throw std::runtime_error("the silent listener cannot listen");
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
    close(boundLoopbackSocket(&port));  // bound, never listened: nothing takes the port
    return port;
}

}  // namespace vrm::test
