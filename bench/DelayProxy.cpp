/*
 * Relays each loopback connection to the target port through two pump threads, one per direction,
 * each sleeping the delay before forwarding a chunk. The constructor opens the listener and starts
 * the accept thread. The destructor stops accepting, shuts every relayed socket so blocked recv
 * calls return, joins the pumps, and only then closes the descriptors.
 */
#include "DelayProxy.h"

#include "LoopbackSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// A delayed chunk goes out at once, not held back to merge with later small writes.
void noDelay(int socket) {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

DelayProxy::DelayProxy(int targetPort, std::chrono::microseconds delay) : m_targetPort(targetPort), m_delay(delay) {
    m_listener = vrm::test::listenOnLoopback(16, &m_port, "the proxy");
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
        // Closing the listener in the destructor makes accept fail here, ending the loop.
        if (client < 0) return;
        const int server = vrm::test::connectToLoopback(m_targetPort);
        if (server < 0) {
            close(client);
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
        if (!vrm::test::sendAll(to, buffer, size_t(n))) {
            shutdown(from, SHUT_RDWR);
            return;
        }
    }
    // The peer's end of writing is passed on as a half-close, so a reply can still flow back.
    shutdown(to, SHUT_WR);
}
