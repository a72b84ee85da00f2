/*
 * Blocking socket helpers on the loopback address for test servers. listenOnLoopback binds to port
 * 0 so the system picks a free port, then reads that port back with getsockname. connectToLoopback
 * dials such a port, and sendAll writes a whole buffer.
 */
#include "LoopbackSockets.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace vrm::test {

sockaddr_in loopbackAddress(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int listenOnLoopback(int backlog, int* port, const char* what) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopbackAddress(0);
    // With a backlog of 0 the socket is only bound: it holds a free port but accepts no
    // connections.
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (backlog > 0 && listen(s, backlog) != 0)) {
        if (s >= 0) close(s);
        throw std::runtime_error(std::string(what) + " cannot listen on the loopback interface");
    }
    socklen_t length = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    *port = ntohs(a.sin_port);
    return s;
}

int connectToLoopback(int port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = loopbackAddress(port);
    if (s >= 0 && connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return s;
    if (s >= 0) close(s);
    return -1;
}

bool sendAll(int socket, const char* data, std::size_t size) {
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = send(socket, data + sent, size - sent, MSG_NOSIGNAL);
        // MSG_NOSIGNAL turns a vanished peer into an error result rather than a signal; any error
        // or zero-byte send ends with false.
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

}  // namespace vrm::test
