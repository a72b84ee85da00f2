// The temporary file that long runs keep their pages, lines and cells in
// (platform/base/SpillFile): what goes in comes back at its offset, whether still gathered in
// memory or written, and the file never shows in its folder.

#include "platform/base/Failure.h"
#include "platform/base/SpillFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace vrm;

namespace {

QByteArray pattern(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char((i * 31 + seed) & 0xFF);
    return bytes;
}

}  // namespace

TEST(SpillFile, WhatGoesInComesBackAtItsOffsetWrittenOrNot) {
    QTemporaryDir folder;
    SpillFile spill(folder.path());
    // Pieces that end before, across and well past the size at which appends are written.
    const QList<int> sizes{10, 700'000, 500'000, 3, 2'500'000, 1};
    QList<quint64> offsets;
    quint64 expected = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        offsets << spill.append(pattern(sizes[i], i));
        EXPECT_EQ(offsets.last(), expected);
        expected += quint64(sizes[i]);
    }
    EXPECT_EQ(spill.size(), expected);
    for (int i = sizes.size() - 1; i >= 0; --i) EXPECT_EQ(spill.read(offsets[i], sizes[i]), pattern(sizes[i], i)) << i;
    // A read across two appends.
    EXPECT_EQ(spill.read(offsets[1] + 699'990, 20), pattern(700'000, 1).right(10) + pattern(500'000, 2).left(10));
    // The file has no name: nothing in its folder, now or after it is gone.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(SpillFile, ClearForgetsEverythingAndStartsAgainAtZero) {
    SpillFile spill;
    spill.append(pattern(2'000'000, 1));
    spill.clear();
    EXPECT_EQ(spill.size(), 0u);
    EXPECT_EQ(spill.append(QByteArrayView("abc")), 0u);
    EXPECT_EQ(spill.read(0, 3), QByteArray("abc"));
    EXPECT_THROW(spill.read(1, 3), Failure);
}

TEST(SpillFile, AFolderThatIsNotThereIsAFailureNamingIt) {
    QTemporaryDir folder;
    const QString gone = folder.filePath(QStringLiteral("gone"));
    SpillFile spill(gone);
    try {
        spill.append(QByteArrayView("x"));
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().startsWith(QStringLiteral("無法建立暫存檔 (") + gone + u')')) << f.description().toStdString();
    }
}
