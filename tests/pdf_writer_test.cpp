// The PDF writer's own choices, read back from the file: how its streams are deflated, how its
// texts are drawn.

#include "platform/document/PdfWriter.h"
#include "platform/document/PrintDocument.h"
#include "PdfReading.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

using namespace vrm;

namespace {

// A document of a few pages of table rows and a heading, as a report prints them.
void fillDocument(PrintDocument& d, int rows) {
    d.setDocOrientation(1);
    d.setDocTableSep(QStringLiteral("|;"));
    d.setDocTableBorder(7);
    d.setDocFontName(QString::fromUtf8("細明體"));
    d.setDocFontSize(10);
    d.DocBegin();
    d.DocParagraph(QString::fromUtf8("分店：S01"));
    const QString format = QStringLiteral("<1800|>850|>700|>1100;");
    const QString titles = QString::fromUtf8("物料名|單價|數量|金額;");
    d.DocAddTable(format, QString(), titles, std::nullopt, 0x00FFFF);
    for (int i = 1; i <= rows; ++i)
        d.DocAddTable(format, titles, QString::fromUtf8("物料%1|%2|%3|%4;").arg(i).arg(10 + i).arg(i % 7).arg((10 + i) * (i % 7)),
                      0x00FFFF);
    d.DocEnd();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where the data of each deflated stream of the file starts: after its "stream" keyword.
std::vector<qsizetype> deflatedStreamStarts(const QByteArray& pdf) {
    std::vector<qsizetype> starts;
    for (qsizetype at = pdf.indexOf("/FlateDecode"); at >= 0; at = pdf.indexOf("/FlateDecode", at + 1)) {
        qsizetype data = pdf.indexOf("stream", at);
        if (data < 0) break;
        data += 6;
        if (pdf.at(data) == '\r') ++data;
        if (pdf.at(data) == '\n') ++data;
        starts.push_back(data);
    }
    return starts;
}

// The zlib headers of the file's deflated streams: their first two bytes.
std::vector<QByteArray> deflateHeaders(const QByteArray& pdf) {
    std::vector<QByteArray> headers;
    for (const qsizetype data : deflatedStreamStarts(pdf)) headers.push_back(pdf.mid(data, 2));
    return headers;
}

// The inflated data of every deflated stream of the file.
std::vector<QByteArray> inflatedStreams(const QByteArray& pdf) {
    std::vector<QByteArray> streams;
    for (const qsizetype data : deflatedStreamStarts(pdf)) {
        const qsizetype end = pdf.indexOf("endstream", data);
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.constData() + data));
        z.avail_in = uInt(end - data);
        QByteArray out;
        char buffer[65536];
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        }
        inflateEnd(&z);
        streams.push_back(out);
    }
    return streams;
}

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// The cells of a page are drawn as glyph runs, a text object for many cells rather than one for
// each (as QPainter::drawText makes), glyphs straight from the layout's measures, and the PDF
// stays as readable: every text extracts, every font is embedded.
TEST(PdfWriter, DrawsACellsGlyphsTogetherWithTheTextStillExtractedAndTheFontsEmbedded) {
    PrintDocument d;
    fillDocument(d, 20);
    ASSERT_EQ(d.DocPageCount(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    writePdf(d, path, 1, 0);

    qsizetype textObjects = 0;
    for (const QByteArray& stream : inflatedStreams(readAll(path))) textObjects += stream.count("BT\n");
    // 1 heading and 21 rows of 4 cells; a text object for each would make 85.
    EXPECT_GE(textObjects, 1);
    EXPECT_LE(textObjects, 4);

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const char* expected : {"分店：S01", "物料名", "單價", "數量", "金額", "物料1 ", "物料20", "11", "30", "145", "180"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    const QStringList fonts = run(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts) EXPECT_TRUE(font.contains(QStringLiteral(" yes "))) << font.toStdString();
}

// Qt deflates at zlib's default level, which costs a report of thousands of pages a fifth of its
// time; the writer asks for the fastest (the zlib header's level field says 0, "fastest").
TEST(PdfWriter, DeflatesItsStreamsAtTheFastestLevel) {
    PrintDocument d;
    fillDocument(d, 80);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    writePdf(d, path, 1, 0);
    const std::vector<QByteArray> headers = deflateHeaders(readAll(path));
    ASSERT_GE(headers.size(), size_t(d.DocPageCount()));
    for (const QByteArray& header : headers) {
        ASSERT_EQ(header.size(), 2);
        EXPECT_EQ(header.at(0), 0x78) << "a zlib stream";
        EXPECT_EQ((uchar(header.at(1)) >> 6), 0) << "level field " << (uchar(header.at(1)) >> 6);
    }
}

// The outline is added to the file Qt wrote by reading only the objects it needs through the
// file's cross-reference tables, and to a file laid out otherwise (here the same pages with
// their objects packed in streams) through qpdf's reading of the whole file: the same entries
// either way, and the file's information (its creator) kept.
TEST(PdfWriter, AddsAnOutlineToTheFileQtWroteAndToAFileLaidOutOtherwise) {
    PrintDocument d;
    fillDocument(d, 120);
    ASSERT_GE(d.DocPageCount(), 3);
    QTemporaryDir dir;
    const QString asWritten = dir.filePath(QStringLiteral("as-written.pdf"));
    writePdf(d, asWritten, 1, 0);
    const QString packed = dir.filePath(QStringLiteral("packed.pdf"));
    int exitCode = -1;
    run(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), asWritten, packed}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    ASSERT_FALSE(readAll(packed).contains("\nxref\n"));

    for (const QString& source : {asWritten, packed}) {
        SCOPED_TRACE(source.toStdString());
        const QString target = dir.filePath(QStringLiteral("outlined.pdf"));
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        writeWithOutline(source, out,
                         {{QString::fromUtf8("分店：S01"), 1}, {QString::fromUtf8("分店：S02"), 3}, {QStringLiteral("past the end"), 99}});
        out.close();

        const std::vector<test::PdfOutlineItem> outline = test::pdfOutline(target);
        ASSERT_EQ(outline.size(), 2u);
        EXPECT_EQ(outline[0].title, QString::fromUtf8("分店：S01"));
        EXPECT_EQ(outline[0].page, 1);
        EXPECT_EQ(outline[1].title, QString::fromUtf8("分店：S02"));
        EXPECT_EQ(outline[1].page, 3);
        EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {target}).contains(QStringLiteral("VRM604")));
        run(QStringLiteral("qpdf"), {QStringLiteral("--check"), target}, &exitCode);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(test::pdfPages(target), d.DocPageCount());
    }
}
