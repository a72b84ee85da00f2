/*
 * Relays loopback TCP connections to a target port until the server has sent a set number of
 * bytes, then goes silent. An acceptor thread pairs each client with a new connection to the
 * target and starts two pump threads, one per direction. The server-to-client pump counts bytes
 * and marks the link stalled at the limit. Both pumps then park in holdStalled until the
 * destructor sets m_stopping or the timeout passes. Links, the stop flag and the thread list are
 * shared under m_mutex.
 */
#include "StallingRelay.h"

#include "LoopbackSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace vrm::test {
StallingRelay::StallingRelay(int targetPort, std::size_t bytesBeforeStall, std::chrono::seconds giveUpAfter)
    : m_targetPort(targetPort), m_limit(bytesBeforeStall), m_giveUpAfter(giveUpAfter) {
    m_listener = listenOnLoopback(16, &m_port, "the relay");
    m_acceptor = std::thread([this] { acceptLoop(); });
}

StallingRelay::~StallingRelay() {
    // The acceptor stops first, so no link or thread is added while they are joined.
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const auto& link : m_links) {
            // Shutting the sockets down wakes pumps blocked in recv or send.
            shutdown(link->client, SHUT_RDWR);
            shutdown(link->server, SHUT_RDWR);
        }
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads) t.join();
    // Sockets are closed only after every pump has joined, so no descriptor is reused while a
    // thread still uses it.
    for (const auto& link : m_links) {
        close(link->client);
        close(link->server);
    }
}

bool StallingRelay::stalled() const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_links.begin(), m_links.end(), [](const auto& link) { return link->stalled; });
}

void StallingRelay::acceptLoop() {
    for (;;) {
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0) return;
        const int server = connectToLoopback(m_targetPort);
        if (server < 0) {
            close(client);
            continue;
        }
        std::lock_guard lock(m_mutex);
        // unique_ptr keeps each Link at a fixed address when m_links grows, since the pump threads
        // hold references to it.
        Link& link = *m_links.emplace_back(std::make_unique<Link>(Link{client, server}));
        m_threads.emplace_back([this, &link] { pump(link, true); });
        m_threads.emplace_back([this, &link] { pump(link, false); });
    }
}

void StallingRelay::pump(Link& link, bool fromServer) {
    const int from = fromServer ? link.server : link.client;
    const int to = fromServer ? link.client : link.server;
    char buffer[16384];
    for (;;) {
        const ssize_t n = recv(from, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        size_t forward = size_t(n);
        std::unique_lock lock(m_mutex);
        if (fromServer && !link.stalled) {
            // Caps forwarding at the remaining budget: with a limit of 100, 90 already sent and 30
            // received, 10 are forwarded and the link stalls. The inner min keeps the subtraction
            // from wrapping.
            forward = std::min(forward, m_limit - std::min(m_limit, link.fromServer));
            link.fromServer += forward;
            if (link.fromServer >= m_limit) link.stalled = true;
        }
        // Client data that arrives after the stall is read and dropped.
        if (link.stalled && !fromServer) forward = 0;
        // The lock is released around send, so a blocked send does not hold up the other pumps.
        lock.unlock();
        if (forward > 0 && !sendAll(to, buffer, forward)) break;
        lock.lock();
        if (link.stalled) {
            holdStalled(link, lock);
            return;
        }
    }
    // On peer close or error, the half-close passes the end of stream on.
    shutdown(to, SHUT_WR);
}

void StallingRelay::holdStalled(Link& link, std::unique_lock<std::mutex>& lock) {
    // Neither side is read or written any more; the sockets stay open until the relay goes or
    // gives up.
    if (!m_changed.wait_for(lock, m_giveUpAfter, [this] { return m_stopping; })) {
        shutdown(link.client, SHUT_RDWR);
        shutdown(link.server, SHUT_RDWR);
    }
}

}  // namespace vrm::test
