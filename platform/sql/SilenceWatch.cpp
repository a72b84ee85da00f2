#include "platform/sql/SilenceWatch.h"

#include "platform/base/ThreadWithoutSignals.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace vrm {
namespace {

// The bytes the socket has received so far; none for a socket that is no TCP socket.
std::optional<std::uint64_t> bytesReceived(int socket) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
    if (length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) return std::nullopt;
    return info.tcpi_bytes_received;
}

}  // namespace

SilenceWatch::SilenceWatch(std::chrono::milliseconds limit) : m_limit(limit) {}

SilenceWatch::~SilenceWatch() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool SilenceWatch::run(int socket, const std::function<void()>& wait) {
    const std::optional<std::uint64_t> baseline = socket >= 0 ? bytesReceived(socket) : std::nullopt;
    if (m_limit.count() <= 0 || !baseline) {
        wait();
        return false;
    }
    // The thread looks in at its own pace, so a statement costs two locks and no wake-up.
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) m_thread = threadWithoutSignals([this] { watch(); });
        m_socket = socket;
        m_baseline = *baseline;
        m_armed = true;
        m_cut = false;
        ++m_round;
    }
    struct Disarm {
        SilenceWatch& w;
        ~Disarm() {
            std::lock_guard lock(w.m_mutex);
            w.m_armed = false;
        }
    };
    {
        Disarm disarm{*this};
        wait();
    }
    std::lock_guard lock(m_mutex);
    return m_cut;
}

void SilenceWatch::watch() {
    using Clock = std::chrono::steady_clock;
    // Often enough to cut within a few percent of the limit, never busier than 20 times a second.
    const auto step = std::clamp<std::chrono::milliseconds>(m_limit / 20, std::chrono::milliseconds(50),
                                                            std::chrono::milliseconds(1000));
    std::uint64_t round = 0;
    std::uint64_t last = 0;
    Clock::time_point lastChange;
    std::unique_lock lock(m_mutex);
    while (!m_changed.wait_for(lock, step, [this] { return m_stopping; })) {
        if (!m_armed || m_cut) continue;
        const Clock::time_point now = Clock::now();
        if (m_round != round) {  // a new call: its answer has not begun
            round = m_round;
            last = m_baseline;
            lastChange = now;
        }
        const std::optional<std::uint64_t> received = bytesReceived(m_socket);
        if (!received) continue;
        if (*received != last) {
            last = *received;
            lastChange = now;
        } else if (last != m_baseline && now - lastChange >= m_limit) {
            // The answer began and then stopped: the blocked client gets an end of stream.
            shutdown(m_socket, SHUT_RDWR);
            m_cut = true;
        }
    }
}

}  // namespace vrm
