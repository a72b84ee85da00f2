#include "DelayProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

void noDelay(int socket) {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

DelayProxy::DelayProxy(int targetPort, std::chrono::microseconds delay) : m_targetPort(targetPort), m_delay(delay) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listener, 16) != 0)
        throw std::runtime_error("the proxy cannot listen");
    socklen_t length = sizeof a;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length);
    m_port = ntohs(a.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

DelayProxy::~DelayProxy() {
    m_stopping = true;
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        for (const int s : m_sockets) shutdown(s, SHUT_RDWR);
    }
    for (std::thread& t : m_pumps) t.join();
    for (const int s : m_sockets) close(s);
}

void DelayProxy::acceptLoop() {
    while (!m_stopping) {
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0) return;
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in target = loopback(m_targetPort);
        if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            close(client);
            if (server >= 0) close(server);
            continue;
        }
        noDelay(client);
        noDelay(server);
        std::lock_guard lock(m_mutex);
        m_sockets.push_back(client);
        m_sockets.push_back(server);
        m_pumps.emplace_back([this, client, server] { pump(client, server); });
        m_pumps.emplace_back([this, client, server] { pump(server, client); });
    }
}

void DelayProxy::pump(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(from, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        std::this_thread::sleep_for(m_delay);
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t w = send(to, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
            if (w <= 0) {
                shutdown(from, SHUT_RDWR);
                return;
            }
            sent += w;
        }
    }
    shutdown(to, SHUT_WR);
}
