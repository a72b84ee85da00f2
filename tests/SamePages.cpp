/*
 * Compares two documents page by page over pages 1 to the page count. The placed texts and rows
 * are compared field by field, by index, so their order matters. The page's pictures are compared
 * as whole lists. Each page is then painted by both documents into white images of the same size,
 * which must match. SCOPED_TRACE tags every failure with its page.
 */
#include "SamePages.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace vrm::test {

namespace {

// Twips are 1/1440 inch, so an 11906-twip-wide page at 60 dpi is 11906*60/1440 ≈ 496 pixels. The
// dots per metre (60/0.0254 ≈ 2362) give the painter the same resolution. The white fill makes
// unpainted areas equal in both images.
QImage painted(const PrintDocument& d, int page, double dpi) {
    const QSize twips = d.pageSizeTwips();
    QImage image(qRound(twips.width() * dpi / 1440), qRound(twips.height() * dpi / 1440), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter p(&image);
    d.paintPage(page, p);
    return image;
}

}  // namespace

void expectSamePages(const PrintDocument& expected, const PrintDocument& actual, double dpi) {
    // A count mismatch stops the comparison, since the pages would not line up.
    ASSERT_EQ(actual.DocPageCount(), expected.DocPageCount());
    for (int page = 1; page <= expected.DocPageCount(); ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const QList<PlacedText> texts = expected.pageTexts(page);
        const QList<PlacedText> gotTexts = actual.pageTexts(page);
        // ASSERT returns from the function, so a count mismatch here also skips every later page.
        ASSERT_EQ(gotTexts.size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(gotTexts[i].text, texts[i].text) << "text " << i;
            EXPECT_EQ(gotTexts[i].box, texts[i].box) << "text " << i;
            EXPECT_EQ(gotTexts[i].align, texts[i].align) << "text " << i;
            EXPECT_EQ(gotTexts[i].family, texts[i].family) << "text " << i;
            EXPECT_EQ(gotTexts[i].points, texts[i].points) << "text " << i;
            EXPECT_EQ(gotTexts[i].bold, texts[i].bold) << "text " << i;
        }
        const QList<PlacedRow> rows = expected.pageRows(page);
        const QList<PlacedRow> gotRows = actual.pageRows(page);
        ASSERT_EQ(gotRows.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(gotRows[i].box, rows[i].box) << "row " << i;
            EXPECT_EQ(gotRows[i].cells, rows[i].cells) << "row " << i;
            EXPECT_EQ(gotRows[i].cellBoxes, rows[i].cellBoxes) << "row " << i;
            EXPECT_EQ(gotRows[i].cellPoints, rows[i].cellPoints) << "row " << i;
            EXPECT_EQ(gotRows[i].shade, rows[i].shade) << "row " << i;
            EXPECT_EQ(gotRows[i].header, rows[i].header) << "row " << i;
            EXPECT_EQ(gotRows[i].family, rows[i].family) << "row " << i;
            EXPECT_EQ(gotRows[i].points, rows[i].points) << "row " << i;
            EXPECT_EQ(gotRows[i].bold, rows[i].bold) << "row " << i;
        }
        EXPECT_EQ(actual.pagePictures(page), expected.pagePictures(page));
        // Image equality covers size, format and every pixel.
        EXPECT_TRUE(painted(actual, page, dpi) == painted(expected, page, dpi)) << "the painted pages differ";
    }
}

}  // namespace vrm::test
