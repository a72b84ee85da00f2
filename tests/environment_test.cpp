#include "TestSupport.h"

#include "startup/Environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace vrm;

namespace {

TEST(FileExists, IsTrueOnlyForAnExistingEntryThatIsNotAFolder) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/a.txt");
    vrm::test::writeFile(file, "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.path() + QStringLiteral("/missing")));
    EXPECT_FALSE(FileExists(QString()));
}

TEST(PlaceFormBottomRight, PutsTheWindowAboveTheTaskBarStrip) {
    // 1024 × 768 pixels at 15 twips per pixel, a window of 12000 × 8160 twips.
    EXPECT_EQ(bottomRightPlacement(QSize(15360, 11520), QSize(12000, 8160)), QPoint(3360, 2985));
}

TEST(ChkDevEnv, OnlyADebugBuildStartedFromItsBuildTreeIsADevelopersRun) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("build/bin"));
    QDir(dir.path()).mkpath(QStringLiteral("build-other"));
    QDir(dir.path()).mkpath(QStringLiteral("PROG"));
    const QString inTree = dir.path() + QStringLiteral("/build/bin/VRM604");
    const QString beside = dir.path() + QStringLiteral("/build-other/VRM604");
    const QString installed = dir.path() + QStringLiteral("/PROG/VRM604");
    for (const QString& f : {inTree, beside, installed}) vrm::test::writeFile(f, "x");
    const QString tree = dir.path() + QStringLiteral("/build");

    EXPECT_TRUE(isDevelopmentRun(inTree, tree, true));
    EXPECT_FALSE(isDevelopmentRun(inTree, tree, false));
    EXPECT_FALSE(isDevelopmentRun(beside, tree, true));
    EXPECT_FALSE(isDevelopmentRun(installed, tree, true));
    EXPECT_FALSE(isDevelopmentRun(QString(), tree, true));
}

}  // namespace
