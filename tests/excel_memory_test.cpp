// A workbook far larger than the memory it may take: the driver keeps its cells in a temporary
// file and hands the stream to the compound file a row block at a time, whether the workbook
// is new or the template with rows appended (continuing on REPORT2), and whether it goes to a
// regular file or in place to a FIFO. Each write runs in a child process of its own, which
// tells how far its resident memory grew; a FIFO's reader gets the very bytes of the file.

#include "FileNodes.h"
#include "TestSupport.h"

#include "platform/sql/AdoConnection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vrm;
using namespace vrm::test;

namespace {

// 70,000 rows of 60 cells: a Workbook stream of some 60 MB, past one sheet of 65,536 rows.
constexpr int kRows = 70000;
constexpr int kColumns = 60;
// What the write may add to the process's resident memory, whatever the rows: the cells'
// block being filled or read, a row block of the stream, the shared strings and libgsf's
// tables. The whole stream held once would be more than twice this.
constexpr qint64 kBoundKb = 24 * 1024;

QString connectionString(const QString& path, bool onTemplate) {
    return onTemplate ? QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Excel 8.0;HDR=NO\";"
                                       "Data Source=") + path + u';'
                      : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=Excel 8.0;Data Source=") +
                            path + u';';
}

// The rows, as the export's statements write them: figures that repeat, as a report's do.
void writeWorkbook(const QString& path, bool onTemplate) {
    AdoConnection workbook;
    workbook.connectionString = connectionString(path, onTemplate);
    workbook.open();
    const QString table = onTemplate ? QStringLiteral("[REPORT$]") : QStringLiteral("[REPORT]");
    if (!onTemplate) {
        QStringList columns;
        for (int c = 0; c < kColumns; ++c) columns << QStringLiteral("[F%1] varchar").arg(c);
        workbook.execute(QStringLiteral("Create Table [REPORT] (") + columns.join(QStringLiteral(" ,")) + u')');
    }
    QString statement;
    for (int r = 0; r < kRows; ++r) {
        statement = QStringLiteral("insert into  ") + table + QStringLiteral("  values  (");
        for (int c = 0; c < kColumns; ++c) {
            if (c > 0) statement += QStringLiteral(" ,");
            statement += u'\'' + QString::number((r * 31 + c * 7) % 1000) + u'\'';
        }
        statement += u')';
        workbook.execute(statement);
    }
    workbook.close();
}

// A field of /proc/self/status, in kB.
qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Under AddressSanitizer a process's memory is mostly the sanitizer's (freed memory held in
// quarantine, shadow memory): nothing to measure the writer by.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// What a child answers when the system cannot reset its peak memory.
constexpr qint64 kNoPeakReset = -2;

// Writes the workbook in a child process; answers how far the child's resident memory grew
// beyond what it had when it started (-1 when the write failed).
qint64 grewKbWriting(const QString& path, bool onTemplate) {
    int answer[2];
    if (::pipe(answer) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        // Free room the test process kept would hide what the write takes: given back first,
        // then the peak (the test process's when the child started) set to what is left.
        ::malloc_trim(0);
        qint64 grew = kNoPeakReset;
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush()) {
            clear.close();
            const qint64 before = statusKb("VmHWM:");
            grew = -1;
            try {
                writeWorkbook(path, onTemplate);
                grew = statusKb("VmHWM:") - before;
            } catch (...) {
            }
        }
        char text[32];
        const int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(grew));
        [[maybe_unused]] const ssize_t sent = ::write(answer[1], text, size_t(n));
        ::_exit(0);
    }
    ::close(answer[1]);
    QByteArray text;
    char piece[32];
    for (ssize_t n; (n = ::read(answer[0], piece, sizeof piece)) > 0;) text.append(piece, n);
    ::close(answer[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    bool ok = false;
    const qint64 grew = text.toLongLong(&ok);
    return ok ? grew : -1;
}

struct MemoryCase {
    std::string name;
    bool onTemplate;
    bool toFifo;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class WorkbookMemory : public ::testing::TestWithParam<MemoryCase> {
protected:
    TempInstall install;
    QTemporaryDir dir;
};

TEST_P(WorkbookMemory, StaysBoundedWhateverTheRows) {
    if (kSanitized) GTEST_SKIP() << "memory under AddressSanitizer is the sanitizer's";
    const MemoryCase& c = GetParam();
    const QString file = dir.filePath(QStringLiteral("report.xls"));
    const QByteArray fixture = readAll(QStringLiteral(VRM_FIXTURES_DIR "/Report-xlwt.xls"));
    if (c.onTemplate) writeFile(file, fixture);

    if (!c.toFifo) {
        const qint64 grew = grewKbWriting(file, c.onTemplate);
        if (grew == kNoPeakReset) GTEST_SKIP() << "the system cannot reset a process's peak memory";
        ASSERT_GE(grew, 0) << "the workbook was not written";
        RecordProperty("grewKb", std::to_string(grew));
        // The test is one: the workbook is far larger than the bound.
        ASSERT_GT(QFileInfo(file).size(), 2 * kBoundKb * 1024);
        EXPECT_LT(grew, kBoundKb) << "the write took " << grew / 1024 << " MB";
        return;
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    makeFifo(fifo);
    FifoReader reader(fifo);
    // HDR=NO appends to the workbook its Data Source names, a file: the export appends to a
    // copy of the template and copies the result to a FIFO. A FIFO takes new workbooks only.
    const qint64 grew = grewKbWriting(fifo, false);
    const QByteArray received = reader.finish();
    if (grew == kNoPeakReset) GTEST_SKIP() << "the system cannot reset a process's peak memory";
    ASSERT_GE(grew, 0) << "the workbook was not written";
    RecordProperty("grewKb", std::to_string(grew));
    EXPECT_LT(grew, kBoundKb) << "the write took " << grew / 1024 << " MB";
    // The same workbook written to a file, here: the same bytes.
    writeWorkbook(file, false);
    const QByteArray written = readAll(file);
    ASSERT_GT(written.size(), 2 * kBoundKb * 1024);
    ASSERT_EQ(received.size(), written.size());
    EXPECT_TRUE(received == written);
}

INSTANTIATE_TEST_SUITE_P(Outputs, WorkbookMemory,
                         ::testing::Values(MemoryCase{"NewWorkbookToAFile", false, false},
                                           MemoryCase{"TemplateToAFile", true, false},
                                           MemoryCase{"NewWorkbookToAFifo", false, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
