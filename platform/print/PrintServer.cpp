#include "platform/print/PrintServer.h"

#include "platform/base/Failure.h"
#include "platform/base/ThreadWithoutSignals.h"

#include <cups/cups.h>

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace vrm {
namespace {

using Clock = std::chrono::steady_clock;

// What the asking thread and the waiting one share; the asking thread may outlive the wait
// (a name lookup has no bound of its own), so it keeps the state alive.
struct Asking {
    Clock::time_point deadline;
    std::atomic<bool> givenUp{false};
    std::mutex mutex;
    QString server;         // "host:port" or the socket's path, once known
    bool done = false;
    bool answered = false;
    QString reason;         // why it did not answer, when it was not the bound
};

// libcups asks whether to go on waiting for an answer every tenth of a second.
int goOnWaiting(http_t*, void* data) {
    const Asking& asking = *static_cast<const Asking*>(data);
    return !asking.givenUp && Clock::now() < asking.deadline ? 1 : 0;
}

// Never a password prompt on the terminal: the question needs no rights.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

void ask(const std::shared_ptr<Asking>& asking, int connectMs) {
    // libcups keeps its settings per thread: this thread reads the server afresh.
    cupsSetPasswordCB2(noPassword, nullptr);
    const char* const host = cupsServer();
    const int port = ippPort();
    {
        std::lock_guard lock(asking->mutex);
        asking->server = host[0] == '/' ? QString::fromLocal8Bit(host) : QString::fromLocal8Bit(host) + u':' + QString::number(port);
    }
    bool answered = false;
    QString reason;
    if (http_t* http = httpConnect2(host, port, nullptr, AF_UNSPEC, cupsEncryption(), 1, connectMs, nullptr)) {
        httpSetTimeout(http, 0.1, goOnWaiting, asking.get());
        ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
        // Any answer will do, an error included: the server is there.
        answered = !asking->givenUp && (response != nullptr || httpGetStatus(http) >= HTTP_STATUS_CONTINUE);
        if (!answered && !asking->givenUp && Clock::now() < asking->deadline)
            reason = QStringLiteral("沒有答覆: ") + QString::fromUtf8(cupsLastErrorString());
        ippDelete(response);
        httpClose(http);
    } else {
        // libcups says "Host is down" for a refused connection as well: no reason of its own.
        reason = QStringLiteral("無法連線");
    }
    std::lock_guard lock(asking->mutex);
    asking->done = true;
    asking->answered = answered;
    asking->reason = reason;
}

}  // namespace

void requireAnsweringPrintServer(std::chrono::milliseconds bound, const std::function<bool()>& stopRequested) {
    auto asking = std::make_shared<Asking>();
    asking->deadline = Clock::now() + bound;
    threadWithoutSignals(ask, asking, int(bound.count())).detach();

    const auto server = [&] {
        std::lock_guard lock(asking->mutex);
        return asking->server.isEmpty() ? QStringLiteral("(未設定)") : asking->server;
    };
    for (;;) {
        {
            std::lock_guard lock(asking->mutex);
            if (asking->done) {
                if (asking->answered) return;
                const QString reason = asking->reason.isEmpty() ? QStringLiteral("等候 %1 秒").arg(bound.count() / 1000.0)
                                                                : asking->reason;
                throw Failure(ErrCode::DeviceIO, QStringLiteral("列印伺服器 %1 沒有回應 (%2)").arg(asking->server, reason));
            }
        }
        if (stopRequested && stopRequested()) {
            asking->givenUp = true;
            throw Failure(ErrCode::DeviceIO, QStringLiteral("收到停止要求, 不再等候列印伺服器 %1").arg(server()));
        }
        if (Clock::now() >= asking->deadline + std::chrono::milliseconds(200)) {
            // Still looking the server's name up, or libcups did not give up in time.
            asking->givenUp = true;
            throw Failure(ErrCode::DeviceIO,
                          QStringLiteral("列印伺服器 %1 沒有回應 (等候 %2 秒)").arg(server()).arg(bound.count() / 1000.0));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace vrm
