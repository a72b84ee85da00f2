/*
 * Tests environment helpers: whether a path is an existing file, where a window is placed at the
 * screen's bottom right, and when a run counts as a developer's run of the built program.
 */
#include "TestSupport.h"

#include "platform/widgets/WindowPlacement.h"
#include "core/Environment.h"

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

// A run counts only when the path is the built program file and the debug flag is set, and a ".."
// detour to that file still counts. Another file in the build folder, or a copy of the same name
// elsewhere, does not.
TEST(ChkDevEnv, OnlyTheProgramFileOfADebugBuildIsADevelopersRun) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("build"));
    QDir(dir.path()).mkpath(QStringLiteral("PROG"));
    const QString built = dir.path() + QStringLiteral("/build/VRM604");
    const QString other = dir.path() + QStringLiteral("/build/core_tests");
    const QString installed = dir.path() + QStringLiteral("/PROG/VRM604");
    for (const QString& f : {built, other, installed}) vrm::test::writeFile(f, "x");

    EXPECT_TRUE(isDevelopmentRun(built, built, true));
    EXPECT_TRUE(isDevelopmentRun(dir.path() + QStringLiteral("/build/../build/VRM604"), built, true));
    EXPECT_FALSE(isDevelopmentRun(built, built, false));
    EXPECT_FALSE(isDevelopmentRun(other, built, true));
    EXPECT_FALSE(isDevelopmentRun(installed, built, true));
    EXPECT_FALSE(isDevelopmentRun(QString(), built, true));
}

TEST(ChkDevEnv, ATestProgramIsNeverADevelopersRun) { EXPECT_FALSE(ChkDevEnv()); }

}  // namespace
