// A long export through the workbook driver, byte for byte: the driver keeps rows as they
// arrive, the workbook writer also takes whole lists of rows, and both must give the very
// same Workbook stream for the same lines, a new workbook as well as a template with rows
// appended, each past one sheet's 65,536 rows. The streams are also pinned by digest, so that
// a change to the bytes written is a deliberate one, and read back by python3-xlrd.

#include "TestSupport.h"
#include "XlsReader.h"

#include "platform/xls/Biff8Workbook.h"
#include "platform/xls/Ole2File.h"
#include "sheet/ReportSheet.h"
#include "sheet/XlsExport.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace vrm;
using namespace vrm::test;

namespace {

constexpr int kColumns = 8;
constexpr int kLines = 70000;

const QString kRare = QString::fromUcs4(U"\U00020B9F");  // 𠮟, outside the BMP

// Lines shaped like a long report: a heading per store, names that repeat, quantities with
// many empty days, apostrophes and blanks that QuotStr doubles and trims, an empty line now
// and then, and a few characters beyond the BMP.
QStringList longReport() {
    QStringList lines;
    lines.reserve(kLines);
    for (int r = 0; r < kLines; ++r) {
        if (r % 997 == 0) {
            lines << QStringLiteral("分店：S%1").arg(r / 997, 3, 10, QLatin1Char('0'));
            continue;
        }
        if (r % 1999 == 0) {
            lines << QString();
            continue;
        }
        QString line = QStringLiteral("物料%1%2|%3").arg(r % 500).arg(r % 71 == 0 ? kRare : QString()).arg(10 + r % 90);
        for (int d = 0; d < 4; ++d) line += u'|' + ((r + d) % 3 == 0 ? QString::number((r * 7 + d) % 40) : QString());
        line += r % 13 == 0 ? QStringLiteral("|  O'Brien's %1  ").arg(r % 7) : QStringLiteral("|");
        line += QStringLiteral("|%1;").arg(1000 + r % 9000 * 3);
        lines << line;
    }
    return lines;
}

// A line's cells as the export sends them: trimmed of blanks, kColumns of them.
QStringList cellsOf(const QString& line) {
    QString text = line;
    if (text.endsWith(u';')) text.chop(1);
    QStringList cells = text.isEmpty() ? QStringList() : text.split(u'|');
    cells.resize(kColumns);
    for (QString& cell : cells) {
        qsizetype b = 0;
        qsizetype e = cell.size();
        while (b < e && cell[b] == u' ') ++b;
        while (e > b && cell[e - 1] == u' ') --e;
        cell = cell.mid(b, e - b);
    }
    return cells;
}

QByteArray workbookStreamOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const Ole2File container = readOle2(file.readAll());
    const Ole2Entry* stream = container.stream(QStringLiteral("Workbook"));
    return stream ? stream->data : QByteArray();
}

QByteArray fixtureStream(const char* name) {
    return workbookStreamOf(QStringLiteral(VRM_FIXTURES_DIR "/") + QString::fromLatin1(name));
}

QList<QStringList> trimmed(QList<QStringList> rows) {
    for (QStringList& row : rows)
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
    while (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
    return rows;
}

struct BytesCase {
    const char* name;
    const char* fixture;  // the template, or nullptr for a new workbook
    const char* sha256;   // of the Workbook stream
};

void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class XlsWorkbookBytes : public ::testing::TestWithParam<BytesCase> {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    QTemporaryDir out;
    ReportSheet sheet;
    Site site;

    void SetUp() override {
        site = InitGlobal(install.prog(), install.programName());
        site.programName = QStringLiteral("VRM604");
    }
};

TEST_P(XlsWorkbookBytes, TheDriverWritesWhatTheWriterWritesForTheSameRows) {
    const QStringList lines = longReport();
    sheet.ResetPage(kColumns);
    sheet.document.setDocTableSep(QStringLiteral("|;"));
    for (const QString& line : lines) sheet.addExportLine(line);
    QList<QStringList> rows;
    for (const QString& line : lines) rows << cellsOf(line);

    const QString path = out.filePath(QStringLiteral("report.xls"));
    QByteArray expected;
    QList<test::XlsSheet> expectedSheets;
    if (!GetParam().fixture) {
        ASSERT_TRUE(writeXls(sheet, path));
        QStringList names;
        for (int c = 0; c < kColumns; ++c) names << QStringLiteral("F%1").arg(c);
        const qsizetype perSheet = kBiff8MaxRows - 1;
        QList<SheetRows> sheets;
        for (qsizetype from = 0; from < rows.size(); from += perSheet) {
            SheetRows part{from == 0 ? QStringLiteral("REPORT") : QStringLiteral("REPORT%1").arg(from / perSheet + 1),
                           QList<QStringList>{names} + rows.mid(from, perSheet)};
            expectedSheets.append({part.name, trimmed(part.rows)});
            sheets.append(std::move(part));
        }
        expected = writeWorkbook(sheets);
    } else {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VRM_FIXTURES_DIR "/") + QString::fromLatin1(GetParam().fixture),
                                install.prog() + QStringLiteral("/Report.xls")));
        ASSERT_TRUE(exportXls(sheet, path, site.programFolder));
        const Biff8Template book = Biff8Template::parse(fixtureStream(GetParam().fixture));
        expected = book.appendRows(book.sheetIndex(QStringLiteral("REPORT")), rows, 0);
    }
    EXPECT_TRUE(script->sures.isEmpty());
    EXPECT_TRUE(script->boxes.isEmpty());

    const QByteArray written = workbookStreamOf(path);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(QCryptographicHash::hash(written, QCryptographicHash::Sha256).toHex().toStdString(), GetParam().sha256);

    QString error;
    const std::optional<QList<test::XlsSheet>> read = readWithXlrd(path, &error);
    ASSERT_TRUE(read) << error.toStdString();
    if (!GetParam().fixture) {
        ASSERT_EQ(read->size(), expectedSheets.size());
        for (qsizetype s = 0; s < read->size(); ++s) {
            EXPECT_EQ(read->at(s).name, expectedSheets[s].name);
            EXPECT_TRUE(trimmed(read->at(s).rows) == expectedSheets[s].rows) << "sheet " << s;
        }
    } else {
        // The template's two used rows, then the lines; the rest on REPORT2 from its first row.
        ASSERT_EQ(read->size(), 3);
        EXPECT_EQ(read->at(2).name, QStringLiteral("REPORT2"));
        const QList<QStringList> first = read->at(0).rows.mid(2);
        const QList<QStringList> continued = read->at(2).rows;
        EXPECT_EQ(first.size(), kBiff8MaxRows - 2);
        EXPECT_TRUE(trimmed(first + continued) == trimmed(rows));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XlsWorkbookBytes,
    ::testing::Values(BytesCase{"NewWorkbook", nullptr,
                                "faa92a21d432f6b0e8137942852c1c8d2ffd1d9246f85e31eb7b8248e9dd26fd"},
                      BytesCase{"LibreOfficeTemplate", "Report-libreoffice.xls",
                                "f75b418a9f34d5190215419eeeabe5f539f1cf0ebc8c6034aceb0096403667ee"},
                      BytesCase{"XlwtTemplate", "Report-xlwt.xls",
                                "91c45589f4f1d246b715f52c9c3f92e9c1a062557ed5b402f2aefb778d4d641a"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
