// The whole program started as a process, the way users start it.

#include "TestSupport.h"

#include "startup/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

using namespace vrm;

namespace {

class StartUp : public ::testing::Test {
protected:
    vrm::test::TempInstall install;
    QString exe;

    void SetUp() override {
        exe = install.prog() + QStringLiteral("/VRM604");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VRM604_EXE), exe));
        site = std::make_unique<vrm::test::TestSite>(install);
    }

    std::unique_ptr<vrm::test::TestSite> site;

    std::unique_ptr<QProcess> start() {
        site->handOver();
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(exe, {});
        p->waitForStarted(10000);
        return p;
    }

    // Waits until the running program holds its single-instance marker and has drawn its window.
    static bool waitUntilHeld(QProcess& p) {
        const QString marker = SingleInstance::markerPath(QStringLiteral("VRM604"));
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (p.state() != QProcess::Running) return false;
            if (QFile::exists(marker)) {
                QThread::msleep(300);  // let it finish its start-up
                return p.state() == QProcess::Running;
            }
            QThread::msleep(50);
        }
        return false;
    }

    static void stop(QProcess& p) {
        p.kill();
        p.waitForFinished(10000);
    }
};

TEST_F(StartUp, ASecondInstanceEndsSilentlyAndTheFirstGoesOn) {
    auto first = start();
    ASSERT_TRUE(waitUntilHeld(*first));

    auto second = start();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second->readAllStandardError().isEmpty());
    EXPECT_FALSE(QFile::exists(install.errFile()));

    EXPECT_EQ(first->state(), QProcess::Running);
    stop(*first);
}

TEST_F(StartUp, AMarkerLeftByACrashedInstanceDoesNotBlockTheNextStart) {
    auto crashed = start();
    ASSERT_TRUE(waitUntilHeld(*crashed));
    stop(*crashed);  // killed: its marker stays behind
    ASSERT_TRUE(QFile::exists(SingleInstance::markerPath(QStringLiteral("VRM604"))));

    auto next = start();
    EXPECT_TRUE(waitUntilHeld(*next));
    EXPECT_EQ(next->state(), QProcess::Running);
    stop(*next);
}

}  // namespace
