// The export lines as CSV: exact bytes, field counts read back by Python's csv module, and
// files replaced only by complete ones.

#include "ReadOnlyFolder.h"
#include "TestSupport.h"

#include "sheet/CsvExport.h"
#include "sheet/ReportSheet.h"
#include "core/Failure.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

using namespace vrm;
using namespace vrm::test;

namespace {

// A sheet with these export lines and column count, as a report leaves it.
void fill(ReportSheet& sheet, int columns, const QStringList& lines) {
    // Resetting first lets one sheet be filled twice: after the second fill in
    // ASecondExportReplacesTheFirst, the export holds only the new lines.
    sheet.ResetPage(columns);
    // With this separator a '|' splits fields and a trailing ';' ends the line, so '日期|總金額;'
    // exports as the two fields 日期 and 總金額.
    sheet.document.setDocTableSep(QStringLiteral("|;"));
    for (const QString& line : lines) sheet.addExportLine(line);
}

// Every read and write returns -1, the QIODevice error result, so writeCsv meets a device that
// takes no bytes.
class FailingDevice : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// Each record is padded with empty fields to the ten columns and ends in CRLF. '分店：S01' is one
// field and nine commas, and the empty line is nine commas alone. '1,234' is quoted for its comma,
// and the quotes in 他說 "好" are doubled.
TEST(CsvExport, WritesEveryLineWithAllItsFieldsQuotedWhereNeeded) {
    ReportSheet sheet;
    fill(sheet, 10,
         {QStringLiteral("分店：S01"), QStringLiteral("日期|總金額;"), QStringLiteral("2026/01/01|1,234;"), QString(),
          QStringLiteral("他說 \"好\"|a\nb;")});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeCsv(buffer, sheet);
    // The bytes start with the byte-order mark (which QString::fromUtf8 would hide).
    ASSERT_TRUE(buffer.data().startsWith("\xEF\xBB\xBF"));
    // mid(3) drops the three mark bytes checked above before the text is compared.
    EXPECT_EQ(QString::fromUtf8(buffer.data().mid(3)),
              QStringLiteral("分店：S01,,,,,,,,,\r\n"
                             "日期,總金額,,,,,,,,\r\n"
                             "2026/01/01,\"1,234\",,,,,,,,\r\n"
                             ",,,,,,,,,\r\n"
                             "\"他說 \"\"好\"\"\",\"a\nb\",,,,,,,,\r\n"));
}

TEST(CsvExport, EveryRecordHasTheExportsColumnCount) {
    QTemporaryDir dir;
    // Both column counts write to the same path, so the second pass also replaces the first file.
    for (int columns : {35, 10}) {
        SCOPED_TRACE(columns);
        ReportSheet sheet;
        fill(sheet, columns,
             {QStringLiteral("分店：S01"), QStringLiteral("統計期間：2026/01/01  -至- 2026/01/31"),
              QStringLiteral("麵粉|35|10||4|14|1,490;"), QString(), QStringLiteral("總金額：1,234,567")});
        const QString path = dir.filePath(QStringLiteral("report.csv"));
        saveCsv(sheet, path);
        // Five counts, one per export line with the empty line included, each equal to the sheet's
        // column count.
        EXPECT_EQ(csvFieldCounts(path), QList<int>(5, columns));
    }
}

TEST(CsvExport, ASecondExportReplacesTheFirst) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    ReportSheet sheet;
    fill(sheet, 10, {QStringLiteral("first"), QStringLiteral("second")});
    saveCsv(sheet, path);
    fill(sheet, 10, {QStringLiteral("third")});
    saveCsv(sheet, path);
    // Only 'third' remains, padded to ten columns; nothing of 'first' or 'second' is left after
    // the second save.
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBFthird,,,,,,,,,\r\n"));
}

TEST(CsvExport, AFailedWriteIsAFailure) {
    ReportSheet sheet;
    fill(sheet, 10, {QStringLiteral("line")});
    FailingDevice device;
    device.open(QIODevice::WriteOnly);
    EXPECT_THROW(writeCsv(device, sheet), Failure);
}

// A disk that fills up: the failure names the file and the system's reason, and nothing is
// left on the disk. Needs a small disk of its own (a tmpfs, mounted as root).
TEST(CsvExport, AFullDiskIsNamedWithTheSystemsReason) {
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=64k"), QStringLiteral("tmpfs"), disk});
    // A mount that fails, times out or exits non-zero skips the test.
    if (!mount.waitForFinished() || mount.exitCode() != 0) GTEST_SKIP() << "no small disk can be mounted here (needs root)";
    // Built only after a successful mount, so umount runs just for a mounted disk, and it runs
    // even when an assertion ends the test early.
    struct Unmount {
        QString disk;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {disk}); }
    } unmount{disk};

    ReportSheet sheet;
    // 4000 records overflow 64 KiB once each passes about 16 bytes, and the nine CJK characters of
    // each line take 27 UTF-8 bytes alone.
    fill(sheet, 10, QStringList(4000, QStringLiteral("一行不短的報表內容|12,345|67;")));
    const QString path = disk + QStringLiteral("/report.csv");
    try {
        saveCsv(sheet, path);
        // Reached only when saveCsv returns without throwing.
        ADD_FAILURE() << "a full disk took the whole export";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().contains(path)) << f.description().toStdString();
        EXPECT_TRUE(f.description().contains(QStringLiteral("No space left on device"))) << f.description().toStdString();
    }
    // Listing hidden files too means a leftover hidden temporary file would also fail this check.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(CsvExport, AFolderThatCannotBeWrittenLeavesTheEarlierFile) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/report.csv");
    writeFile(path, "earlier");
    ReportSheet sheet;
    fill(sheet, 10, {QStringLiteral("new")});
    {
        ScopedReadOnlyFolder locked(folder);
        // A non-empty failure() from the lock skips the test.
        if (!locked.failure().isEmpty()) GTEST_SKIP() << locked.failure().toStdString();
        EXPECT_THROW(saveCsv(sheet, path), Failure);
    }
    EXPECT_EQ(readAll(path), QByteArray("earlier"));
    // Only report.csv is in the folder: the refused save left no other file beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.csv")});
}

}  // namespace
