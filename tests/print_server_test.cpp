// Whether the print server answers, asked within a bound: a server that takes the connection
// and says nothing, a port where nothing listens, a stop request while waiting, and the
// private CUPS server of the tests, which answers.

#include "SilentListener.h"
#include "TestSupport.h"

#include "platform/base/Failure.h"
#include "platform/print/PrintServer.h"

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

using namespace vrm;
using namespace vrm::test;

namespace {

using std::chrono::milliseconds;

// The failure the print server's question ends with; nullopt when it answered.
std::optional<QString> askingFails(milliseconds bound, const std::function<bool()>& stop = {}) {
    try {
        requireAnsweringPrintServer(bound, stop);
        return std::nullopt;
    } catch (const Failure& f) {
        EXPECT_EQ(f.code(), ErrCode::DeviceIO);
        return f.description();
    }
}

TEST(PrintServer, ThatTakesTheConnectionAndSaysNothingIsNamedAsNotAnswering) {
    const SilentListener server;
    const ScopedEnv cups("CUPS_SERVER", server.address().toUtf8());
    const std::optional<QString> failure = askingFails(milliseconds(500));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("列印伺服器 %1 沒有回應").arg(server.address()))) << failure->toStdString();
}

TEST(PrintServer, WhereNothingListensIsNamedAsNotAnswering) {
    const QString address = QStringLiteral("127.0.0.1:%1").arg(closedLoopbackPort());
    const ScopedEnv cups("CUPS_SERVER", address.toUtf8());
    const std::optional<QString> failure = askingFails(milliseconds(5000));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("列印伺服器 %1 沒有回應").arg(address))) << failure->toStdString();
}

TEST(PrintServer, AStopRequestEndsTheWait) {
    const SilentListener server;
    const ScopedEnv cups("CUPS_SERVER", server.address().toUtf8());
    // A bound far longer than any test: only the stop can end the wait.
    const std::optional<QString> failure = askingFails(milliseconds(3'600'000), [&] { return server.waitForClient(milliseconds(0)); });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("停止"))) << failure->toStdString();
    EXPECT_TRUE(failure->contains(server.address())) << failure->toStdString();
}

TEST(PrintServer, ThatAnswersLetsThePrintGoOn) {
    // The private CUPS server that scripts/test starts where cupsd can run (CUPS_SERVER, its socket).
    if (qEnvironmentVariableIsEmpty("VRM_TEST_CUPS_PRINTER")) GTEST_SKIP() << "no CUPS test server on this machine";
    EXPECT_EQ(askingFails(milliseconds(10000)), std::nullopt);
}

}  // namespace
