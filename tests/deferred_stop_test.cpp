// A request to stop that comes while an output is written waits for the write, then ends the
// program as it would have; tried in a child process, which first takes the signal's default
// action whatever the test was started with (a shell in the background ignores SIGINT).

#include "core/DeferredStop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vrm;

namespace {

// In a child: the signal as a stop request ends the process.
void takeAsAStop(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
}

class StopRequest : public ::testing::TestWithParam<int> {};

TEST_P(StopRequest, WaitsForTheWriteThenEndsTheProgram) {
    QTemporaryDir dir;
    const QByteArray written = QFile::encodeName(dir.filePath(QStringLiteral("written")));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        takeAsAStop(GetParam());
        {
            const DeferredStop wait;
            kill(getpid(), GetParam());
            // The write the request waits for (only calls that are safe after fork).
            const int fd = open(written.constData(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) close(fd);
        }
        _exit(0);  // not reached: the request ends the child when the write is done
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), GetParam());
    }
    EXPECT_TRUE(QFile::exists(QFile::decodeName(written)));
}

// What requested() answers in a child, as its exit code.
enum Answer { NotRequested = 10, WasRequested = 11 };

struct Held {
    const char* name;
    bool ignored;         // the signal's disposition is SIG_IGN
    bool blockedBefore;   // the signal was blocked before the stops were held
    bool sent;
    int answer;
};

class RequestedStop : public ::testing::TestWithParam<int> {};

// A request is one that ends the program once let through: one sent while the stops are held,
// not one the program ignores (pending only because it is blocked) nor one that was blocked
// before and stays blocked after.
TEST_P(RequestedStop, IsOneThatWillEndTheProgram) {
    const std::vector<Held> cases{{"NothingSent", false, false, false, NotRequested},
                                  {"Sent", false, false, true, WasRequested},
                                  {"SentButIgnored", true, false, true, NotRequested},
                                  {"SentButBlockedBefore", false, true, true, NotRequested}};
    for (const Held& c : cases) {
        SCOPED_TRACE(c.name);
        const int signal = GetParam();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            takeAsAStop(signal);
            if (c.ignored) ::signal(signal, SIG_IGN);
            if (c.blockedBefore) {
                sigset_t one;
                sigemptyset(&one);
                sigaddset(&one, signal);
                sigprocmask(SIG_BLOCK, &one, nullptr);
            }
            bool requested = false;
            {
                const DeferredStop wait;
                if (c.sent) kill(getpid(), signal);
                requested = wait.requested();
                ::signal(signal, SIG_IGN);  // the child tells its answer instead of ending by the signal
            }
            _exit(requested ? WasRequested : NotRequested);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), c.answer);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopRequest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));
INSTANTIATE_TEST_SUITE_P(Signals, RequestedStop, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

}  // namespace
