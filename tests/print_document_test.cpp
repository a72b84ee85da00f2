// The print document: table strings, flow across columns and pages with continuation headers,
// scaling of wide tables, alignment, overlays, pages written out of memory, page stamps, and
// the real output: a PDF read back with
// poppler-utils and a page painted to an image.

#include "platform/document/PdfWriter.h"
#include "platform/document/PrintDocument.h"
#include "platform/document/TableStrings.h"
#include "core/Failure.h"
#include "SamePages.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

using namespace vrm;

namespace {

// Checks PrintDocument and the doc:: table-string parsers with gtest. Each case applies the
// preview window's settings through reportSettings and then adds paragraphs, texts, table rows,
// pictures and overlays. It ends the document with DocEnd and inspects what was placed through
// pageTexts, pageRows and pagePictures, in twips with y growing down from the page top. Shared
// helpers build report-like tables from kFormatB and kTitlesB, stamp headers and footers from the
// end-of-document handler, and count dark pixels in painted images. DocBegin must come before any
// content, and after DocEnd only overlays may be added, opened and closed in pairs; any other
// order throws Failure. The last group writes PDFs with writePdf and reads them back with the
// poppler command-line tools.
const QString kFormatB = QStringLiteral("<1800|>850|>700|>1100;");
// Four titles matching the four columns of kFormatB, ended by the row separator so that titleCells
// can chop it off.
const QString kTitlesB = QString::fromUtf8("物料名|單價|數量|金額;");
// Shade passed to header and body rows; the assertions only compare it back by value, so any
// colour would do.
constexpr quint32 kYellow = 0x00FFFF;

// The settings the preview window gives a report's document.
void reportSettings(PrintDocument& d, int orientation = 0) {
    // Orientation 0 is portrait and 1 is landscape; any other value throws, as MisuseIsAFailure
    // shows.
    d.setDocOrientation(orientation);
    // A table separator is two characters, cell then row; a single character throws. This pair is
    // the one in force while DocBegin runs.
    d.setDocTableSep(QStringLiteral("#;"));
    d.setDocTableBorder(7);
    d.setDocMarginTop(1200);
    d.setDocMarginBottom(1000);
    d.setDocFontName(QString::fromUtf8("標楷體"));
    d.setDocFontSize(10);
    d.setDocFontBold(false);
    d.setDocAlign(Align::Left);
    // DocBegin discards any earlier pages and puts the cursor at the top-left margin, so the
    // settings above must come first to shape the new document.
    d.DocBegin();
    // Every later table string in these cases uses '|' between cells and ';' between rows.
    d.setDocTableSep(QStringLiteral("|;"));
}

// Builds one data row whose amount is price times quantity; for example i = 3 gives
// "物料3|13|3|39;". Every multiple of 7 has quantity and amount 0.
QString dataRow(int i) { return QString::fromUtf8("物料%1|%2|%3|%4;").arg(i).arg(10 + i).arg(i % 7).arg((10 + i) * (i % 7)); }

// A report section: the column titles as a shaded body row, then data rows one call each.
void section(PrintDocument& d, int rows, int first = 1) {
    // With no header string, the titles go in as an ordinary body row; the fifth argument shades
    // body rows, and std::nullopt leaves the header shade unset.
    d.DocAddTable(kFormatB, QString(), kTitlesB, std::nullopt, kYellow);
    // Each data row is a separate call carrying kTitlesB as its header, with kYellow as the header
    // shade in the fourth position. The document therefore has a header to repeat wherever the
    // table continues on a new column or page.
    for (int i = first; i < first + rows; ++i) d.DocAddTable(kFormatB, kTitlesB, dataRow(i), kYellow);
}

// Drops the trailing ';' and splits at '|', giving the four titles in the form pageRows reports
// cells.
QStringList titleCells() { return QString(kTitlesB).chopped(1).split(u'|'); }

// QRect::bottom() is one less than y + height, so these helpers give the exclusive edge that the
// layout compares against margins.
int bottomOf(const QRect& r) { return r.y() + r.height(); }
int rightOf(const QRect& r) { return r.x() + r.width(); }

// --- Table strings ---------------------------------------------------------------------------

struct FormatCase {
    const char* format;
    // Expected alignment and width of each column, in order; widths are in twips.
    std::vector<std::pair<doc::HAlign, int>> columns;
    // Lets gtest name each parameter by its format string instead of dumping raw bytes.
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.format << '"'; }
};

class DocTableFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DocTableFormat, GivesEachColumnsAlignmentAndWidth) {
    // Cells are split at '|' and only the first row, up to ';', describes the columns.
    const auto columns = doc::parseTableFormat(QString::fromUtf8(GetParam().format), u'|', u';');
    ASSERT_EQ(columns.size(), GetParam().columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].align, GetParam().columns[i].first) << "column " << i;
        EXPECT_EQ(columns[i].width, GetParam().columns[i].second) << "column " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DocTableFormat,
    ::testing::Values(
        FormatCase{"<1800|>850|>700|>1100;",
                   {{doc::HAlign::Left, 1800}, {doc::HAlign::Right, 850}, {doc::HAlign::Right, 700}, {doc::HAlign::Right, 1100}}},
        FormatCase{"<1300|>1200;", {{doc::HAlign::Left, 1300}, {doc::HAlign::Right, 1200}}},
        FormatCase{"^500|1000", {{doc::HAlign::Centre, 500}, {doc::HAlign::Left, 1000}}},
        FormatCase{"<100|>200|;", {{doc::HAlign::Left, 100}, {doc::HAlign::Right, 200}}},
        FormatCase{"<100;>999|>999;", {{doc::HAlign::Left, 100}}}));

class DocBadTableFormat : public ::testing::TestWithParam<const char*> {};

TEST_P(DocBadTableFormat, IsAFailure) {
    EXPECT_THROW(doc::parseTableFormat(QString::fromUtf8(GetParam()), u'|', u';'), Failure);
}

// Rejected formats include an empty string, a row with no columns, a non-numeric width, an empty
// column between two '|', a negative width, and a width with trailing letters.
INSTANTIATE_TEST_SUITE_P(Formats, DocBadTableFormat, ::testing::Values("", ";", "<abc|>100;", "<100||>100;", ">-5;", "<1x;"));

TEST(DocTableRows, SplitAtTheRowSeparatorWithOneTrailingSeparatorEndingTheLastRow) {
    struct Case {
        const char* rows;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {";", {QString()}},
        {"a|b;", {QStringLiteral("a|b")}},
        {"a|b;c|d;", {QStringLiteral("a|b"), QStringLiteral("c|d")}},
        {"a|b;c|d", {QStringLiteral("a|b"), QStringLiteral("c|d")}},
        {"a;;", {QStringLiteral("a"), QString()}},
    };
    for (const Case& c : cases) {
        QStringList rows;
        // The callback receives a view into the input; it is turned into a QString at once, before
        // the input temporary goes away.
        doc::forEachTableRow(QString::fromUtf8(c.rows), u';', [&](QStringView row) { rows.push_back(row.toString()); });
        EXPECT_EQ(rows, c.expected) << '"' << c.rows << '"';
    }
}

// --- Life of the document --------------------------------------------------------------------

TEST(PrintDocument, AnEmptyDocumentHasNoPagesAndStillRaisesTheEndOfDocument) {
    PrintDocument d;
    int raised = 0;
    int pagesSeen = -1;
    // The handler runs inside DocEnd and can inspect the document as it stands then; with no
    // content it still runs once and sees no pages.
    d.setEndDocHandler([&](PrintDocument& doc) {
        ++raised;
        pagesSeen = doc.DocPageCount();
    });
    reportSettings(d);
    d.DocEnd();
    EXPECT_EQ(d.DocPageCount(), 0);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(pagesSeen, 0);
    // finished() tells whether DocEnd has run; the spill cases use it to avoid ending a document
    // twice.
    EXPECT_TRUE(d.finished());
}

TEST(PrintDocument, DocBeginDiscardsThePreviousDocument) {
    PrintDocument d;
    reportSettings(d);
    d.DocParagraph(QStringLiteral("one"));
    d.DocNewPage();
    d.DocParagraph(QStringLiteral("two"));
    d.DocEnd();
    ASSERT_EQ(d.DocPageCount(), 2);
    // A second DocBegin on an ended document starts over with no pages and the cursor at the
    // top-left margin.
    d.DocBegin();
    EXPECT_EQ(d.DocPageCount(), 0);
    EXPECT_EQ(d.DocCurY(), d.DocMarginTop());
    EXPECT_EQ(d.DocCurX(), d.DocMarginLeft());
}

TEST(PrintDocument, MisuseIsAFailure) {
    PrintDocument d;
    // Content calls before DocBegin throw, as does DocEnd with nothing begun.
    EXPECT_THROW(d.DocParagraph(QStringLiteral("x")), Failure);  // before DocBegin
    EXPECT_THROW(d.DocEnd(), Failure);
    // The cast makes an enumerator value outside Left, Centre and Right; the setter rejects it.
    EXPECT_THROW(d.setDocAlign(static_cast<Align>(9)), Failure);
    EXPECT_THROW(d.setDocTableSep(QStringLiteral("|")), Failure);
    EXPECT_THROW(d.setDocOrientation(2), Failure);
    // Before setDocColumns only one page column exists, so choosing column 2 throws.
    EXPECT_THROW(d.setDocColumn(2), Failure);  // one column only
    reportSettings(d);
    // A bad format throws at the call that uses it, not later at DocEnd.
    EXPECT_THROW(d.DocAddTable(QStringLiteral("<abc;"), QString(), QStringLiteral("a;")), Failure);
    // Closing an overlay that was never opened throws.
    EXPECT_THROW(d.DocOverlayEnd(), Failure);
    d.DocParagraph(QStringLiteral("x"));
    d.DocEnd();
    EXPECT_THROW(d.DocParagraph(QStringLiteral("after the end")), Failure);
    // Overlay page numbers start at 1, and the document has only one page, so both 0 and 2 are out
    // of range.
    EXPECT_THROW(d.DocOverlayBegin(0), Failure);
    EXPECT_THROW(d.DocOverlayBegin(2), Failure);
}

struct OrientationCase {
    int orientation;
    // Expected page size in twips, 1/1440 inch.
    int width, height;
    friend void PrintTo(const OrientationCase& c, std::ostream* os) { *os << "orientation " << c.orientation; }
};

class DocOrientationCase : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(DocOrientationCase, GivesTheA4PageSizeInTwips) {
    const OrientationCase& c = GetParam();
    PrintDocument d;
    d.setDocOrientation(c.orientation);
    // The page size follows the orientation as soon as it is set, before DocBegin.
    EXPECT_EQ(d.DocPageHeight(), c.height);
    EXPECT_EQ(d.DocPageWidth(), c.width);
    d.DocBegin();
    d.DocParagraph(QStringLiteral("x"));
    d.DocEnd();
    // pageSizeTwips gives the same size as a QSize after the document is laid out.
    EXPECT_EQ(d.pageSizeTwips(), QSize(c.width, c.height));
}

// A4 is 11906 by 16838 twips in portrait; landscape swaps the two.
INSTANTIATE_TEST_SUITE_P(A4, DocOrientationCase,
                         ::testing::Values(OrientationCase{0, 11906, 16838}, OrientationCase{1, 16838, 11906}));

// --- Text ------------------------------------------------------------------------------------

struct AlignCase {
    Align align;
    friend void PrintTo(const AlignCase& c, std::ostream* os) { *os << "DocAlign " << int(c.align); }
};

class DocAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(DocAlignment, PlacesTextFromTheCursorOrCentredOrRightBetweenTheMargins) {
    PrintDocument d;
    reportSettings(d);
    d.setDocAlign(GetParam().align);
    // The cursor is set directly. For Left alignment the text starts at this x, while Centre and
    // Right ignore it and use the margins.
    d.setDocCurX(2000);
    d.setDocCurY(3000);
    d.DocText(QString::fromUtf8("物料名 Flour"));
    d.DocEnd();

    const QList<PlacedText> texts = d.pageTexts(1);
    ASSERT_EQ(texts.size(), 1);
    const QRect box = texts[0].box;
    // Text boxes take the cursor y as their top, not their baseline.
    EXPECT_EQ(box.y(), 3000);  // anchored by its top edge
    EXPECT_GT(box.width(), 0);
    const int left = d.DocMarginLeft();
    const int right = d.DocPageWidth() - d.DocMarginRight();
    switch (GetParam().align) {
    case Align::Left: EXPECT_EQ(box.x(), 2000); break;
    // Centre alignment is checked to within one twip, since halving an odd width rounds.
    case Align::Centre: EXPECT_NEAR(box.x() + box.width() / 2.0, (left + right) / 2.0, 1.0); break;
    case Align::Right: EXPECT_EQ(rightOf(box), right); break;
    }
    // After DocText the cursor x sits at the right edge of the text whatever the alignment, and y
    // stays on the same line.
    EXPECT_EQ(d.DocCurX(), rightOf(box));  // DocText moves the cursor past the text
    EXPECT_EQ(d.DocCurY(), 3000);
}

INSTANTIATE_TEST_SUITE_P(Alignments, DocAlignment,
                         ::testing::Values(AlignCase{Align::Left}, AlignCase{Align::Centre}, AlignCase{Align::Right}));

TEST(PrintDocument, TextUsesTheMappedFaceOfTheProgramsFontName) {
    PrintDocument d;
    reportSettings(d);
    // The program's font name is mapped to an installed family; the placed text reports the family
    // that was actually used.
    d.DocText(QString::fromUtf8("標楷體的字"));
    d.setDocFontName(QString::fromUtf8("新細明體"));
    d.setDocFontSize(12);
    d.setDocFontBold(true);
    d.DocText(QString::fromUtf8("細明體的字"));
    d.DocEnd();
    const QList<PlacedText> texts = d.pageTexts(1);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].family, QStringLiteral("AR PL UKai TW"));
    EXPECT_EQ(texts[0].points, 10.0);
    EXPECT_EQ(texts[1].family, QStringLiteral("AR PL UMing TW"));
    EXPECT_EQ(texts[1].points, 12.0);
    EXPECT_TRUE(texts[1].bold);
    // The size and weight change between the two calls, yet the second text still continues on the
    // same line right after the first.
    EXPECT_EQ(texts[1].box.x(), rightOf(texts[0].box));  // the second text follows the first on the line
}

TEST(PrintDocument, ParagraphsEndTheLineAndFlowOntoTheNextPage) {
    PrintDocument d;
    reportSettings(d);
    // The line starts at x = 3000; DocText leaves the cursor after "before ", and DocParagraph
    // finishes that line and moves to the next.
    d.setDocCurX(3000);
    d.DocText(QStringLiteral("before "));
    d.DocParagraph(QStringLiteral("rest of the line"));
    // Since DocParagraph moved the cursor down exactly one line from the top margin, the
    // difference is one line height in twips.
    const int lineHeight = d.DocCurY() - d.DocMarginTop();
    // 10 points is 200 twips, so a line with leading must be taller than that.
    EXPECT_GT(lineHeight, 200);  // a 10-point line is more than 10 points high
    // A paragraph always returns the cursor to the left margin.
    EXPECT_EQ(d.DocCurX(), d.DocMarginLeft());
    // A hundred extra lines exceed one page, so flow onto page 2 is forced.
    for (int i = 0; i < 100; ++i) d.DocParagraph(QStringLiteral("line %1").arg(i));
    d.DocEnd();

    ASSERT_GE(d.DocPageCount(), 2);
    const QList<PlacedText> page1 = d.pageTexts(1);
    EXPECT_EQ(page1[0].box.x(), 3000);
    // The paragraph's text is placed as a separate box continuing where "before " ended.
    EXPECT_EQ(page1[1].box.x(), page1[0].box.x() + page1[0].box.width());
    for (int p = 1; p <= d.DocPageCount(); ++p)
        for (const PlacedText& t : d.pageTexts(p)) {
            // No text may start above the top margin or end below the bottom margin on any page.
            EXPECT_GE(t.box.y(), d.DocMarginTop()) << t.text.toStdString();
            EXPECT_LE(bottomOf(t.box), d.DocPageHeight() - d.DocMarginBottom()) << t.text.toStdString();
        }
    // The first line on a new page starts right at the top margin.
    EXPECT_EQ(d.pageTexts(2).first().box.y(), d.DocMarginTop());
}

TEST(PrintDocument, ALongParagraphWrapsBetweenTheMargins) {
    PrintDocument d;
    reportSettings(d);
    // 160 characters with no spaces cannot fit one line, so the paragraph must break between
    // characters.
    d.DocParagraph(QString::fromUtf8("麵粉").repeated(80));
    d.DocEnd();
    const QList<PlacedText> lines = d.pageTexts(1);
    ASSERT_GE(lines.size(), 2);
    QString joined;
    for (const PlacedText& t : lines) {
        EXPECT_GE(t.box.x(), d.DocMarginLeft());
        // Every wrapped line lies within the margins.
        EXPECT_LE(rightOf(t.box), d.DocPageWidth() - d.DocMarginRight());
        joined += t.text;
    }
    // Joined in order, the lines give back the text exactly, so wrapping neither drops nor repeats
    // characters.
    EXPECT_EQ(joined, QString::fromUtf8("麵粉").repeated(80));
    // Wrapped lines are stacked with no gap: each starts at the previous line's bottom.
    EXPECT_EQ(lines[1].box.y(), bottomOf(lines[0].box));
}

// A list of codes ("S001,S002,...") breaks after a comma, never inside a code; a comma inside
// a number ("1,234,567") is no place to break.
TEST(PrintDocument, AParagraphBreaksAfterTheCommasOfAListButNotInsideANumber) {
    struct Case {
        const char* name;
        QString item;
        QString separator;
    };
    // The first case separates items by commas; the second has commas only inside each number and
    // spaces between items.
    for (const Case& c : {Case{"codes", QStringLiteral("S%1"), QStringLiteral(",")},
                          Case{"numbers", QStringLiteral("1,234,%1"), QStringLiteral(" ")}}) {
        SCOPED_TRACE(c.name);
        QStringList items;
        // Numbers are padded to three digits, so i = 7 gives "S007" or "1,234,007" and every item
        // has the same width.
        for (int i = 1; i <= 150; ++i) items << c.item.arg(i, 3, 10, QLatin1Char('0'));
        const QString text = QString::fromUtf8("分店：") + items.join(c.separator);
        PrintDocument d;
        reportSettings(d);
        d.DocParagraph(text);
        d.DocEnd();
        const QList<PlacedText> lines = d.pageTexts(1);
        ASSERT_GE(lines.size(), 2);
        // The first line starts with the prefix and then the first whole item.
        EXPECT_TRUE(lines[0].text.startsWith(QString::fromUtf8("分店：") + items[0]));
        QStringList printed;
        for (const PlacedText& line : lines)
            printed += QString(line.text).remove(QString::fromUtf8("分店：")).split(c.separator, Qt::SkipEmptyParts);
        EXPECT_EQ(printed, items);
    }
}

// --- Tables ----------------------------------------------------------------------------------

TEST(PrintDocument, RowsAddedOneAtATimeContinueOnTheNextPageAfterTheShadedHeaderRow) {
    PrintDocument d;
    reportSettings(d);
    const int dataRows = 100;
    section(d, dataRows);
    d.DocEnd();

    // Every row here is one line high, so the page count follows from the row height.
    const QList<PlacedRow> page1 = d.pageRows(1);
    ASSERT_FALSE(page1.isEmpty());
    // Row height is taken from the title row; every row here is one line high.
    const int rowHeight = page1[0].box.height();
    // A portrait body is 16838 - 1000 - 1200 = 14638 twips. A 300-twip row, for instance, would
    // give 48 rows per page.
    const int perPage = (d.DocPageHeight() - d.DocMarginBottom() - d.DocMarginTop()) / rowHeight;
    const int onPage1 = perPage - 1;  // below the title row
    const int perLaterPage = perPage - 1;  // below the repeated header
    // Ceiling division for the rows left after page 1. With 48 per page, 47 data rows go on page 1
    // and 53 remain, so 1 + (53 + 46) / 47 = 3 pages.
    const int expectedPages = 1 + (dataRows - onPage1 + perLaterPage - 1) / perLaterPage;
    EXPECT_EQ(d.DocPageCount(), expectedPages);

    // Page 1: the shaded title row (a body row), then data rows; no header row between them.
    EXPECT_EQ(page1[0].cells, titleCells());
    // The title row is shaded by the fifth argument, which shades body rows.
    EXPECT_EQ(page1[0].shade, std::optional<quint32>(kYellow));
    EXPECT_FALSE(page1[0].header);
    EXPECT_EQ(page1.size(), perPage);
    for (int i = 1; i < page1.size(); ++i) {
        EXPECT_FALSE(page1[i].header) << "row " << i;
        EXPECT_FALSE(page1[i].shade.has_value());
        EXPECT_EQ(page1[i].box.y(), bottomOf(page1[i - 1].box));
    }

    // Later pages start with the header row in the header shade, then the next rows in order.
    int next = page1.size();  // number of the next data row
    for (int p = 2; p <= d.DocPageCount(); ++p) {
        const QList<PlacedRow> rows = d.pageRows(p);
        ASSERT_GE(rows.size(), 2) << "page " << p;
        EXPECT_TRUE(rows[0].header) << "page " << p;
        EXPECT_EQ(rows[0].cells, titleCells());
        EXPECT_EQ(rows[0].shade, std::optional<quint32>(kYellow));
        // The repeated header starts the body of each later page at the top margin.
        EXPECT_EQ(rows[0].box.y(), d.DocMarginTop());
        for (int i = 1; i < rows.size(); ++i) {
            EXPECT_FALSE(rows[i].header) << "page " << p << " row " << i;
            // Data rows continue in order with no gap or repeat, checked by the number in each
            // first cell.
            EXPECT_EQ(rows[i].cells.first(), QString::fromUtf8("物料%1").arg(next)) << "page " << p << " row " << i;
            EXPECT_LE(bottomOf(rows[i].box), d.DocPageHeight() - d.DocMarginBottom());
            ++next;
        }
    }
    // After the last page every one of the 100 rows has been seen exactly once.
    EXPECT_EQ(next, dataRows + 1);
}

TEST(PrintDocument, ATableContinuesInTheRightColumnThenOnTheNextPage) {
    PrintDocument d;
    reportSettings(d);
    d.setDocColumns(2);
    d.setDocAlign(Align::Centre);
    const int dataRows = 120;  // about 48 rows fit one column
    section(d, dataRows);
    d.DocEnd();

    // Each page column is half of the space between the margins after removing the spacing between
    // columns.
    const int columnWidth = (d.DocPageWidth() - d.DocMarginLeft() - d.DocMarginRight() - d.DocColumnSpacing()) / 2;
    const int rightColumn = d.DocMarginLeft() + columnWidth + d.DocColumnSpacing();
    ASSERT_EQ(d.DocPageCount(), 2);

    const QList<PlacedRow> rows = d.pageRows(1);
    int headers = 0;
    int data = 0;
    int firstRight = -1;
    for (int i = 0; i < rows.size(); ++i) {
        // A row belongs to the right column when it starts at or beyond that column's left edge.
        const bool right = rows[i].box.x() >= rightColumn;
        // A row must stay inside its own column, whichever column that is.
        EXPECT_LE(rightOf(rows[i].box), right ? rightColumn + columnWidth : d.DocMarginLeft() + columnWidth);
        if (right && firstRight < 0) firstRight = i;
        if (rows[i].header) {
            ++headers;
            // The continuation header may appear only as the first row of the right column.
            EXPECT_EQ(i, firstRight) << "a header row stands only at the top of the right column";
        } else if (i > 0) {
            // Row 0 is the title row, so numbering of data rows starts at row 1.
            EXPECT_EQ(rows[i].cells.first(), QString::fromUtf8("物料%1").arg(++data));
        }
    }
    // Without a row in the right column the table never flowed across, and the later checks would
    // mean nothing.
    ASSERT_GT(firstRight, 0);
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(rows[firstRight].box.y(), d.DocMarginTop());
    EXPECT_EQ(rows[firstRight].shade, std::optional<quint32>(kYellow));
    EXPECT_EQ(rows[firstRight].cells, titleCells());
    // Centred in its column, as the table of the left column is in its own.
    EXPECT_NEAR(rows[firstRight].box.x() + rows[firstRight].box.width() / 2.0, rightColumn + columnWidth / 2.0, 1.0);
    EXPECT_NEAR(rows[0].box.x() + rows[0].box.width() / 2.0, d.DocMarginLeft() + columnWidth / 2.0, 1.0);

    const QList<PlacedRow> page2 = d.pageRows(2);
    ASSERT_GE(page2.size(), 2);
    EXPECT_TRUE(page2[0].header);
    // On the next page the table starts again in the left column.
    EXPECT_LT(page2[0].box.x(), rightColumn);
    // Page 2 carries on from the row after the last one on page 1.
    EXPECT_EQ(page2[1].cells.first(), QString::fromUtf8("物料%1").arg(data + 1));
}

TEST(PrintDocument, SettingDocColumnMovesTheCursorToTheTopOfThatColumn) {
    PrintDocument d;
    reportSettings(d);
    d.setDocColumns(2);
    section(d, 5);
    // Five rows moved the cursor down, so the reset on the next line shows.
    ASSERT_GT(d.DocCurY(), d.DocMarginTop());
    // Choosing a column moves the cursor to that column's top, even when the current column is
    // part-filled.
    d.setDocColumn(2);
    const int columnWidth = (d.DocPageWidth() - d.DocMarginLeft() - d.DocMarginRight() - d.DocColumnSpacing()) / 2;
    EXPECT_EQ(d.DocColumn(), 2);
    EXPECT_EQ(d.DocCurY(), d.DocMarginTop());
    EXPECT_EQ(d.DocCurX(), d.DocMarginLeft() + columnWidth + d.DocColumnSpacing());
    section(d, 5, 100);
    // Going back to column 1 on the same page also resets to its top. No page is added, which is
    // why 12 rows share page 1.
    d.setDocColumn(1);
    EXPECT_EQ(d.DocCurY(), d.DocMarginTop());
    EXPECT_EQ(d.DocCurX(), d.DocMarginLeft());
    d.DocEnd();
    EXPECT_EQ(d.DocPageCount(), 1);
    const QList<PlacedRow> rows = d.pageRows(1);
    // Two sections of one title row and five data rows each.
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[6].box.y(), d.DocMarginTop());  // the second section's title row
    EXPECT_EQ(rows[6].cells, titleCells());
    // The second section's titles come from its own title row, not from a repeated header.
    EXPECT_FALSE(rows[6].header);
}

TEST(PrintDocument, ANewTableStartsWithItsHeaderButAContinuingOneDoesNotRepeatIt) {
    PrintDocument d;
    reportSettings(d);
    // The first call starts a table, so its header row comes first, shaded by the fourth argument.
    d.DocAddTable(kFormatB, kTitlesB, dataRow(1), kYellow);
    // The same format and header with nothing in between continues the table, so no header is
    // repeated.
    d.DocAddTable(kFormatB, kTitlesB, dataRow(2), kYellow);
    // A paragraph ends the table. The next call therefore starts a new one and prints its header
    // again.
    d.DocParagraph(QStringLiteral("between two tables"));
    // Without a header shade argument the new header row is unshaded, which is checked below. Two
    // rows from one string each become their own row.
    d.DocAddTable(kFormatB, kTitlesB, dataRow(3) + dataRow(4));
    d.DocEnd();
    const QList<PlacedRow> rows = d.pageRows(1);
    ASSERT_EQ(rows.size(), 6);
    const std::vector<bool> headers = {true, false, false, true, false, false};
    for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].header, headers[i]) << "row " << i;
    EXPECT_EQ(rows[0].shade, std::optional<quint32>(kYellow));
    EXPECT_FALSE(rows[3].shade.has_value());
}

TEST(PrintDocument, CellsThatDoNotFitTheirColumnWrapAndTheRowGrows) {
    PrintDocument d;
    reportSettings(d);
    d.DocAddTable(kFormatB, QString(), QString::fromUtf8("短|1|2|3;高筋麵粉高筋麵粉高筋麵粉高筋麵粉|1|2|3;"));
    d.DocEnd();
    const QList<PlacedRow> rows = d.pageRows(1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_GT(rows[1].box.height(), rows[0].box.height());
    // The long name gets line breaks in its cell and the row grows to hold them.
    EXPECT_TRUE(rows[1].cells[0].contains(u'\n'));
    EXPECT_EQ(QString(rows[1].cells[0]).remove(u'\n'), QString::fromUtf8("高筋麵粉高筋麵粉高筋麵粉高筋麵粉"));
    // The other cells of the grown row are unchanged.
    EXPECT_EQ(rows[1].cells[3], QStringLiteral("3"));
}

// A figure (a quantity, an amount, a date, a code: a text with a digit and nowhere a reader
// expects a line to end) that is wider than its column stays on one line, drawn smaller just
// enough to fit; the column keeps its width and the row its height. Names still wrap.
struct FigureCase {
    const char* name;
    QString format;
    double points;
    bool bold;
    // How many page columns the document uses; this narrows the table room and can make the table
    // scale.
    int columns;  // page columns
    // Index of the table column that receives the figure.
    int column;   // the table column of the figure
    const char* figure;
    friend void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }
};

// Width of a text in the document's way of measuring (a font at a pixel size of its size in
// twips, unhinted, without kerning), twips.
qreal twipsWide(const QString& family, double points, bool bold, const QString& text) {
    QFont font(family);
    font.setPixelSize(qRound(points * 20));
    font.setBold(bold);
    // Hinting and kerning are turned off so that the measurement does not depend on the rendering
    // grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return QFontMetricsF(font).horizontalAdvance(text);
}

class DocFigureCell : public ::testing::TestWithParam<FigureCase> {};

TEST_P(DocFigureCell, StaysOnOneLineInASmallerFontWhereItDoesNotFit) {
    const FigureCase& c = GetParam();
    PrintDocument d;
    reportSettings(d);
    d.setDocColumns(c.columns);
    d.setDocFontSize(c.points);
    d.setDocFontBold(c.bold);
    // The number of table columns comes from parsing the case's format the same way the document
    // does.
    const int columns = static_cast<int>(doc::parseTableFormat(c.format, u'|', u';').size());
    // A plain row of short cells fixes the one-line height and the column widths to compare
    // against.
    QStringList plain(columns, QStringLiteral("1"));
    plain[0] = QString::fromUtf8("麵粉");
    QStringList wide = plain;
    wide[c.column] = QString::fromUtf8(c.figure);
    QStringList name = plain;
    name[0] = QString::fromUtf8("高筋麵粉高筋麵粉高筋麵粉高筋麵粉高筋麵粉");
    // The rows are plain, then the wide figure, then a long name that must still wrap.
    d.DocAddTableRow(c.format, plain);
    d.DocAddTableRow(c.format, wide);
    d.DocAddTableRow(c.format, name);
    d.DocEnd();

    const QList<PlacedRow> rows = d.pageRows(1);
    ASSERT_EQ(rows.size(), 3);
    const PlacedRow& row = rows[1];
    EXPECT_EQ(row.cells[c.column], QString::fromUtf8(c.figure)) << "no line break in the figure";
    EXPECT_EQ(row.box.height(), rows[0].box.height()) << "the row keeps the height of a one-line row";
    // The figure's column keeps its width instead of growing to fit.
    EXPECT_EQ(row.cellBoxes[c.column].width(), rows[0].cellBoxes[c.column].width());
    EXPECT_TRUE(rows[2].cells[0].contains(u'\n')) << "a name still wraps";
    // The wrapped name is drawn at the row's size, not shrunk like a figure.
    EXPECT_EQ(rows[2].cellPoints[0], rows[2].points);

    // Drawn smaller: the largest size (in twips, 1/20 point) at which it fits between the
    // cell's paddings (60 twips, scaled with the table).
    const double points = row.cellPoints[c.column];
    EXPECT_LT(points, row.points);
    // The room is the cell width less a padding on each side. The 60-twip padding is scaled by the
    // ratio of the row's size to the requested size, which is 1 when the table is not scaled.
    const qreal room = row.cellBoxes[c.column].width() - 2 * std::lround(60 * row.points / c.points);
    // The size chosen fits, allowing one twip for rounding.
    EXPECT_LE(twipsWide(row.family, points, row.bold, row.cells[c.column]), room + 1);
    // Half a twip larger, in points + 0.05, no longer fits, so the size is the largest in twip
    // steps.
    EXPECT_GT(twipsWide(row.family, points + 0.05, row.bold, row.cells[c.column]), room - 1);
    for (int col = 0; col < columns; ++col) {
        if (col != c.column) {
            // Only the figure's cell is drawn smaller; every other cell keeps the row size.
            EXPECT_EQ(row.cellPoints[col], row.points) << "column " << col;
        }
    }
}

// Report B's quantity column at 12 points in two page columns; report D's day columns at
// 7 points, bold, over 31 days (the table scaled to the page); a figure of every form.
INSTANTIATE_TEST_SUITE_P(
    Figures, DocFigureCell,
    ::testing::Values(FigureCase{"ReportBQuantity", kFormatB, 12, false, 2, 2, "107.5"},
                      FigureCase{"ReportBAmount", kFormatB, 12, false, 2, 3, "12,345,678.50"},
                      FigureCase{"ReportDDay", QStringLiteral("<1300|>550|") + QStringLiteral(">420|").repeated(31) +
                                                   QStringLiteral(">600|>750;"),
                                 7, true, 1, 5, "115.5"},
                      FigureCase{"Negative", kFormatB, 12, false, 2, 2, "-1,107.25"},
                      FigureCase{"Percent", kFormatB, 12, false, 2, 2, "107.5%"},
                      FigureCase{"Currency", kFormatB, 12, false, 2, 3, "NT$12,345,678"},
                      FigureCase{"Date", QStringLiteral("<600|>1200;"), 10, false, 2, 0, "2026/01/31"}),
    [](const ::testing::TestParamInfo<FigureCase>& info) { return std::string(info.param.name); });

TEST(PrintDocument, MissingCellsAreEmptyAndCellsBeyondTheLastColumnAreDropped) {
    PrintDocument d;
    reportSettings(d);
    d.DocAddTable(QStringLiteral("<1000|<1000|<1000;"), QString(), QStringLiteral("a;b|c|d|e|f;"));
    d.DocEnd();
    const QList<PlacedRow> rows = d.pageRows(1);
    ASSERT_EQ(rows.size(), 2);
    // A one-cell row is padded with empty cells up to the three columns.
    EXPECT_EQ(rows[0].cells, (QStringList{QStringLiteral("a"), QString(), QString()}));
    // Cells beyond the third column are dropped without an error.
    EXPECT_EQ(rows[1].cells, (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
}

// A row given as cells keeps the separators of the table strings as text; its header row,
// given as cells too, comes again where the table continues on the next page.
TEST(PrintDocument, ARowGivenAsCellsKeepsEveryCharacterInItsCell) {
    PrintDocument d;
    reportSettings(d);
    const QStringList cells{QStringLiteral("A|B"), QStringLiteral("x;y"), QStringLiteral("#"), QStringLiteral("4"),
                            QStringLiteral("dropped")};
    // Here the cells come as a list. With no header, the title cells go in as a shaded body row.
    d.DocAddTableRow(kFormatB, titleCells(), {}, std::nullopt, kYellow);
    // Sixty rows exceed a page, so the header given as cells has to be repeated.
    for (int i = 0; i < 60; ++i) d.DocAddTableRow(kFormatB, cells, titleCells(), kYellow);
    d.DocAddTableRow(kFormatB, {QStringLiteral("short")}, titleCells(), kYellow);
    d.DocEnd();
    ASSERT_GE(d.DocPageCount(), 2);
    const QList<PlacedRow> first = d.pageRows(1);
    EXPECT_EQ(first.at(0).cells, titleCells());
    EXPECT_FALSE(first.at(0).header);
    // Separator characters stay in the cells as text, and the fifth cell is dropped because the
    // format has four columns.
    EXPECT_EQ(first.at(1).cells, cells.mid(0, 4));
    const QList<PlacedRow> last = d.pageRows(d.DocPageCount());
    EXPECT_TRUE(last.first().header);
    EXPECT_EQ(last.first().cells, titleCells());
    EXPECT_EQ(last.first().shade, std::optional<quint32>(kYellow));
    // A one-cell row is padded with empty strings to the four columns.
    EXPECT_EQ(last.last().cells, (QStringList{QStringLiteral("short"), QString(), QString(), QString()}));
}

// Report A over 31 days: 1300 + 550 + 31 × 420 + 600 + 750 = 16,220 twips.
QString reportAFormat() { return QStringLiteral("<1300|>550|") + QStringLiteral(">420|").repeated(31) + QStringLiteral(">600|>750;"); }

// Builds 35 titles to match the 35 columns of reportAFormat.
QString reportATitles() {
    QString titles = QString::fromUtf8("物料名|單價|");
    for (int day = 1; day <= 31; ++day) titles += QString::number(day) + u'|';
    return titles + QString::fromUtf8("總數|合計;");
}

class DocWideTable : public ::testing::TestWithParam<int> {};

TEST_P(DocWideTable, IsScaledDownToFitBetweenTheMarginsNeverCut) {
    PrintDocument d;
    reportSettings(d, GetParam());
    d.setDocFontName(QString::fromUtf8("新細明體"));
    d.setDocFontSize(7);
    d.setDocAlign(Align::Centre);
    d.DocAddTable(reportAFormat(), QString(), reportATitles(), std::nullopt, kYellow);
    d.DocAddTable(reportAFormat(), reportATitles(),
                  QString::fromUtf8("高筋麵粉|25|") + QStringLiteral("3|").repeated(31) + QStringLiteral("93|2,325;"), kYellow);
    d.DocEnd();

    const int room = d.DocPageWidth() - d.DocMarginLeft() - d.DocMarginRight();
    // The scale that makes the table fill exactly the room between the margins.
    const double scale = room / 16220.0;
    const QList<PlacedRow> rows = d.pageRows(1);
    ASSERT_EQ(rows.size(), 2);
    for (const PlacedRow& row : rows) {
        // Scaling keeps every column; none is cut off.
        ASSERT_EQ(row.cells.size(), 35);
        EXPECT_GE(row.box.x(), d.DocMarginLeft());
        EXPECT_LE(rightOf(row.box), d.DocPageWidth() - d.DocMarginRight());
        // Within two twips, to allow for rounding spread over 35 columns.
        EXPECT_NEAR(row.box.width(), room, 2.0);
        EXPECT_NEAR(row.cellBoxes[0].width(), 1300 * scale, 1.0);
        EXPECT_NEAR(row.cellBoxes[2].width(), 420 * scale, 1.0);
        // The font shrinks by the same factor; for example, a scale of 0.6 gives 4.2 points.
        EXPECT_NEAR(row.points, 7 * scale, 0.05);  // the font is scaled with the columns
        // The last cell ends exactly at the row's right edge, so rounding errors do not pile up
        // past it.
        EXPECT_EQ(rightOf(row.cellBoxes.last()), rightOf(row.box));
    }
    EXPECT_EQ(rows[1].cells.last(), QStringLiteral("2,325"));
}

INSTANTIATE_TEST_SUITE_P(Orientations, DocWideTable, ::testing::Values(0, 1));

TEST(PrintDocument, ATableThatFitsKeepsItsWidthsAndIsPlacedAsDocAlignSays) {
    for (const Align align : {Align::Left, Align::Centre, Align::Right}) {
        PrintDocument d;
        reportSettings(d);
        d.setDocAlign(align);
        d.DocAddTable(kFormatB, QString(), kTitlesB);
        d.DocEnd();
        const QRect box = d.pageRows(1).first().box;
        // 1800 + 850 + 700 + 1100 = 4450 twips, which fits and is therefore not scaled.
        EXPECT_EQ(box.width(), 4450);
        const int left = d.DocMarginLeft();
        const int right = d.DocPageWidth() - d.DocMarginRight();
        if (align == Align::Left) {
            EXPECT_EQ(box.x(), left);
        } else if (align == Align::Centre) {
            EXPECT_NEAR(box.x() + box.width() / 2.0, (left + right) / 2.0, 1.0);
        } else {
            EXPECT_EQ(rightOf(box), right);
        }
    }
}

// --- Overlays --------------------------------------------------------------------------------

// Header and footer on every page, as the preview window stamps them.
void stamp(PrintDocument& d) {
    // The count is read once, so every footer shows the same total.
    const int pages = d.DocPageCount();
    for (int i = 1; i <= pages; ++i) {
        // Each page gets its own overlay. Inside it the cursor and the settings apply to that page
        // and nothing flows to another page.
        d.DocOverlayBegin(i);
        d.setDocFontSize(15);
        d.setDocAlign(Align::Centre);
        // y = 700 is above the 1200-twip top margin; an overlay may draw there.
        d.setDocCurY(700);
        d.DocText(QString::fromUtf8("物料訂購統計表"));
        d.setDocFontSize(8);
        d.setDocCurX(d.DocMarginLeft());
        // Below the bottom margin, 16838 - 1000 + 150 = 15988 in portrait, yet still on the same
        // page.
        d.setDocCurY(d.DocPageHeight() - d.DocMarginBottom() + 150);
        d.setDocAlign(Align::Right);
        d.DocText(QString::fromUtf8("頁次:%1/%2").arg(i).arg(pages));
        QImage logo(32, 32, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        // The picture corners are inclusive, so 800 to 1280 gives a width of 481, as
        // OverlaysAddToFinishedPagesWithoutFlowing expects.
        d.DocPicture(logo, 800, 500, 800 + 480, 500 + 480);
        d.DocOverlayEnd();
    }
}

TEST(PrintDocument, OverlaysAddToFinishedPagesWithoutFlowing) {
    PrintDocument d;
    reportSettings(d);
    d.setEndDocHandler(stamp);
    section(d, 100);
    // Layout is already under way before DocEnd, so pages and rows exist while the document is
    // still open.
    const int bodyPages = d.DocPageCount();
    const int bodyRowsOnPage2 = static_cast<int>(d.pageRows(2).size());
    d.DocEnd();

    ASSERT_GE(bodyPages, 2);
    // The stamps run in DocEnd through the handler and add no pages.
    EXPECT_EQ(d.DocPageCount(), bodyPages);
    for (int i = 1; i <= bodyPages; ++i) {
        const QList<PlacedText> texts = d.pageTexts(i);
        // Only the two stamped texts are texts; table rows are reported by pageRows instead.
        ASSERT_EQ(texts.size(), 2) << "page " << i;
        EXPECT_EQ(texts[0].text, QString::fromUtf8("物料訂購統計表"));
        EXPECT_EQ(texts[0].box.y(), 700);
        EXPECT_EQ(texts[1].text, QString::fromUtf8("頁次:%1/%2").arg(i).arg(bodyPages));
        EXPECT_EQ(texts[1].box.y(), d.DocPageHeight() - d.DocMarginBottom() + 150);  // below the margin, same page
        EXPECT_EQ(rightOf(texts[1].box), d.DocPageWidth() - d.DocMarginRight());
        // Exactly one picture per page, with the inclusive 800..1280 giving QRect(800, 500, 481,
        // 481).
        EXPECT_EQ(d.pagePictures(i), QList<QRect>{QRect(800, 500, 481, 481)});
    }
    // Overlays do not disturb the body rows laid out earlier.
    EXPECT_EQ(d.pageRows(2).size(), bodyRowsOnPage2);
}

TEST(PrintDocument, OverlaysSpanTheMarginsEvenWithTwoPageColumns) {
    PrintDocument d;
    reportSettings(d);
    d.setDocColumns(2);
    // The body is in the right page column, yet the overlay below is still centred on the full
    // width between the page margins.
    d.setDocColumn(2);
    section(d, 3);
    d.DocEnd();
    d.DocOverlayBegin(1);
    d.setDocAlign(Align::Centre);
    d.setDocCurY(400);
    d.DocText(QStringLiteral("Customer"));
    d.DocOverlayEnd();
    const PlacedText t = d.pageTexts(1).first();
    EXPECT_NEAR(t.box.x() + t.box.width() / 2.0, (d.DocMarginLeft() + d.DocPageWidth() - d.DocMarginRight()) / 2.0, 1.0);
}

TEST(PrintDocument, AnOverlayDuringLayoutReturnsTheCursorToWhereTheLayoutWas) {
    PrintDocument d;
    reportSettings(d);
    section(d, 100);
    const int page = d.DocPageCount();
    // Saves the layout cursor on the last page before drawing on page 1.
    const int x = d.DocCurX();
    const int y = d.DocCurY();
    d.DocOverlayBegin(1);
    d.setDocCurY(400);
    d.DocParagraph(QStringLiteral("on page 1"));
    d.DocOverlayEnd();
    EXPECT_EQ(d.DocCurX(), x);
    // Closing the overlay puts back the layout cursor, so content added later continues where it
    // was.
    EXPECT_EQ(d.DocCurY(), y);
    d.DocParagraph(QStringLiteral("after"));
    d.DocEnd();
    // The paragraph in the overlay did not push the flow onto a new page.
    EXPECT_EQ(d.DocPageCount(), page);
    EXPECT_EQ(d.pageTexts(1).first().text, QStringLiteral("on page 1"));
    EXPECT_EQ(d.pageTexts(page).last().text, QStringLiteral("after"));
}

// --- Pages out of memory ---------------------------------------------------------------------

// Documents that take the layout through its paths: sections over pages with header and footer
// stamped at the end, two page columns, a row taller than a page, figures drawn smaller, an
// overlay on an earlier page during layout, pictures and blank pages.
struct SpillCase {
    const char* name;
    // Adds the case's content to an already configured document; some cases end the document
    // themselves.
    std::function<void(PrintDocument&)> build;
    friend void PrintTo(const SpillCase& c, std::ostream* os) { *os << c.name; }
};

class DocSpill : public ::testing::TestWithParam<SpillCase> {};

// Every page written out as soon as the layout is past it reads and paints as the same page
// kept in memory; memory holds no more than the page being laid out and the one before it.
TEST_P(DocSpill, PagesWrittenOutReadBackAsThePagesKeptInMemory) {
    PrintDocument kept;
    PrintDocument spilled;
    // With a zero byte limit, pages leave memory as soon as layout is past them. The other
    // document uses the default limit and keeps a small document whole.
    spilled.setSpillBytes(0);
    for (PrintDocument* d : {&kept, &spilled}) {
        reportSettings(*d);
        GetParam().build(*d);
        // The last case calls DocEnd itself before its overlay, and ending twice would throw.
        if (!d->finished()) d->DocEnd();
    }
    ASSERT_GE(kept.DocPageCount(), 3);
    EXPECT_EQ(kept.heldPages(), kept.DocPageCount()) << "a small document stays in memory";
    // Only the page being laid out and the one before it may be held.
    EXPECT_LE(spilled.heldPages(), 2);
    // Pages read back from where they were written must compare equal to those kept in memory.
    vrm::test::expectSamePages(kept, spilled);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DocSpill,
    ::testing::Values(
        SpillCase{"SectionsStampedAtTheEnd",
                  [](PrintDocument& d) {
                      d.setEndDocHandler(stamp);
                      d.DocParagraph(QString::fromUtf8("分店：S01"));
                      section(d, 120);
                      d.DocNewPage();
                      d.DocParagraph(QString::fromUtf8("分店：S02"));
                      // The second section starts numbering at 200, so its rows cannot be mistaken
                      // for the first section's.
                      section(d, 50, 200);
                  }},
        SpillCase{"TwoPageColumns",
                  [](PrintDocument& d) {
                      d.setDocColumns(2);
                      section(d, 300);
                  }},
        SpillCase{"ARowTallerThanAPage",
                  [](PrintDocument& d) {
                      section(d, 20);
                      d.DocAddTable(kFormatB, kTitlesB,
                                    QString::fromUtf8("高筋麵粉中筋麵粉低筋麵粉").repeated(100) + QStringLiteral("|1|2|3;"), kYellow);
                      section(d, 20, 100);
                  }},
        SpillCase{"FiguresDrawnSmaller",
                  [](PrintDocument& d) {
                      for (int i = 0; i < 150; ++i)
                          d.DocAddTable(QStringLiteral("<1800|>300;"), QString::fromUtf8("物料|金額;"),
                                        QString::fromUtf8("物料%1|1,234,%2.5;").arg(i).arg(i % 1000, 3, 10, QLatin1Char('0')));
                  }},
        SpillCase{"AnOverlayOnAnEarlierPagePicturesAndBlankPages",
                  [](PrintDocument& d) {
                      QImage logo(32, 32, QImage::Format_RGB32);
                      logo.fill(Qt::darkBlue);
                      section(d, 100);
                      // Page 1 has already been passed, and with spilling it has been written out;
                      // the overlay must reach it there.
                      d.DocOverlayBegin(1);
                      d.setDocCurY(400);
                      d.DocParagraph(QStringLiteral("on page 1"));
                      d.DocPicture(logo, 800, 500, 1280, 980);
                      d.DocOverlayEnd();
                      d.DocPicture(logo, 2000, 2000, 2480, 2480);
                      section(d, 60, 300);
                      // Two new pages in a row leave a blank page between them.
                      d.DocNewPage();
                      d.DocNewPage();
                      d.DocParagraph(QStringLiteral("after two new pages"));
                      d.DocEnd();
                      // An overlay after the end reaches a page that was written out long ago.
                      d.DocOverlayBegin(2);
                      d.DocPicture(logo, 800, 500, 1280, 980);
                      d.DocOverlayEnd();
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintDocument, FinishedPagesLeaveMemoryAsTheLayoutPassesThem) {
    PrintDocument d;
    d.setSpillBytes(0);
    reportSettings(d);
    d.DocAddTable(kFormatB, QString(), kTitlesB, std::nullopt, kYellow);
    for (int i = 1; i <= 300; ++i) {
        d.DocAddTable(kFormatB, kTitlesB, dataRow(i), kYellow);
        // The limit holds after every row, not just at the end.
        ASSERT_LE(d.heldPages(), 2) << "row " << i;
    }
    d.DocEnd();
    EXPECT_GE(d.DocPageCount(), 5);
    // The last page still reads back fully, down to its last row.
    EXPECT_EQ(d.pageRows(d.DocPageCount()).last().cells.first(), QString::fromUtf8("物料300"));
}

// The footer's page count is known only at the end: a page stamp lays it out on a page as the
// page is read, starting from the settings as they were when the stamp was set, and leaves the
// document's own settings alone. The end of the document stamps no page.
TEST(PrintDocument, APageStampIsLaidOutOnAPageAsItIsRead) {
    PrintDocument d;
    reportSettings(d);
    int stamps = 0;
    d.setEndDocHandler([&](PrintDocument& doc) {
        // The stamp is only registered here. It runs when a page is read and gets the page number
        // and the final page count.
        doc.setPageStamp([&](PrintDocument& page, int number, int count) {
            ++stamps;
            page.DocOverlayBegin(number);
            page.setDocAlign(Align::Right);
            page.setDocCurY(page.DocPageHeight() - page.DocMarginBottom() + 150);
            page.DocText(QString::fromUtf8("頁次:%1/%2").arg(number).arg(count));
            page.DocOverlayEnd();
        });
    });
    section(d, 200);
    const int curY = d.DocCurY();
    d.DocEnd();
    // Ending the document ran no stamp, because no page has been read yet.
    EXPECT_EQ(stamps, 0);
    const int pages = d.DocPageCount();
    ASSERT_GE(pages, 3);

    // A change after the end must not reach the stamp, which starts from the settings saved when
    // it was registered.
    d.setDocFontSize(20);
    const PlacedText footer = d.pageTexts(2).last();
    EXPECT_EQ(footer.text, QString::fromUtf8("頁次:2/%1").arg(pages));
    EXPECT_EQ(footer.points, 10) << "the size when the document ended";
    EXPECT_EQ(rightOf(footer.box), d.DocPageWidth() - d.DocMarginRight());
    // Reading page 2 ran the stamp once, for that page only.
    EXPECT_EQ(stamps, 1);
    EXPECT_EQ(d.DocFontSize(), 20);
    EXPECT_EQ(d.DocAlign(), Align::Left);
    // The document's own size, alignment and cursor are left as they were, even though the stamp
    // changed them on its page.
    EXPECT_EQ(d.DocCurY(), curY);
    for (int page = 1; page <= pages; ++page)
        EXPECT_EQ(d.pageTexts(page).last().text, QString::fromUtf8("頁次:%1/%2").arg(page).arg(pages));
    // The footer is a text, so it adds no row and both full pages keep the same number of rows.
    EXPECT_EQ(d.pageRows(2).size(), d.pageRows(3).size());

    // The handler is cleared, or the new document would register the stamp again.
    d.setEndDocHandler({});
    d.DocBegin();
    section(d, 3);
    d.DocEnd();
    // The new document has no text, only rows, so the stamp from before was dropped.
    EXPECT_TRUE(d.pageTexts(1).isEmpty()) << "DocBegin forgets the stamp";
}

// --- Real output -----------------------------------------------------------------------------

// Runs a poppler tool and answers its standard output.
QString poppler(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    // A missing tool counts as one failure and returns an empty string, so the callers' checks
    // fail instead of crashing.
    if (exe.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is not installed (poppler-utils)";
        return {};
    }
    QProcess p;
    p.start(exe, args);
    // Waits up to sixty seconds; a non-zero exit code is reported together with the tool's
    // standard error.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfInfo(const QString& path, const QString& key) {
    for (const QString& line : poppler(QStringLiteral("pdfinfo"), {path}).split(u'\n'))
        if (line.startsWith(key + u':')) return line.mid(key.size() + 1).trimmed();
    return {};
}

struct PdfCase {
    int orientation;
    const char* pageSize;
    friend void PrintTo(const PdfCase& c, std::ostream* os) { *os << "orientation " << c.orientation; }
};

class DocPdf : public ::testing::TestWithParam<PdfCase> {};

TEST_P(DocPdf, HasOnePagePerDocumentPageOnA4AndTheTextsReadBack) {
    PrintDocument d;
    reportSettings(d, GetParam().orientation);
    d.setEndDocHandler(stamp);
    d.DocParagraph(QString::fromUtf8("分店：S01"));
    d.DocAddTable(kFormatB, QString(), kTitlesB, std::nullopt, kYellow);
    d.DocAddTable(kFormatB, kTitlesB, QString::fromUtf8("高筋麵粉|1,250|3|3,750;"), kYellow);
    for (int i = 1; i <= 60; ++i) d.DocAddTable(kFormatB, kTitlesB, dataRow(i), kYellow);
    d.DocEnd();
    ASSERT_GE(d.DocPageCount(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    // Pages 1 to 0 here write every page, since the count read back equals DocPageCount.
    writePdf(d, path, 1, 0);
    EXPECT_EQ(pdfInfo(path, QStringLiteral("Pages")), QString::number(d.DocPageCount()));
    // pdfinfo reports points; 11906 twips / 20 ≈ 595 and 16838 / 20 ≈ 842.
    EXPECT_EQ(pdfInfo(path, QStringLiteral("Page size")), QString::fromUtf8(GetParam().pageSize));

    // With -layout the columns stay apart on each line, so cell texts are not run together.
    const QString text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const char* expected : {"分店：S01", "物料名", "單價", "數量", "金額", "高筋麵粉", "1,250", "3,750", "物料60",
                                 "物料訂購統計表", "頁次:1/", "頁次:2/"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The header row was repeated on page 2.
    const QString page2 = poppler(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
                                   QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(page2.contains(QString::fromUtf8("物料名")));

    const QString one = dir.filePath(QStringLiteral("page2.pdf"));
    // Writing the range 2..2 gives a file of exactly one page.
    writePdf(d, one, 2, 2);
    EXPECT_EQ(pdfInfo(one, QStringLiteral("Pages")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(A4, DocPdf,
                         ::testing::Values(PdfCase{0, "595 x 842 pts (A4)"}, PdfCase{1, "842 x 595 pts (A4)"}));

// A row whose wrapped cell is taller than a page body is broken into pieces, each within the
// body of its page (or page column) under the repeated header: nothing lies below the bottom
// margin, every line of the cell is printed once, the other cells come with its first piece,
// and the rows after it follow on the last piece's page.
class DocTallRow : public ::testing::TestWithParam<int> {};

TEST_P(DocTallRow, IsBrokenAcrossPagesInsideTheBody) {
    const QString tall = QString::fromUtf8("高筋麵粉中筋麵粉低筋麵粉").repeated(100);
    PrintDocument d;
    reportSettings(d);
    d.setDocColumns(GetParam());
    d.DocParagraph(QString::fromUtf8("分店：S01"));
    d.DocAddTable(kFormatB, QString(), kTitlesB, std::nullopt, kYellow);
    d.DocAddTable(kFormatB, kTitlesB, dataRow(1), kYellow);
    d.DocAddTable(kFormatB, kTitlesB, tall + QStringLiteral("|1,250|3|3,750;"), kYellow);
    d.DocAddTable(kFormatB, kTitlesB, dataRow(2), kYellow);
    d.DocEnd();
    ASSERT_GE(d.DocPageCount(), 2);

    // Nothing may extend past the top of the bottom margin.
    const int limit = d.DocPageHeight() - d.DocMarginBottom();
    QString printed;
    QStringList figures;
    int pieces = 0;
    for (int page = 1; page <= d.DocPageCount(); ++page) {
        SCOPED_TRACE(page);
        for (const PlacedText& t : d.pageTexts(page)) EXPECT_LE(bottomOf(t.box), limit) << t.text.toStdString();
        const QList<PlacedRow> rows = d.pageRows(page);
        for (const PlacedRow& row : rows) {
            EXPECT_GE(row.box.y(), d.DocMarginTop());
            EXPECT_LE(bottomOf(row.box), limit);
            // The header, the title row and the data rows all start with the same prefix. What
            // remains are pieces of the tall row.
            if (row.header || row.cells.at(0).startsWith(QString::fromUtf8("物料"))) continue;
            ++pieces;
            // Each piece's line breaks are removed so the pieces join into the original text.
            printed += QString(row.cells.at(0)).remove(u'\n');
            figures << row.cells.mid(1).join(u'|');
        }
        if (page > 1) {
            EXPECT_TRUE(rows.first().header) << "the titles come again at the top";
        }
    }
    EXPECT_EQ(printed, tall);
    EXPECT_GE(pieces, 3);
    EXPECT_EQ(figures.first(), QStringLiteral("1,250|3|3,750"));
    // Only the first piece carries the figures; later pieces have three empty cells, which join as
    // "||".
    for (const QString& rest : figures.mid(1)) EXPECT_EQ(rest, QStringLiteral("||"));
    // The row after the tall one comes last, on the page where the last piece ends.
    EXPECT_EQ(d.pageRows(d.DocPageCount()).last().cells.at(0), QString::fromUtf8("物料2"));

    // The PDF holds the whole cell, piece after piece.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tall.pdf"));
    writePdf(d, path, 1, 0);
    // Without -layout the lines come out in reading order, one piece after another.
    const QString text = poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // The characters of the long cell, in their order, without those of the other texts.
    QString cellText;
    // Keeping only the characters that occur in the tall cell filters out the titles, figures and
    // other text.
    for (const QChar c : text)
        if (tall.contains(c)) cellText += c;
    EXPECT_EQ(cellText, tall) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(PageColumns, DocTallRow, ::testing::Values(1, 2));

// A PDF's first page as pdftoppm renders it, in grey.
QImage pdfPage(const QString& path) {
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    // At 72 dpi one pixel is one point. -singlefile writes just the first page, to the stem plus
    // ".png".
    poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-png"), path, stem});
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

int differingPixels(const QImage& a, const QImage& b) {
    // Returns -1 for a missing image or a size mismatch, so any greater-than check against it
    // fails.
    if (a.isNull() || a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.constScanLine(y)[x] < 128) != (b.constScanLine(y)[x] < 128)) ++n;
    return n;
}

// Names with characters beyond the Basic Multilingual Plane (CJK Extension B, as Traditional
// Chinese names use) are drawn in every body font through the fallback face: two different
// such characters print differently. A face without them prints the same empty box (or
// nothing) for both. (Qt's PDF output does not map them back to text, so the pages are
// compared as images.)
TEST(PrintDocument, CharactersBeyondTheBasicPlaneAreDrawn) {
    QTemporaryDir dir;
    for (const char* font : {"新細明體", "細明體", "標楷體"}) {
        SCOPED_TRACE(font);
        // Lays out one paragraph in the current font at 60 points, writes it to the same file each
        // time, and returns page 1 as a grey image.
        const auto pageOf = [&](const char* name) {
            PrintDocument d;
            reportSettings(d);
            d.setDocFontName(QString::fromUtf8(font));
            d.setDocFontSize(60);
            d.DocParagraph(QString::fromUtf8(name));
            d.DocEnd();
            const QString path = dir.filePath(QStringLiteral("doc.pdf"));
            writePdf(d, path, 1, 0);
            return pdfPage(path);
        };
        // Two different characters from beyond the basic plane, each followed by the same ordinary
        // character.
        const QImage first = pageOf("𠀀麵");
        const QImage second = pageOf("𠀁麵");
        const QImage ordinaryFirst = pageOf("麥麵");
        const QImage ordinarySecond = pageOf("粉麵");
        // Two ordinary characters must already differ. This is the yardstick, and it shows the
        // rendering worked.
        ASSERT_GT(differingPixels(ordinaryFirst, ordinarySecond), 0);
        // Two different glyphs differ about as much as two ordinary characters do.
        EXPECT_GT(differingPixels(first, second), differingPixels(ordinaryFirst, ordinarySecond) / 4);
    }
}

TEST(PrintDocument, WritingAPdfOfNoPagesOrToAFolderThatDoesNotExistIsAFailure) {
    PrintDocument d;
    reportSettings(d);
    d.DocEnd();
    QTemporaryDir dir;
    // A document with no pages has nothing to write, which throws.
    EXPECT_THROW(writePdf(d, dir.filePath(QStringLiteral("empty.pdf")), 1, 0), Failure);
    PrintDocument one;
    reportSettings(one);
    one.DocParagraph(QStringLiteral("x"));
    one.DocEnd();
    // A folder that does not exist cannot hold the file, which also throws.
    EXPECT_THROW(writePdf(one, dir.filePath(QStringLiteral("no/such/folder/doc.pdf")), 1, 0), Failure);
}

// Dark pixels of an image within a rectangle.
int ink(const QImage& image, const QRect& rect) {
    int n = 0;
    // Only the part of the rectangle inside the image is counted, so an edge that runs over does
    // not read outside it.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}

TEST(PrintDocument, APagePaintedToAnImageShowsTheChineseGlyphsNotBoxes) {
    PrintDocument d;
    reportSettings(d);
    d.setDocFontName(QString::fromUtf8("新細明體"));
    d.setDocFontSize(20);
    // Without a border the only ink in the cell comes from the glyphs.
    d.setDocTableBorder(0);
    d.DocAddTable(QStringLiteral("<3000;"), QString(), QString::fromUtf8("麵粉;"));
    d.DocEnd();
    const PlacedRow row = d.pageRows(1).first();
    ASSERT_EQ(row.family, QStringLiteral("AR PL UMing TW"));

    // The mapped face has the glyphs itself.
    QFont mapped(row.family);
    // QFontInfo reports the family actually resolved, which shows it is installed and not
    // substituted.
    EXPECT_EQ(QFontInfo(mapped).family(), QStringLiteral("AR PL UMing TW"));
    const QFontMetricsF metrics(mapped);
    // The glyphs come from the face itself, not from font merging.
    EXPECT_TRUE(metrics.inFontUcs4(U'麵'));
    EXPECT_TRUE(metrics.inFontUcs4(U'粉'));

    // Painted at 150 dpi, the cell has ink.
    const qreal dpi = 150;
    // At 150 dpi a portrait page is 11906 × 150 / 1440 ≈ 1240 by 16838 × 150 / 1440 ≈ 1754 pixels.
    QImage page(qRound(d.DocPageWidth() * dpi / 1440), qRound(d.DocPageHeight() * dpi / 1440), QImage::Format_RGB32);
    // 150 / 0.0254 ≈ 5906 dots per metre, so the painter sees the image as a 150-dpi device.
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    page.fill(Qt::white);
    {
        QPainter p(&page);
        d.paintPage(1, p);
    }
    // Converts twips to pixels at this resolution; 1440 twips make one inch.
    const auto px = [&](int twips) { return qRound(twips * dpi / 1440); };
    const QRect cell(px(row.box.x()), px(row.box.y()), px(row.box.width()), px(row.box.height()));
    const int glyphInk = ink(page, cell);
    // 150 dark pixels is the minimum a cell of real glyphs has to show.
    EXPECT_GT(glyphInk, 150);

    // The same text in a face without Chinese glyphs and no fallback paints replacement boxes;
    // the page does not look like that.
    QImage boxes(page.size(), QImage::Format_RGB32);
    boxes.setDotsPerMeterX(page.dotsPerMeterX());
    boxes.setDotsPerMeterY(page.dotsPerMeterY());
    boxes.fill(Qt::white);
    {
        QPainter p(&boxes);
        // Scaling by dpi / 1440 lets this painter draw in twips, like the document.
        p.scale(dpi / 1440, dpi / 1440);
        QFont latin(QStringLiteral("DejaVu Sans"));
        // In twips, 400 is 20 points, the document's size. The 60-twip shift below matches the
        // cell padding.
        latin.setPixelSize(400);
        // Turning off font merging keeps the face from borrowing glyphs, so it draws its
        // replacement boxes.
        latin.setStyleStrategy(QFont::NoFontMerging);
        p.setFont(latin);
        p.drawText(QRectF(row.cellBoxes[0]).adjusted(60, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("麵粉"));
    }
    int differing = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if ((qGray(page.pixel(x, y)) < 128) != (qGray(boxes.pixel(x, y)) < 128)) ++differing;
    // The real page must differ from the boxes by more than half its own ink.
    EXPECT_GT(differing, glyphInk / 2);
    EXPECT_GT(glyphInk, ink(boxes, cell));  // 麵 and 粉 have far more strokes than two box outlines
}

TEST(PrintDocument, PaintingTheSamePageTwiceGivesTheSameImage) {
    PrintDocument d;
    reportSettings(d);
    d.setEndDocHandler(stamp);
    section(d, 30);
    d.DocEnd();
    const auto render = [&] {
        // A fixed 600 × 850 image. The painter draws into it with whatever scaling paintPage
        // applies.
        QImage image(600, 850, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        d.paintPage(1, p);
        return image;
    };
    const QImage first = render();
    // Painting is deterministic: a second render of the same page equals the first, pixel for
    // pixel.
    EXPECT_EQ(render(), first);
    // More than 1000 dark pixels shows that the page was actually drawn into the image.
    EXPECT_GT(ink(first, first.rect()), 1000);
}

}  // namespace
