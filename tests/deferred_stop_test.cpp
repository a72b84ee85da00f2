// A request to stop that comes while an output is written waits for the write, then ends the
// program as it would have; tried in a child process.

#include "startup/DeferredStop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vrm;

namespace {

class StopRequest : public ::testing::TestWithParam<int> {};

TEST_P(StopRequest, WaitsForTheWriteThenEndsTheProgram) {
    QTemporaryDir dir;
    const QByteArray written = QFile::encodeName(dir.filePath(QStringLiteral("written")));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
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
    if (WIFSIGNALED(status)) EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_TRUE(QFile::exists(QFile::decodeName(written)));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopRequest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

}  // namespace
