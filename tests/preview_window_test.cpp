#include "FileNodes.h"
#include "PdfReading.h"
#include "PrintServers.h"
#include "RealX.h"
#include "TestSupport.h"
#include "XlsReader.h"

#include "platform/widgets/Grid.h"
#include "platform/document/PrintDocument.h"
#include "platform/base/Twips.h"
#include "ui/preview/PreviewView.h"
#include "sheet/XlsWidth.h"
#include "ui/preview/PreviewWindow.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "platform/text/LegacyText.h"
#include "ui/dialogs/PrinterChoiceQt.h"
#include "ui/dialogs/QtDialogs.h"
#include "ui/dialogs/MessageDialog.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vrm;

namespace {

// Keeps a global's value for the test and puts the old one back afterwards.
class ScopedGlobal {
public:
    ScopedGlobal(QString& global, const QString& value) : m_global(global), m_saved(global) { global = value; }
    ~ScopedGlobal() { m_global = m_saved; }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

private:
    QString& m_global;
    QString m_saved;
};

// A preview window for the site.
std::unique_ptr<PreviewWindow> previewFor(const Site& site) {
    auto window = std::make_unique<PreviewWindow>();
    window->setSite(site);
    return window;
}

class PreviewWindowTest : public ::testing::Test {
protected:
    vrm::test::TempInstall install;
    ScopedScriptedDialogs script;
    const Site site = [this] {
        Site s;
        s.programFolder = install.prog();
        s.programName = QStringLiteral("VRM604");
        s.customerName = QStringLiteral("測試客戶股份有限公司");
        return s;
    }();
    std::unique_ptr<PreviewWindow> window = previewFor(site);
    ReportSheet& sheet = window->sheet();

    // Builds a report of `pages` pages on the window's sheet the way the reports do, and ends it.
    void buildReport(int pages) {
        sheet.ResetPage(35);
        sheet.pageTitle = QStringLiteral("門市物料使用量報表");
        sheet.footerProgramTag = QStringLiteral("VRM604(A)");
        sheet.document.setDocOrientation(0);
        sheet.document.DocBegin();
        sheet.document.setDocFontBold(false);
        sheet.document.setDocTableSep(QStringLiteral("|;"));
        for (int p = 1; p <= pages; ++p) {
            if (p > 1) sheet.document.DocNewPage();
            sheet.document.DocParagraph(QStringLiteral("第%1頁內容").arg(p));
            sheet.addExportLine(QStringLiteral("第%1頁內容").arg(p));
        }
        sheet.document.DocEnd();
    }

    // Shows the window's sheet as a report run does, and leaves the preview at once.
    void preview() {
        window->setModalStep([](PreviewWindow&) {});
        window->showPreview();
    }

    // The free texts of a page equal to `text`.
    QList<PlacedText> textsOf(int page, const QString& text) const {
        QList<PlacedText> found;
        for (const PlacedText& t : sheet.document.pageTexts(page))
            if (t.text == text) found.append(t);
        return found;
    }
    QList<PlacedText> textsStartingWith(int page, const QString& start) const {
        QList<PlacedText> found;
        for (const PlacedText& t : sheet.document.pageTexts(page))
            if (t.text.startsWith(start)) found.append(t);
        return found;
    }
};

// --- addExportLine ------------------------------------------------------------------------------

struct FgLineCase {
    std::string name;
    QString line;
    QStringList cells;  // expected columns 0.. of the new row; the others stay empty
};

QString forty() {
    QStringList pieces;
    for (int i = 0; i < 40; ++i) pieces << QStringLiteral("c%1").arg(i);
    return pieces.join(u'|');
}
QStringList firstThirtyFive() {
    QStringList pieces;
    for (int i = 0; i < 35; ++i) pieces << QStringLiteral("c%1").arg(i);
    return pieces;
}

class PreviewWindowExportLine : public PreviewWindowTest, public ::testing::WithParamInterface<FgLineCase> {};

TEST_P(PreviewWindowExportLine, AppendsOneRowCutAtTheColumnSeparator) {
    const FgLineCase& c = GetParam();
    sheet.ResetPage(35);
    sheet.document.setDocTableSep(QStringLiteral("|;"));
    sheet.addExportLine(c.line);

    EXPECT_EQ(sheet.exportColumnSeparator(), u'|');
    EXPECT_EQ(sheet.exportRowSeparator(), u';');
    ASSERT_EQ(sheet.exportRowCount(), 1);
    ASSERT_EQ(sheet.exportColumns(), 35);
    const QStringList row = sheet.exportRow(0);
    ASSERT_LE(row.size(), 35);
    for (int col = 0; col < 35; ++col) {
        const QString expected = col < c.cells.size() ? c.cells.at(col) : QString();
        EXPECT_EQ(row.value(col), expected) << "column " << col;
    }
    EXPECT_TRUE(script->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    FrmPrint, PreviewWindowExportLine,
    ::testing::Values(FgLineCase{"EmptyLineGivesAnEmptyRow", QString(), {}},
                      FgLineCase{"PiecesBeyondTheColumnsAreDropped", forty(), firstThirtyFive()},
                      FgLineCase{"OneTrailingRowSeparatorIsDropped", QStringLiteral("a|b;"),
                                 {QStringLiteral("a"), QStringLiteral("b")}},
                      FgLineCase{"OnlyOneOfTwoRowSeparatorsIsDropped", QStringLiteral("a|b;;"),
                                 {QStringLiteral("a"), QStringLiteral("b;")}},
                      FgLineCase{"HeadingWithoutSeparatorFillsColumnZero", QStringLiteral("門市: 台北店 期間: 2026/12"),
                                 {QStringLiteral("門市: 台北店 期間: 2026/12")}},
                      FgLineCase{"LoneRowSeparatorGivesAnEmptyRow", QStringLiteral(";"), {}}),
    [](const ::testing::TestParamInfo<FgLineCase>& info) { return info.param.name; });

TEST_F(PreviewWindowTest, AddFGLineAppendsRowsInOrder) {
    sheet.ResetPage(10);
    sheet.document.setDocTableSep(QStringLiteral("|;"));
    sheet.addExportLine(QStringLiteral("標題"));
    sheet.addExportLine(QString());
    sheet.addExportLine(QStringLiteral("x|y;"));
    ASSERT_EQ(sheet.exportRowCount(), 3);
    EXPECT_EQ(sheet.exportRow(0).value(0), QStringLiteral("標題"));
    EXPECT_EQ(sheet.exportRow(1).value(0), QString());
    EXPECT_EQ(sheet.exportRow(2).value(1), QStringLiteral("y"));
}

// --- ResetPage ------------------------------------------------------------------------------

TEST_F(PreviewWindowTest, ResetPageWithoutColumnsGivesAHundredColumnsAndHidesTheExportButtons) {
    sheet.ResetPage(35);
    sheet.document.setDocTableSep(QStringLiteral("|;"));
    sheet.addExportLine(QStringLiteral("a|b"));
    preview();
    ASSERT_FALSE(window->saveCsvButton->isHidden());
    sheet.ResetPage();
    EXPECT_EQ(sheet.exportColumns(), 100);
    EXPECT_EQ(sheet.exportRowCount(), 0);
    EXPECT_FALSE(sheet.exportOffered());
    preview();
    EXPECT_TRUE(window->saveCsvButton->isHidden());
    EXPECT_TRUE(window->saveXlsButton->isHidden());
}

TEST_F(PreviewWindowTest, ResetPageWithColumnsShowsTheExportButtons) {
    EXPECT_TRUE(window->saveCsvButton->isHidden());
    EXPECT_TRUE(window->saveXlsButton->isHidden());
    sheet.ResetPage(35);
    EXPECT_EQ(sheet.exportColumns(), 35);
    EXPECT_EQ(sheet.exportRowCount(), 0);
    EXPECT_TRUE(sheet.exportOffered());
    preview();
    EXPECT_FALSE(window->saveCsvButton->isHidden());
    EXPECT_FALSE(window->saveXlsButton->isHidden());
}

TEST_F(PreviewWindowTest, ResetPageSetsTheDocumentDefaults) {
    PrintDocument& document = sheet.document;
    document.setDocPreviewPage(4);
    document.setDocTableSep(QStringLiteral("|;"));
    document.setDocMarginTop(300);
    document.setDocFontName(QStringLiteral("Tahoma"));
    document.setDocFontBold(true);
    document.setDocZoomMode(0);
    document.setDocAlign(Align::Right);
    sheet.ResetPage(10);

    EXPECT_EQ(document.DocPreviewPage(), 1);
    EXPECT_EQ(document.DocTableSep(), QStringLiteral("#;"));
    EXPECT_EQ(sheet.exportColumnSeparator(), u'#');
    EXPECT_EQ(sheet.exportRowSeparator(), u';');
    EXPECT_EQ(document.DocTableBorder(), 7);
    EXPECT_EQ(document.DocMarginTop(), 1200);
    EXPECT_EQ(document.DocMarginBottom(), 1000);
    EXPECT_EQ(document.DocFontName(), QStringLiteral("標楷體"));
    EXPECT_EQ(document.DocFontSize(), 10);
    EXPECT_FALSE(document.DocFontBold());
    EXPECT_EQ(document.DocZoom(), 80);
    EXPECT_EQ(document.DocZoomMode(), 3);
    EXPECT_EQ(document.DocAlign(), Align::Left);
}

// --- Page header and footer ----------------------------------------------------------------

TEST_F(PreviewWindowTest, EveryPageOfTwelveGetsItsHeaderAndFooter) {
    const QDateTime printed(QDate(2026, 12, 13), QTime(14, 5, 9));
    ScopedClock clock(printed);
    buildReport(12);
    ASSERT_EQ(sheet.document.DocPageCount(), 12);
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(textsOf(i, QStringLiteral("頁次:%1/12").arg(i)).size(), 1);
        EXPECT_EQ(textsOf(i, QStringLiteral("程式編號:VRM604(A)")).size(), 1);
        EXPECT_EQ(textsOf(i, site.customerName).size(), 2);  // top centre and footer centre
        EXPECT_EQ(textsOf(i, QStringLiteral("門市物料使用量報表")).size(), 1);
        EXPECT_EQ(textsOf(i, ReportSheet::printTimeText(printed)).size(), 1);
        EXPECT_EQ(sheet.document.pagePictures(i).size(), 1);
    }
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(PreviewWindowTest, PrintTimeReadsAsTheClockSays) {
    const QDateTime printed(QDate(2026, 3, 4), QTime(9, 8, 7));
    const QString text = ReportSheet::printTimeText(printed);
    EXPECT_TRUE(text.startsWith(QStringLiteral("列印時間: "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" 09:08:07"))) << text.toStdString();
}

// The print time in the general date-and-time form of Traditional Chinese (Taiwan), whatever
// the machine's locale: the short date, then the long time with 上午 or 下午 on a twelve-hour clock.
struct PrintTimeCase {
    const char* name;
    friend void PrintTo(const PrintTimeCase& c, std::ostream* os) { *os << c.name; }
    QDateTime when;
    const char* expected;
};

class PrintTimeText : public ::testing::TestWithParam<PrintTimeCase> {};

TEST_P(PrintTimeText, IsTheTraditionalChineseGeneralForm) {
    EXPECT_EQ(ReportSheet::printTimeText(GetParam().when), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Times, PrintTimeText,
    ::testing::Values(PrintTimeCase{"Morning", QDateTime(QDate(2026, 3, 4), QTime(9, 8, 7)), "列印時間: 2026/3/4 上午 09:08:07"},
                      PrintTimeCase{"Afternoon", QDateTime(QDate(2026, 12, 13), QTime(14, 12, 4)), "列印時間: 2026/12/13 下午 02:12:04"},
                      PrintTimeCase{"Midnight", QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0)), "列印時間: 2027/1/1 上午 12:00:00"},
                      PrintTimeCase{"Noon", QDateTime(QDate(2026, 7, 31), QTime(12, 0, 59)), "列印時間: 2026/7/31 下午 12:00:59"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewWindowTest, AnEmptyDocumentIsNotStamped) {
    sheet.ResetPage();
    sheet.document.DocBegin();
    sheet.document.DocEnd();
    EXPECT_EQ(sheet.document.DocPageCount(), 0);
    EXPECT_TRUE(script->boxes.isEmpty());
    EXPECT_TRUE(vrm::test::readAll(install.errFile()).isEmpty());
}

TEST_F(PreviewWindowTest, HeaderAndFooterSitWhereTheMarginsSay) {
    buildReport(2);
    const PrintDocument& document = sheet.document;
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const QList<PlacedText> time = textsStartingWith(i, QStringLiteral("列印時間: "));
        ASSERT_EQ(time.size(), 1);
        EXPECT_EQ(time[0].box.top(), 900);
        EXPECT_EQ(time[0].align, 2);
        EXPECT_TRUE(time[0].bold);
        EXPECT_EQ(time[0].points, 8);

        const int footerY = document.DocPageHeight() - 1000 + 150;
        const QList<PlacedText> prog = textsOf(i, QStringLiteral("程式編號:VRM604(A)"));
        const QList<PlacedText> page = textsOf(i, QStringLiteral("頁次:%1/2").arg(i));
        ASSERT_EQ(prog.size(), 1);
        ASSERT_EQ(page.size(), 1);
        EXPECT_EQ(prog[0].box.top(), footerY);
        EXPECT_EQ(prog[0].box.left(), document.DocMarginLeft());
        EXPECT_EQ(prog[0].align, 0);
        EXPECT_EQ(page[0].box.top(), footerY);
        EXPECT_EQ(page[0].align, 2);

        const QList<PlacedText> title = textsOf(i, QStringLiteral("門市物料使用量報表"));
        ASSERT_EQ(title.size(), 1);
        EXPECT_EQ(title[0].box.top(), 700);
        EXPECT_EQ(title[0].points, 15);
        EXPECT_EQ(title[0].align, 1);

        const QList<QRect> pictures = document.pagePictures(i);
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(pictures[0].topLeft(), QPoint(800, 500));
        const QSize logo = sheet.logoSizeTwips();
        EXPECT_EQ(logo, QSize(480, 480));
        // The document keeps the rectangle by its two corners.
        EXPECT_EQ(pictures[0].bottomRight(), QPoint(800 + logo.width(), 500 + logo.height()));
    }
}

// --- Logo -------------------------------------------------------------------------------------

TEST_F(PreviewWindowTest, TheLogoFileReplacesTheBuiltInPicture) {
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(3780);
    const QString path = install.root() + QStringLiteral("/logo.png");
    ASSERT_TRUE(picture.save(path));
    Site withLogo = site;
    withLogo.logoFile = path;
    PreviewWindow w;
    w.setSite(withLogo);
    EXPECT_EQ(w.sheet().logo.size(), QSize(64, 40));
    EXPECT_EQ(w.sheet().logoSizeTwips(), QSize(960, 600));
}

TEST_F(PreviewWindowTest, AMissingOrUnreadableLogoKeepsTheBuiltInPicture) {
    EXPECT_EQ(sheet.logo.size(), QSize(32, 32));
    const QString bad = install.root() + QStringLiteral("/logo.bmp");
    vrm::test::writeFile(bad, "not a picture");
    for (const QString& path : QStringList{QString(install.root() + QStringLiteral("/none.png")), bad}) {
        Site withLogo = site;
        withLogo.logoFile = path;
        PreviewWindow w;
        w.setSite(withLogo);
        EXPECT_EQ(w.sheet().logo.size(), QSize(32, 32));
    }
    EXPECT_TRUE(script->boxes.isEmpty());
}

// A LogoFile that became a FIFO after the start is never waited on nor read: the built-in
// picture stays.
TEST_F(PreviewWindowTest, ALogoThatIsAFifoIsNotReadAndKeepsTheBuiltInPicture) {
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const QString path = install.root() + QStringLiteral("/logo.png");
    vrm::test::FifoPeer fifo(path, vrm::test::FifoPeer::Side::Writes, png);
    ASSERT_TRUE(fifo.made());
    Site withLogo = site;
    withLogo.logoFile = path;
    PreviewWindow w;
    w.setSite(withLogo);
    fifo.finish();
    EXPECT_EQ(w.sheet().logo.size(), QSize(32, 32));
}

// --- Window -----------------------------------------------------------------------------------

TEST_F(PreviewWindowTest, WindowShowsItsButtonBar) {
    PreviewWindow& w = *window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("報表預覽畫面"));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_EQ(w.buttonBar->height(), twipsToPixels(600));
    struct Button {
        QPushButton* button;
        int left;
        QString caption;
        QString tip;
    };
    const std::vector<Button> buttons{
        {w.choosePrinterButton, 90, QStringLiteral("指定印表機"), {}},
        {w.firstPageButton, 1950, {}, QStringLiteral("第一頁")},
        {w.previousPageButton, 2520, {}, QStringLiteral("上一頁")},
        {w.nextPageButton, 3180, {}, QStringLiteral("下一頁")},
        {w.lastPageButton, 3750, {}, QStringLiteral("最後一頁")},
        {w.saveXlsButton, 4440, QStringLiteral("存檔XLS"), {}},
        {w.saveCsvButton, 5460, QStringLiteral("存檔CSV"), {}},
        {w.printPageButton, 6420, QStringLiteral("列印本頁"), {}},
        {w.printButton, 7575, QStringLiteral("&P 列印"), {}},
        {w.exitButton, 9150, QStringLiteral("離開"), {}},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.button->objectName().toStdString());
        EXPECT_EQ(b.button->parentWidget(), w.buttonBar);
        EXPECT_EQ(b.button->x(), twipsToPixels(b.left));
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->toolTip(), b.tip);
        if (b.caption.isEmpty()) {
            EXPECT_FALSE(b.button->icon().isNull());
        }
    }
    // The window shows the sheet's pages and nothing else of it: no grid of its export lines.
    EXPECT_EQ(w.findChild<Grid*>(), nullptr);
}

TEST_F(PreviewWindowTest, TheOneWindowIsMadeOnce) {
    PreviewWindow& first = previewWindow();
    EXPECT_EQ(&previewWindow(), &first);
}

TEST_F(PreviewWindowTest, ClickingTheFreeBarTwiceReturnsToTheFittedView) {
    PreviewWindow& w = *window;
    w.sheet().ResetPage(35);
    w.show();
    ASSERT_EQ(w.sheet().document.DocZoomMode(), 3);
    const QPoint free(twipsToPixels(1900), 2);
    ASSERT_EQ(w.buttonBar->childAt(free), nullptr);
    QTest::mouseClick(w.buttonBar, Qt::LeftButton, {}, free);
    EXPECT_EQ(w.sheet().document.DocZoomMode(), 0);
    EXPECT_DOUBLE_EQ(w.pageView->scale(), 0.8 / kTwipsPerPixel);
    QTest::mouseClick(w.buttonBar, Qt::LeftButton, {}, free);
    EXPECT_EQ(w.sheet().document.DocZoomMode(), 3);
    w.hide();
}

TEST_F(PreviewWindowTest, ClickingAButtonDoesNotToggleTheZoom) {
    sheet.ResetPage(35);
    window->show();
    QTest::mouseClick(window->firstPageButton, Qt::LeftButton);
    EXPECT_EQ(sheet.document.DocZoomMode(), 3);
    window->hide();
}

TEST_F(PreviewWindowTest, PageButtonsMoveThroughTheDocument) {
    buildReport(12);
    PreviewWindow& w = *window;
    EXPECT_EQ(w.sheet().document.DocPreviewPage(), 1);
    QTest::mouseClick(w.lastPageButton, Qt::LeftButton);
    EXPECT_EQ(w.sheet().document.DocPreviewPage(), 12);
    QTest::mouseClick(w.nextPageButton, Qt::LeftButton);
    EXPECT_EQ(w.sheet().document.DocPreviewPage(), 12);
    QTest::mouseClick(w.previousPageButton, Qt::LeftButton);
    EXPECT_EQ(w.sheet().document.DocPreviewPage(), 11);
    QTest::mouseClick(w.firstPageButton, Qt::LeftButton);
    EXPECT_EQ(w.sheet().document.DocPreviewPage(), 1);
    QTest::mouseClick(w.previousPageButton, Qt::LeftButton);
    EXPECT_EQ(w.sheet().document.DocPreviewPage(), 1);
    QTest::mouseClick(w.nextPageButton, Qt::LeftButton);
    EXPECT_EQ(w.sheet().document.DocPreviewPage(), 2);
}

// --- Page buttons and printing --------------------------------------------------------------

TEST_F(PreviewWindowTest, OnAOnePageDocumentEveryPageButtonLeavesPageOne) {
    buildReport(1);
    PreviewWindow& w = *window;
    for (QPushButton* b : {w.firstPageButton, w.previousPageButton, w.nextPageButton, w.lastPageButton}) {
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(w.sheet().document.DocPreviewPage(), 1) << b->objectName().toStdString();
    }
    EXPECT_TRUE(script->boxes.isEmpty());
}

class PreviewWindowPrinting : public PreviewWindowTest {
protected:
    QTemporaryDir out;
    QString pdf = out.filePath(QStringLiteral("printed.pdf"));

    void printTo(const QString& path) {
        window->printer().setOutputFormat(QPrinter::PdfFormat);
        window->printer().setOutputFileName(path);
    }
};

TEST_F(PreviewWindowPrinting, PrintPageOnPageThreeOfTwelvePrintsExactlyThatPage) {
    buildReport(12);
    printTo(pdf);
    QTest::mouseClick(window->nextPageButton, Qt::LeftButton);
    QTest::mouseClick(window->nextPageButton, Qt::LeftButton);
    ASSERT_EQ(sheet.document.DocPreviewPage(), 3);
    QTest::mouseClick(window->printPageButton, Qt::LeftButton);
    ASSERT_EQ(test::pdfPages(pdf), 1);
    const QString text = test::pdfPageText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("頁次:3/12"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第3頁內容"))) << text.toStdString();
    EXPECT_TRUE(script->printerChoices.isEmpty());
    EXPECT_TRUE(script->boxes.isEmpty());
    EXPECT_EQ(sheet.document.DocPreviewPage(), 3);
}

TEST_F(PreviewWindowPrinting, PrintSendsEveryPageAndEnablesTheButtonAgain) {
    buildReport(12);
    printTo(pdf);
    QTest::mouseClick(window->printButton, Qt::LeftButton);
    ASSERT_EQ(test::pdfPages(pdf), 12);
    for (int i : {1, 7, 12}) {
        SCOPED_TRACE(i);
        const QString text = test::pdfPageText(pdf, i);
        EXPECT_TRUE(text.contains(QStringLiteral("頁次:%1/12").arg(i))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("第%1頁內容").arg(i))) << text.toStdString();
    }
    EXPECT_TRUE(window->printButton->isEnabled());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(script->printerChoices.isEmpty());
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(PreviewWindowPrinting, SetupPrinterOnAnEmptyDocumentAsksNothingAndPrintsNothing) {
    sheet.ResetPage();
    sheet.document.DocBegin();
    sheet.document.DocEnd();
    printTo(pdf);
    script->printer(window->printer().printerName());
    QTest::mouseClick(window->choosePrinterButton, Qt::LeftButton);
    EXPECT_TRUE(script->printerChoices.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(PreviewWindowPrinting, CancellingThePrinterChoicePrintsNothing) {
    buildReport(3);
    printTo(pdf);
    script->printer(std::nullopt);
    QTest::mouseClick(window->choosePrinterButton, Qt::LeftButton);
    EXPECT_EQ(script->printerChoices.size(), 1);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(script->boxes.isEmpty());
}

// A printer that cannot print (no name, as printing to a file left it, or a printer the
// system does not have) is reported under the button's label and never replaces the printer
// that works: the next print still comes out on it.
class SetupPrinterRefused : public PreviewWindowPrinting, public ::testing::WithParamInterface<const char*> {};

TEST_P(SetupPrinterRefused, KeepsTheWorkingPrinter) {
    buildReport(3);
    printTo(pdf);
    script->printer(QString::fromUtf8(GetParam()));
    QTest::mouseClick(window->choosePrinterButton, Qt::LeftButton);
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_TRUE(script->boxes.at(0).text.contains(QStringLiteral("cmdSetupPrinter_Click"))) << script->boxes.at(0).text.toStdString();
    EXPECT_TRUE(script->boxes.at(0).text.contains(QStringLiteral("沒有印表機"))) << script->boxes.at(0).text.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    QTest::mouseClick(window->printButton, Qt::LeftButton);
    QTest::mouseClick(window->nextPageButton, Qt::LeftButton);
    EXPECT_EQ(test::pdfPages(pdf), 3);
    EXPECT_EQ(script->boxes.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Printers, SetupPrinterRefused, ::testing::Values("", "沒有這台印表機"));

TEST_F(PreviewWindowPrinting, AFailedPrintAnsweredYesGoesOnAndEnablesTheButton) {
    buildReport(2);
    printTo(out.filePath(QStringLiteral("missing/printed.pdf")));
    script->answer(MsgAnswer::Yes);
    QTest::mouseClick(window->printButton, Qt::LeftButton);
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_TRUE(script->boxes.at(0).text.contains(QStringLiteral("cmdPrint_Click"))) << script->boxes.at(0).text.toStdString();
    EXPECT_EQ(script->boxes.at(0).buttons, MsgButtons::YesNo);
    EXPECT_TRUE(window->printButton->isEnabled());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PreviewWindowPrinting, AFailedPrintAnsweredNoLeavesTheButtonDisabledAndTheHourglass) {
    buildReport(2);
    printTo(out.filePath(QStringLiteral("missing/printed.pdf")));
    script->answer(MsgAnswer::No);
    QTest::mouseClick(window->printButton, Qt::LeftButton);
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_FALSE(window->printButton->isEnabled());
    EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
    sheet.ResetPage(35);
    EXPECT_FALSE(window->printButton->isEnabled());
}

TEST_F(PreviewWindowPrinting, AFailedPrintPageIsReportedUnderItsLabel) {
    buildReport(2);
    printTo(out.filePath(QStringLiteral("missing/printed.pdf")));
    QTest::mouseClick(window->printPageButton, Qt::LeftButton);
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_TRUE(script->boxes.at(0).text.contains(QStringLiteral("cmdPrintPage_Click")))
        << script->boxes.at(0).text.toStdString();
    EXPECT_EQ(sheet.document.DocPreviewPage(), 1);
}

// --- Print failures in the user's words ----------------------------------------------------

// The three printing buttons as a user meets a printer that cannot print: each says the cause
// in the program's words under its own label and code, and the print system's own words go
// to the error log only.
struct PrintButtonCase {
    const char* name;
    friend void PrintTo(const PrintButtonCase& c, std::ostream* os) { *os << c.name; }
    QPushButton* PreviewWindow::*button;
    const char* label;
    MsgButtons buttons;  // 列印 asks whether to go on
};

const PrintButtonCase kPrintButtons[] = {
    {"Print", &PreviewWindow::printButton, "cmdPrint_Click", MsgButtons::YesNo},
    {"PrintPage", &PreviewWindow::printPageButton, "cmdPrintPage_Click", MsgButtons::OK},
    {"SetupPrinter", &PreviewWindow::choosePrinterButton, "cmdSetupPrinter_Click", MsgButtons::OK},
};

class PrintFailureInWords : public PreviewWindowTest, public ::testing::WithParamInterface<PrintButtonCase> {
protected:
    ScopedGlobal errFile{gErrFile, install.errFile()};

    // Clicks the button, the printer selection choosing `chosen`, and answers No where asked.
    void click(const QString& chosen) {
        script->printer(chosen);
        script->answer(MsgAnswer::No);
        QTest::mouseClick(window.get()->*GetParam().button, Qt::LeftButton);
    }
    // The box's message part (its fourth line, without the five blanks).
    QString shownCause() {
        const QStringList lines = script->boxes.at(0).text.split(u'\n');
        return lines.size() > 3 ? lines.at(3).trimmed() : QString();
    }
    QString errorLog() const { return fromCp950(test::readAll(install.errFile())); }
    void expectReported(const QString& cause, const QString& systemReason) {
        ASSERT_EQ(script->boxes.size(), 1);
        const MessageBoxRequest& box = script->boxes.at(0);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("處理程序: (%1)\n執行錯誤, 代碼:  57\n").arg(QLatin1StringView(GetParam().label))))
            << box.text.toStdString();
        EXPECT_EQ(box.buttons, GetParam().buttons);
        EXPECT_EQ(shownCause(), cause) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(systemReason)) << box.text.toStdString();
        const QString log = errorLog();
        EXPECT_TRUE(log.contains(QStringLiteral("處理程序: (%1)").arg(QLatin1StringView(GetParam().label)))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("     ") + cause + QStringLiteral(" (系統訊息: "))) << log.toStdString();
        EXPECT_TRUE(log.contains(systemReason)) << log.toStdString();
    }
};

TEST_P(PrintFailureInWords, NoPrinterOnTheSystemSaysSo) {
    const test::NoPrintServer none;
    buildReport(2);
    click(QString());
    // No print server answers: libcups says why, in its words.
    expectReported(QStringLiteral("沒有印表機"), QStringLiteral("CUPS"));
    EXPECT_EQ(window->printButton->isEnabled(), GetParam().button != &PreviewWindow::printButton);
}

TEST_P(PrintFailureInWords, APrinterWhoseQueueRefusesJobsSaysSo) {
    const QString refusing = test::refusingTestPrinter();
    if (refusing.isEmpty()) GTEST_SKIP() << "no CUPS test server on this machine";
    buildReport(2);
    applyPrinterChoice(window->printer(), {refusing});
    click(refusing);
    expectReported(QStringLiteral("印表機「%1」不接受列印工作").arg(refusing), QStringLiteral("is not accepting jobs"));
    EXPECT_EQ(window->printButton->isEnabled(), GetParam().button != &PreviewWindow::printButton);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PrintFailureInWords, ::testing::ValuesIn(kPrintButtons),
                         [](const auto& info) { return std::string(info.param.name); });

// One page of a PDF file as pdftoppm renders it, in grey at a low resolution.
QImage pdfPageImage(const QString& path, int page) {
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-r"), QStringLiteral("72"),
                                         QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                                         QStringLiteral("-png"), path, stem});
    if (!p.waitForFinished() || p.exitCode() != 0) return {};
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// How much of the ink that only `reference` has, and `other` lacks, the printed page has too
// (within a pixel, since two routes may place a glyph a pixel apart): near 1 when the printed
// page is the reference page, near 0 when it is the other one. Sizes must agree, otherwise 0.
double inkShared(const QImage& printed, const QImage& reference, const QImage& other) {
    if (printed.isNull() || printed.size() != reference.size() || reference.size() != other.size()) return 0.0;
    const auto ink = [](uchar grey) { return grey < 128; };
    const auto inkNear = [&](int x, int y) {
        for (int yy = std::max(0, y - 1); yy <= std::min(printed.height() - 1, y + 1); ++yy)
            for (int xx = std::max(0, x - 1); xx <= std::min(printed.width() - 1, x + 1); ++xx)
                if (ink(printed.constScanLine(yy)[xx])) return true;
        return false;
    };
    qint64 telling = 0, shared = 0;
    for (int y = 0; y < printed.height(); ++y)
        for (int x = 0; x < printed.width(); ++x)
            if (ink(reference.constScanLine(y)[x]) && !ink(other.constScanLine(y)[x])) {
                ++telling;
                if (inkNear(x, y)) ++shared;
            }
    return telling == 0 ? 0.0 : double(shared) / double(telling);
}

// Through CUPS to the virtual PDF printer that scripts/test sets up where cupsd can run: the
// printer is chosen as a user would choose it, and the job comes out as a PDF file of cups-pdf.
// cups-pdf draws the glyphs as outlines, so its pages are compared with the same pages printed
// straight to a PDF file.
TEST_F(PreviewWindowPrinting, SetupPrinterPrintsThroughCupsOnAVirtualPdfPrinter) {
    const test::CupsTestPrinter cups;
    const QString printerName = cups.name();
    if (printerName.isEmpty()) GTEST_SKIP() << "no CUPS test server on this machine";

    ScopedClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
    buildReport(12);
    printTo(pdf);
    QTest::mouseClick(window->printButton, Qt::LeftButton);
    ASSERT_EQ(test::pdfPages(pdf), 12);
    window->printer().setOutputFileName(QString());  // back to a printer, as a user's preview has

    script->printer(PrinterChoice{printerName, 1, false, int(QPrinter::DuplexNone), true, true});
    QTest::mouseClick(window->choosePrinterButton, Qt::LeftButton);
    ASSERT_EQ(script->printerChoices.size(), 1);
    EXPECT_TRUE(script->boxes.isEmpty());
    EXPECT_EQ(window->printer().printerName(), printerName);
    EXPECT_EQ(window->printer().outputFormat(), QPrinter::NativeFormat);
    // What the selection offers besides the printer is kept for the later prints.
    EXPECT_FALSE(window->printer().collateCopies());
    EXPECT_EQ(window->printer().colorMode(), QPrinter::GrayScale);
    EXPECT_EQ(window->printer().pageOrder(), QPrinter::LastPageFirst);

    const QString printed = cups.waitForPrintedPdf();
    ASSERT_FALSE(printed.isEmpty()) << "no PDF came out of the CUPS printer";
    ASSERT_EQ(test::pdfPages(printed), 12);
    for (int i : {1, 12}) {
        SCOPED_TRACE(i);
        const QImage page = pdfPageImage(printed, i);
        const double same = inkShared(page, pdfPageImage(pdf, i), pdfPageImage(pdf, 13 - i));
        const double other = inkShared(page, pdfPageImage(pdf, 13 - i), pdfPageImage(pdf, i));
        EXPECT_GT(same, 0.9);
        EXPECT_LT(other, 0.75);
    }
}

// Qt's printer selection as the preview opens it: the printer and the copies are offered and
// come back; printing to a file and a page range, which printing would not honour, are not.
TEST(PrinterSelection, OffersOnlyWhatPrintingHonours) {
    const test::CupsTestPrinter cups;
    if (cups.name().isEmpty()) GTEST_SKIP() << "no CUPS test server on this machine";
    QStringList printers;
    bool pageRangeOffered = true;
    bool copiesOffered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* list = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
            for (int i = 0; i < list->count(); ++i) printers << list->itemText(i);
        if (auto* range = dialog->findChild<QWidget*>(QStringLiteral("gbPrintRange"))) pageRangeOffered = !range->isHidden() && range->isEnabled();
        if (auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"))) {
            copiesOffered = !copies->isHidden() && copies->isEnabled();
            copies->setValue(3);
        }
        if (auto* reverse = dialog->findChild<QCheckBox*>(QStringLiteral("reverse"))) reverse->setChecked(true);
        dialog->accept();
    });
    QtDialogs qt;
    const std::optional<PrinterChoice> chosen = qt.choosePrinter({cups.name()});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, cups.name());
    EXPECT_EQ(chosen->copies, 3);
    EXPECT_TRUE(chosen->lastPageFirst);
    EXPECT_TRUE(printers.contains(cups.name())) << printers.join(u',').toStdString();
    EXPECT_EQ(printers.filter(QStringLiteral("PDF")).filter(QStringLiteral("File"), Qt::CaseInsensitive), QStringList())
        << printers.join(u',').toStdString();
    EXPECT_FALSE(pageRangeOffered);
    EXPECT_TRUE(copiesOffered);
}

// --- Export buttons ----------------------------------------------------------------------

class PreviewWindowExport : public PreviewWindowTest {
protected:
    QTemporaryDir out;
};

TEST_F(PreviewWindowExport, SaveDocProposesTheTitleAndWritesTheChosenFile) {
    buildReport(3);
    preview();
    const QString path = out.filePath(QStringLiteral("月報.csv"));
    script->saveAs(path);
    QTest::mouseClick(window->saveCsvButton, Qt::LeftButton);
    ASSERT_EQ(script->saveRequests.size(), 1);
    EXPECT_EQ(script->saveRequests.at(0).proposed, QStringLiteral("門市物料使用量報表"));
    EXPECT_EQ(script->saveRequests.at(0).filter, QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|"));
    EXPECT_EQ(QString::fromUtf8(test::readAll(path).mid(3)),
              QStringLiteral("第1頁內容") + QString(34, u',') + QStringLiteral("\r\n") +
                  QStringLiteral("第2頁內容") + QString(34, u',') + QStringLiteral("\r\n") + QStringLiteral("第3頁內容") +
                  QString(34, u',') + QStringLiteral("\r\n"));
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(PreviewWindowExport, CancellingTheDialogWritesNothing) {
    buildReport(1);
    preview();
    sheet.pageTitle.clear();
    script->saveAs(std::nullopt).saveAs(std::nullopt);
    QTest::mouseClick(window->saveCsvButton, Qt::LeftButton);
    QTest::mouseClick(window->saveXlsButton, Qt::LeftButton);
    ASSERT_EQ(script->saveRequests.size(), 2);
    EXPECT_EQ(script->saveRequests.at(0).proposed, QStringLiteral("VRM604報表輸出"));
    EXPECT_EQ(script->saveRequests.at(1).proposed, QStringLiteral("VRM604報表輸出"));
    EXPECT_EQ(script->saveRequests.at(1).filter, QStringLiteral("xls檔案(*.xls)|*.xls|所有檔案|*.*|"));
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(PreviewWindowExport, SaveXlsWritesAWorkbookOfTheExportLines) {
    buildReport(3);
    preview();
    const QString path = out.filePath(QStringLiteral("月報.xls"));
    script->saveAs(path);
    QTest::mouseClick(window->saveXlsButton, Qt::LeftButton);
    QString error;
    const std::optional<QList<test::XlsSheet>> book = test::readWithXlrd(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->size(), 1);
    ASSERT_EQ(book->at(0).rows.size(), 4);
    EXPECT_EQ(book->at(0).rows.at(3).value(0), QStringLiteral("第3頁內容"));
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(PreviewWindowExport, AFailedCsvWriteIsReportedUnderItsLabel) {
    buildReport(1);
    preview();
    script->saveAs(out.filePath(QStringLiteral("missing/report.csv")));
    QTest::mouseClick(window->saveCsvButton, Qt::LeftButton);
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_TRUE(script->boxes.at(0).text.contains(QStringLiteral("frmPrint_cmdSaveDoc_Click")))
        << script->boxes.at(0).text.toStdString();
}

// --- Where the save dialogs start, what they offer, what the preview says after a save ------

// The save dialogs start in the folder the user last saved an export to, kept in the user's
// settings store: for the other button, and for a new window (as the next run of the program
// makes) reading the same store.
TEST_F(PreviewWindowExport, TheSaveDialogsStartInTheFolderLastSavedTo) {
    buildReport(1);
    preview();
    const QString before = QDir::currentPath();
    QDir(out.path()).mkpath(QStringLiteral("月報"));
    const QString folder = out.filePath(QStringLiteral("月報"));
    script->saveAs(folder + QStringLiteral("/a.csv")).saveAs(std::nullopt);
    QTest::mouseClick(window->saveCsvButton, Qt::LeftButton);
    QTest::mouseClick(window->saveXlsButton, Qt::LeftButton);
    ASSERT_EQ(script->saveRequests.size(), 2);
    // Before any save: the current folder, where the dialogs always started.
    EXPECT_EQ(script->saveRequests.at(0).startFolder, before);
    EXPECT_EQ(script->saveRequests.at(1).startFolder, folder);
    EXPECT_TRUE(script->boxes.isEmpty());

    window.reset();
    PreviewWindow next;
    next.setSite(site);
    next.sheet().ResetPage(35);
    next.sheet().document.DocBegin();
    next.sheet().document.DocParagraph(QStringLiteral("內容"));
    next.sheet().addExportLine(QStringLiteral("內容"));
    next.sheet().document.DocEnd();
    next.setModalStep([](PreviewWindow&) {});
    next.showPreview();
    script->saveAs(std::nullopt);
    QTest::mouseClick(next.saveXlsButton, Qt::LeftButton);
    ASSERT_EQ(script->saveRequests.size(), 3);
    EXPECT_EQ(script->saveRequests.at(2).startFolder, folder);
}

// A cancelled dialog remembers nothing; a remembered folder that is gone gives way to the
// current folder.
TEST_F(PreviewWindowExport, AFolderThatIsGoneGivesWayToTheCurrentFolder) {
    buildReport(1);
    preview();
    QDir(out.path()).mkpath(QStringLiteral("gone"));
    const QString gone = out.filePath(QStringLiteral("gone"));
    script->saveAs(gone + QStringLiteral("/a.xls")).saveAs(std::nullopt).saveAs(std::nullopt).saveAs(std::nullopt);
    QTest::mouseClick(window->saveXlsButton, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(gone + QStringLiteral("/a.xls")));
    QTest::mouseClick(window->saveCsvButton, Qt::LeftButton);  // cancelled
    QTest::mouseClick(window->saveCsvButton, Qt::LeftButton);
    ASSERT_EQ(script->saveRequests.size(), 3);
    EXPECT_EQ(script->saveRequests.at(1).startFolder, gone);
    EXPECT_EQ(script->saveRequests.at(2).startFolder, gone);

    ASSERT_TRUE(QDir(gone).removeRecursively());
    QTest::mouseClick(window->saveCsvButton, Qt::LeftButton);
    ASSERT_EQ(script->saveRequests.size(), 4);
    EXPECT_EQ(script->saveRequests.at(3).startFolder, QDir::currentPath());
    EXPECT_TRUE(script->boxes.isEmpty());
}

// After a save the preview's bar says where the file went; a cancelled dialog says nothing.
struct SavedNoteCase {
    const char* name;
    friend void PrintTo(const SavedNoteCase& c, std::ostream* os) { *os << c.name; }
    QPushButton* PreviewWindow::*button;
    const char* file;
};

class PreviewWindowSavedNote : public PreviewWindowExport, public ::testing::WithParamInterface<SavedNoteCase> {};

TEST_P(PreviewWindowSavedNote, TellsWhereTheFileWent) {
    buildReport(2);
    preview();
    const QString path = out.filePath(QString::fromUtf8(GetParam().file));
    script->saveAs(std::nullopt).saveAs(path);
    QTest::mouseClick(window.get()->*GetParam().button, Qt::LeftButton);
    EXPECT_FALSE(window->buttonBar->statusText().contains(QStringLiteral("已存檔"))) << window->buttonBar->statusText().toStdString();
    QTest::mouseClick(window.get()->*GetParam().button, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(window->buttonBar->statusText(), QStringLiteral("第 1 / 2 頁  %1%  已存檔: %2").arg(qRound(window->pageView->percent())).arg(path));
    // It stays while the user moves about the pages.
    QTest::mouseClick(window->nextPageButton, Qt::LeftButton);
    EXPECT_TRUE(window->buttonBar->statusText().endsWith(QStringLiteral("已存檔: ") + path)) << window->buttonBar->statusText().toStdString();
    EXPECT_TRUE(script->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, PreviewWindowSavedNote,
                         ::testing::Values(SavedNoteCase{"Csv", &PreviewWindow::saveCsvButton, "月報.csv"},
                                           SavedNoteCase{"Xls", &PreviewWindow::saveXlsButton, "月報.xls"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file types as Qt's save dialog offers them: each once, in the program's words, though the
// filter texts repeat their patterns in their descriptions.
struct FileTypesCase {
    const char* name;
    friend void PrintTo(const FileTypesCase& c, std::ostream* os) { *os << c.name; }
    const char* filter;
    QStringList shown;
};

class SaveDialogFileTypes : public ::testing::TestWithParam<FileTypesCase> {};

TEST_P(SaveDialogFileTypes, AreEachShownOnce) {
    const QTemporaryDir folder;
    QStringList offered;
    QString startedIn;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i) offered << types->itemText(i);
        startedIn = dialog->directory().absolutePath();
        dialog->reject();
    });
    QtDialogs qt;
    EXPECT_EQ(qt.saveFileName(QStringLiteral("月報"), QString::fromUtf8(GetParam().filter), folder.path()), std::nullopt);
    EXPECT_EQ(offered, GetParam().shown);
    EXPECT_EQ(startedIn, folder.path());
}

INSTANTIATE_TEST_SUITE_P(
    Filters, SaveDialogFileTypes,
    ::testing::Values(FileTypesCase{"Csv", "csv檔案(*.csv)|*.csv|所有檔案|*.*|",
                                    {QStringLiteral("CSV 檔 (*.csv)"), QStringLiteral("所有檔案 (*)")}},
                      FileTypesCase{"Xls", "xls檔案(*.xls)|*.xls|所有檔案|*.*|",
                                    {QStringLiteral("Excel 97-2003 活頁簿 (*.xls)"), QStringLiteral("所有檔案 (*)")}},
                      // A type the program has no words of its own for keeps its description, its
                      // pattern written once.
                      FileTypesCase{"Other", "文字檔(*.txt)|*.txt|PDF 文件|*.pdf;*.PDF|",
                                    {QStringLiteral("文字檔 (*.txt)"), QStringLiteral("PDF 文件 (*.pdf *.PDF)")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The save dialog is Qt's own, whose texts the program's start puts in Traditional Chinese (a
// desktop's dialog would speak the desktop's language), and its file list gives modification
// times as the program writes them, not in the system locale's form ("13 Dec 2026 ...").
TEST(SaveDialogFileList, GivesModificationTimesAsTheProgramWritesThem) {
    const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("上月.csv"));
    test::writeFile(file, "a,b\r\n");
    const QDateTime modified(QDate(2026, 11, 30), QTime(17, 45, 12));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    bool own = false;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        own = dialog->testOption(QFileDialog::DontUseNativeDialog);
        if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            EXPECT_TRUE(QTest::qWaitFor([&] {
                // The list is read in the background: the file shows once it has been read.
                const QModelIndexList found = list->model()->match(list->model()->index(0, 0, list->rootIndex()),
                                                                   Qt::DisplayRole, QStringLiteral("上月.csv"), 1,
                                                                   Qt::MatchExactly);
                if (found.isEmpty()) return false;
                shown = found.at(0).siblingAtColumn(3).data(Qt::DisplayRole).toString();
                return true;
            }));
        }
        dialog->reject();
    });
    QtDialogs qt;
    EXPECT_EQ(qt.saveFileName(QStringLiteral("月報"), QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|"), folder.path()),
              std::nullopt);
    EXPECT_TRUE(own);
    EXPECT_EQ(shown, QStringLiteral("2026/11/30 下午 05:45:12"));
}

struct XlsWidthCase {
    int days;
    bool withTemplate;
};

class PreviewWindowXlsWidth : public PreviewWindowExport, public ::testing::WithParamInterface<XlsWidthCase> {
protected:
    // A day report over `days` days on the window's sheet, shown in the preview.
    void previewDayReport(int days) {
        sheet.ResetPage(dayExportColumns(days));
        sheet.pageTitle = QStringLiteral("總部應收帳款月報(A)");
        sheet.document.DocBegin();
        sheet.document.setDocTableSep(QStringLiteral("|;"));
        for (const QString& line : test::dayReportLines(days)) {
            sheet.document.DocParagraph(line);
            sheet.addExportLine(line);
        }
        sheet.document.DocEnd();
        preview();
    }
};

// 252 days fill the 256 columns of a sheet. A longer period is told at once, before a file
// name is asked for; the earlier workbook stays, and the CSV still takes every column.
TEST_P(PreviewWindowXlsWidth, SaveXlsTellsAPeriodTooLongBeforeAskingForAName) {
    const auto [days, withTemplate] = GetParam();
    if (withTemplate) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VRM_FIXTURES_DIR "/Report-xlwt.xls"), install.prog() + QStringLiteral("/Report.xls")));
    }
    previewDayReport(days);
    const QString path = out.filePath(QStringLiteral("月報.xls"));
    test::writeFile(path, "earlier");
    const bool fits = days <= 252;
    // A refused export asks for no name: a dialog it showed would be cancelled, unscripted.
    if (fits) script->saveAs(path);
    QTest::mouseClick(window->saveXlsButton, Qt::LeftButton);
    EXPECT_TRUE(script->boxes.isEmpty());
    if (fits) {
        EXPECT_TRUE(script->sures.isEmpty());
        const std::optional<QList<test::XlsSheet>> book = test::readWithXlrd(path);
        ASSERT_TRUE(book && !book->isEmpty());
        const QStringList material = book->at(0).rows.value(book->at(0).rows.size() - 1);
        ASSERT_EQ(material.size(), 256);
        EXPECT_EQ(material.last(), QStringLiteral("3,465"));
        return;
    }
    ASSERT_EQ(script->sures.size(), 1);
    EXPECT_EQ(script->sures.at(0).msg, QStringLiteral("Excel 97-2003 工作表最多 256 欄: 日報表最多 252 天, 本報表 %1 天, "
                                                      "無法存成 XLS. 請縮短統計期間, 或存成 CSV.").arg(days));
    EXPECT_EQ(script->sures.at(0).pvReturn, QStringLiteral("N"));
    EXPECT_TRUE(script->saveRequests.isEmpty());
    EXPECT_EQ(test::readAll(path), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(install.errFile()));

    const QString csv = out.filePath(QStringLiteral("月報.csv"));
    script->saveAs(csv);
    QTest::mouseClick(window->saveCsvButton, Qt::LeftButton);
    EXPECT_EQ(test::csvFieldCounts(csv), QList<int>(3, days + 4));
}

INSTANTIATE_TEST_SUITE_P(Edge, PreviewWindowXlsWidth,
                         ::testing::Values(XlsWidthCase{252, false}, XlsWidthCase{252, true}, XlsWidthCase{253, false},
                                           XlsWidthCase{253, true}),
                         [](const ::testing::TestParamInfo<XlsWidthCase>& info) {
                             return "Days" + std::to_string(info.param.days) +
                                    (info.param.withTemplate ? "FromTheTemplate" : "NewWorkbook");
                         });

// Shows the window modally and, from its running loop, does what `press` says; the loop ends
// whatever happens (the window is hidden and the test fails if the action left it open).
PreviewWindow::ModalStep pressing(std::function<void(PreviewWindow&)> press, bool* shownModally) {
    return [press = std::move(press), shownModally](PreviewWindow& w) {
        QTimer::singleShot(0, &w, [&w, press, shownModally] {
            *shownModally = w.isVisible() && w.isModal();
            press(w);
            if (w.isVisible()) {
                ADD_FAILURE() << "the preview stayed open";
                w.hide();
            }
        });
        w.exec();
    };
}

struct LeaveCase {
    std::string name;
    std::function<void(PreviewWindow&)> press;
};

class PreviewWindowLeave : public PreviewWindowTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PreviewWindowLeave, LeavesThePreview) {
    buildReport(3);
    bool shownModally = false;
    window->setModalStep(pressing(GetParam().press, &shownModally));
    window->showPreview();
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isMaximized() || window->windowState().testFlag(Qt::WindowMaximized));
}

INSTANTIATE_TEST_SUITE_P(
    FrmPrint, PreviewWindowLeave,
    ::testing::Values(LeaveCase{"Exit", [](PreviewWindow& w) { QTest::mouseClick(w.exitButton, Qt::LeftButton); }},
                      LeaveCase{"Escape", [](PreviewWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

// --- Keys, wheel and the bar's place ------------------------------------------------------

// The preview as a report opens it, left open for the test: shown, active, laid out at a
// common screen size.
class PreviewWindowOpen : public PreviewWindowTest {
protected:
    void open(int pages) {
        buildReport(pages);
        window->setModalStep([](PreviewWindow& w) { w.show(); });
        window->showPreview();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        window->resize(1280, 1000);
    }
    void TearDown() override { window->hide(); }

    // A key as the window system hands it to the window: to the control that has the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), k, modifiers);
    }
    // Turns of the wheel as the window system hands them to the window, over the point `at`
    // of the page view (negative: towards the user, down the page; 120 is one notch).
    void wheel(int angle, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint inWindow = window->pageView->viewport()->mapTo(window.get(), at);
        QWheelEvent e(inWindow, window->mapToGlobal(inWindow), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        // As from the window system: passed on from the control under the pointer to the
        // first one that takes it.
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(window->windowHandle(), &e);  // sendEvent would make it the program's own
    }
    QPoint viewCentre() const { return window->pageView->viewport()->rect().center(); }
    int page() const { return sheet.document.DocPreviewPage(); }
    QScrollBar* vbar() const { return window->pageView->verticalScrollBar(); }
    // The page on screen, in twips of the page, under a point of the view.
    QPointF pagePointAt(QPoint at) const {
        const QWidget* paper = window->pageView->widget();
        return QPointF(paper->mapFrom(window->pageView->viewport(), at)) / window->pageView->scale();
    }
    int fittedPercent() const { return qRound(window->pageView->scale() * kTwipsPerPixel * 100); }
};

// Keys typed while the preview has the focus, from a given page of twelve, wherever the focus
// is in the window: as the window opened, on a page button (whose own arrow keys would move
// the focus), on the page view (whose own page keys would scroll).
struct PageKeysCase {
    std::string name;
    friend void PrintTo(const PageKeysCase& c, std::ostream* os) { *os << c.name; }
    int from;
    std::vector<Qt::Key> keys;
    int expected;
};

class PreviewWindowPageKeys : public PreviewWindowOpen, public ::testing::WithParamInterface<PageKeysCase> {};

TEST_P(PreviewWindowPageKeys, ShowThePageTheButtonsWould) {
    const PageKeysCase& c = GetParam();
    open(12);
    const std::vector<std::pair<const char*, QWidget*>> holders{
        {"as opened", nullptr}, {"cmdPrevious", window->previousPageButton}, {"page view", window->pageView}};
    for (const auto& [holder, widget] : holders) {
        SCOPED_TRACE(holder);
        if (widget) widget->setFocus(Qt::OtherFocusReason);
        sheet.document.setDocPreviewPage(c.from);
        for (Qt::Key k : c.keys) key(k);
        EXPECT_EQ(page(), c.expected);
        if (widget) {
            EXPECT_TRUE(widget->hasFocus());
        }
        // Nothing else changes: the zoom, the document, the export; no message.
        EXPECT_EQ(sheet.document.DocZoomMode(), 3);
        EXPECT_EQ(sheet.document.DocPageCount(), 12);
        EXPECT_EQ(sheet.exportRowCount(), 12);
        EXPECT_TRUE(window->isVisible());
        key(Qt::Key_Backspace);  // nothing typed is left over for the next holder
        key(Qt::Key_Backspace);
    }
    EXPECT_TRUE(script->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    FrmPrint, PreviewWindowPageKeys,
    ::testing::Values(PageKeysCase{"PageDownTurnsOnePage", 5, {Qt::Key_PageDown}, 6},
                      PageKeysCase{"PageDownOnTheLastPageStays", 12, {Qt::Key_PageDown}, 12},
                      PageKeysCase{"RightTurnsOnePage", 1, {Qt::Key_Right}, 2},
                      PageKeysCase{"RightOnTheLastPageStays", 12, {Qt::Key_Right}, 12},
                      PageKeysCase{"PageUpTurnsBackOnePage", 5, {Qt::Key_PageUp}, 4},
                      PageKeysCase{"PageUpOnTheFirstPageStays", 1, {Qt::Key_PageUp}, 1},
                      PageKeysCase{"LeftTurnsBackOnePage", 12, {Qt::Key_Left}, 11},
                      PageKeysCase{"LeftOnTheFirstPageStays", 1, {Qt::Key_Left}, 1},
                      PageKeysCase{"HomeGoesToTheFirstPage", 7, {Qt::Key_Home}, 1},
                      PageKeysCase{"HomeOnTheFirstPageStays", 1, {Qt::Key_Home}, 1},
                      PageKeysCase{"EndGoesToTheLastPage", 3, {Qt::Key_End}, 12},
                      PageKeysCase{"EndOnTheLastPageStays", 12, {Qt::Key_End}, 12},
                      PageKeysCase{"DigitsAndEnterShowThatPage", 2, {Qt::Key_7, Qt::Key_Return}, 7},
                      PageKeysCase{"TwoDigitsAndTheKeypadEnter", 1, {Qt::Key_1, Qt::Key_1, Qt::Key_Enter}, 11},
                      PageKeysCase{"APageBeyondTheLastShowsTheLast", 2, {Qt::Key_9, Qt::Key_9, Qt::Key_Return}, 12},
                      PageKeysCase{"PageZeroShowsTheFirst", 5, {Qt::Key_0, Qt::Key_Return}, 1},
                      PageKeysCase{"DigitsWithoutEnterTurnNothing", 2, {Qt::Key_7}, 2},
                      PageKeysCase{"BackspaceTakesBackADigit", 2, {Qt::Key_1, Qt::Key_2, Qt::Key_Backspace, Qt::Key_Return}, 1},
                      PageKeysCase{"EnterAloneTurnsNothing", 4, {Qt::Key_Return}, 4},
                      PageKeysCase{"APageKeyDropsTheTypedNumber", 4, {Qt::Key_9, Qt::Key_Home, Qt::Key_Return}, 1}),
    [](const ::testing::TestParamInfo<PageKeysCase>& info) { return info.param.name; });

// A store's first page from its ID typed in the preview: a letter makes what is typed a store
// ID, Ctrl+F makes even digits one; digits alone stay a page number. Five stores of three pages.
struct StoreKeysCase {
    std::string name;
    friend void PrintTo(const StoreKeysCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    int expected;
    QString bar;  // what the bar says after the keys, beside the page and the zoom
};

class PreviewWindowStoreKeys : public PreviewWindowOpen, public ::testing::WithParamInterface<StoreKeysCase> {};

TEST_P(PreviewWindowStoreKeys, GoToTheStoresFirstPage) {
    const StoreKeysCase& c = GetParam();
    sheet.ResetPage(35);
    sheet.document.DocBegin();
    const QStringList stores{QStringLiteral("S001"), QStringLiteral("S002"), QStringLiteral("S003"), QStringLiteral("12"),
                             QStringLiteral("12A")};
    for (const QString& store : stores) {
        if (store != stores.first()) sheet.document.DocNewPage();
        sheet.beginSection(QStringLiteral("分店：") + store, store);
        for (int p = 0; p < 3; ++p) {
            if (p > 0) sheet.document.DocNewPage();
            sheet.document.DocParagraph(store);
        }
    }
    sheet.document.DocEnd();
    window->setModalStep([](PreviewWindow& w) { w.show(); });
    window->showPreview();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    sheet.document.setDocPreviewPage(5);
    for (const auto& [k, modifiers] : c.keys) key(k, modifiers);
    EXPECT_EQ(page(), c.expected);
    EXPECT_TRUE(window->buttonBar->statusText().endsWith(c.bar)) << window->buttonBar->statusText().toStdString();
    EXPECT_TRUE(script->boxes.isEmpty());
}

// The preview shows the pages while the report is written: a page laid out after the stamp was
// set still names the store whose section runs on it, and the page count is not known yet.
TEST_F(PreviewWindowOpen, APageLaidOutWhileTheReportIsWrittenNamesTheSectionRunningOnIt) {
    sheet.ResetPage(35);
    sheet.document.DocBegin();
    sheet.beginSection(QStringLiteral("分店：S001"), QStringLiteral("S001"));
    sheet.document.DocParagraph(QStringLiteral("S001"));
    sheet.stampWhileWriting();
    for (int p = 0; p < 3; ++p) {
        sheet.document.DocNewPage();
        sheet.document.DocParagraph(QStringLiteral("S001"));
    }
    sheet.document.DocNewPage();
    sheet.beginSection(QStringLiteral("分店：S002"), QStringLiteral("S002"));
    sheet.document.DocParagraph(QStringLiteral("S002"));
    sheet.document.DocNewPage();
    sheet.document.DocParagraph(QStringLiteral("S002"));
    ASSERT_EQ(sheet.document.DocPageCount(), 6);
    EXPECT_EQ(textsOf(1, QStringLiteral("分店：S001")).size(), 1);
    EXPECT_EQ(textsOf(4, QStringLiteral("分店：S001")).size(), 1);
    EXPECT_EQ(textsOf(5, QStringLiteral("分店：S002")).size(), 1);
    EXPECT_EQ(textsStartingWith(4, QStringLiteral("頁次:4/…")).size(), 1);
    sheet.document.DocEnd();
    EXPECT_EQ(textsStartingWith(4, QStringLiteral("頁次:4/6")).size(), 1);
}

namespace {
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
}

INSTANTIATE_TEST_SUITE_P(
    FrmPrint, PreviewWindowStoreKeys,
    ::testing::Values(
        StoreKeysCase{"AStoreIdAndEnter", {{Qt::Key_S, Qt::ShiftModifier}, {Qt::Key_0, kNone}, {Qt::Key_0, kNone}, {Qt::Key_3, kNone}, {Qt::Key_Return, kNone}}, 7, QStringLiteral("%")},
        StoreKeysCase{"InSmallLetters", {{Qt::Key_S, kNone}, {Qt::Key_0, kNone}, {Qt::Key_0, kNone}, {Qt::Key_2, kNone}, {Qt::Key_Enter, Qt::KeypadModifier}}, 4, QStringLiteral("%")},
        StoreKeysCase{"WhileTyped", {{Qt::Key_S, kNone}, {Qt::Key_0, kNone}}, 5, QStringLiteral("跳至分店 s0_")},
        StoreKeysCase{"TheBeginningOfAnId", {{Qt::Key_S, kNone}, {Qt::Key_0, kNone}, {Qt::Key_0, kNone}, {Qt::Key_Return, kNone}}, 1, QStringLiteral("%")},
        StoreKeysCase{"DigitsThenALetter", {{Qt::Key_1, kNone}, {Qt::Key_2, kNone}, {Qt::Key_A, kNone}, {Qt::Key_Return, kNone}}, 13, QStringLiteral("%")},
        StoreKeysCase{"DigitsAloneStayAPage", {{Qt::Key_1, kNone}, {Qt::Key_2, kNone}, {Qt::Key_Return, kNone}}, 12, QStringLiteral("%")},
        StoreKeysCase{"CtrlFMakesDigitsAStore", {{Qt::Key_F, Qt::ControlModifier}, {Qt::Key_1, kNone}, {Qt::Key_2, kNone}, {Qt::Key_Return, kNone}}, 10, QStringLiteral("%")},
        StoreKeysCase{"CtrlFAlone", {{Qt::Key_F, Qt::ControlModifier}}, 5, QStringLiteral("跳至分店 _")},
        StoreKeysCase{"AStoreNotInTheReport", {{Qt::Key_S, kNone}, {Qt::Key_0, kNone}, {Qt::Key_9, kNone}, {Qt::Key_Return, kNone}}, 5, QStringLiteral("找不到分店 s09")},
        StoreKeysCase{"TheNextKeyForgetsTheStoreNotFound", {{Qt::Key_S, kNone}, {Qt::Key_9, kNone}, {Qt::Key_Return, kNone}, {Qt::Key_Right, kNone}}, 6, QStringLiteral("%")},
        StoreKeysCase{"BackspaceTakesBackALetter", {{Qt::Key_S, kNone}, {Qt::Key_0, kNone}, {Qt::Key_0, kNone}, {Qt::Key_3, kNone}, {Qt::Key_Backspace, kNone}, {Qt::Key_2, kNone}, {Qt::Key_Return, kNone}}, 4, QStringLiteral("%")},
        StoreKeysCase{"APageKeyDropsTheTypedStore", {{Qt::Key_S, kNone}, {Qt::Key_Home, kNone}, {Qt::Key_Return, kNone}}, 1, QStringLiteral("%")}),
    [](const ::testing::TestParamInfo<StoreKeysCase>& info) { return info.param.name; });

// Ctrl++, Ctrl+- and Ctrl+0 from a percentage view: one step of the zoom ladder, the fitted view.
struct ZoomKeyCase {
    std::string name;
    friend void PrintTo(const ZoomKeyCase& c, std::ostream* os) { *os << c.name; }
    double from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expectedMode;
    double expectedZoom;
};

class PreviewWindowZoomKeys : public PreviewWindowOpen, public ::testing::WithParamInterface<ZoomKeyCase> {};

TEST_P(PreviewWindowZoomKeys, ZoomTheView) {
    const ZoomKeyCase& c = GetParam();
    open(3);
    key(Qt::Key_End);
    sheet.document.setDocZoomMode(0);
    sheet.document.setDocZoom(c.from);
    key(c.key, c.modifiers);
    EXPECT_EQ(sheet.document.DocZoomMode(), c.expectedMode);
    if (c.expectedMode == 0) {
        EXPECT_DOUBLE_EQ(sheet.document.DocZoom(), c.expectedZoom);
        EXPECT_DOUBLE_EQ(window->pageView->scale(), c.expectedZoom / 100.0 / kTwipsPerPixel);
    }
    EXPECT_EQ(page(), 3);
    EXPECT_TRUE(script->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    FrmPrint, PreviewWindowZoomKeys,
    ::testing::Values(ZoomKeyCase{"CtrlPlusZoomsIn", 80, Qt::Key_Plus, Qt::ControlModifier, 0, 100},
                      ZoomKeyCase{"CtrlShiftEqualsZoomsIn", 100, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 0, 125},
                      ZoomKeyCase{"CtrlEqualsZoomsIn", 125, Qt::Key_Equal, Qt::ControlModifier, 0, 150},
                      ZoomKeyCase{"KeypadPlusZoomsIn", 80, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 0, 100},
                      ZoomKeyCase{"BetweenStepsZoomsToTheNext", 90, Qt::Key_Plus, Qt::ControlModifier, 0, 100},
                      ZoomKeyCase{"CtrlMinusZoomsOut", 80, Qt::Key_Minus, Qt::ControlModifier, 0, 67},
                      ZoomKeyCase{"TheLargestStays", 400, Qt::Key_Plus, Qt::ControlModifier, 0, 400},
                      ZoomKeyCase{"TheSmallestStays", 25, Qt::Key_Minus, Qt::ControlModifier, 0, 25},
                      ZoomKeyCase{"CtrlZeroFits", 200, Qt::Key_0, Qt::ControlModifier, 3, 0},
                      ZoomKeyCase{"APlainZeroIsADigit", 200, Qt::Key_0, Qt::NoModifier, 0, 200}),
    [](const ::testing::TestParamInfo<ZoomKeyCase>& info) { return info.param.name; });

TEST_F(PreviewWindowOpen, ZoomKeysFromTheFittedViewStepAroundItsPercent) {
    open(3);
    const int fitted = fittedPercent();
    key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(sheet.document.DocZoomMode(), 0);
    const double in = sheet.document.DocZoom();
    EXPECT_GT(in, fitted);
    key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(sheet.document.DocZoomMode(), 3);
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(sheet.document.DocZoom(), fitted);
    key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(sheet.document.DocZoom(), in);  // the step below the fitted view, and the one above it
    // A click on the bar still switches the percentage view and the fitted view.
    QTest::mouseClick(window->buttonBar, Qt::LeftButton, {}, QPoint(twipsToPixels(1900), 2));
    EXPECT_EQ(sheet.document.DocZoomMode(), 3);
    EXPECT_TRUE(script->boxes.isEmpty());
}

// The bar's free area switches between the fitted view and 80 %, whatever zoom the keys left.
TEST_F(PreviewWindowOpen, TheFreeBarSwitchesToEightyPercentWhateverTheKeysLeft) {
    open(3);
    key(Qt::Key_Plus, Qt::ControlModifier);
    key(Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_EQ(sheet.document.DocZoomMode(), 0);
    ASSERT_NE(sheet.document.DocZoom(), 80);
    const QPoint free(twipsToPixels(1900), 2);
    QTest::mouseClick(window->buttonBar, Qt::LeftButton, {}, free);
    EXPECT_EQ(sheet.document.DocZoomMode(), 3);
    QTest::mouseClick(window->buttonBar, Qt::LeftButton, {}, free);
    EXPECT_EQ(sheet.document.DocZoomMode(), 0);
    EXPECT_DOUBLE_EQ(sheet.document.DocZoom(), 80);
    EXPECT_DOUBLE_EQ(window->pageView->scale(), 0.8 / kTwipsPerPixel);
}

// The wheel over a page that the view shows whole turns the page, as 下一頁 and 上一頁 do, one
// page a notch; part of a notch (a touchpad's small steps) adds up to one.
struct WheelCase {
    std::string name;
    friend void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }
    int from;
    std::vector<int> angles;
    int expected;
};

class PreviewWindowWheelFitted : public PreviewWindowOpen, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(PreviewWindowWheelFitted, TurnsThePage) {
    const WheelCase& c = GetParam();
    open(12);
    sheet.document.setDocPreviewPage(c.from);
    for (int angle : c.angles) wheel(angle, viewCentre());
    EXPECT_EQ(page(), c.expected);
    EXPECT_EQ(sheet.document.DocZoomMode(), 3);
    EXPECT_TRUE(script->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    FrmPrint, PreviewWindowWheelFitted,
    ::testing::Values(WheelCase{"DownTurnsOnePage", 5, {-120}, 6},
                      WheelCase{"ThreeNotchesTurnThree", 5, {-120, -120, -120}, 8},
                      WheelCase{"DownOnTheLastPageStays", 12, {-120}, 12},
                      WheelCase{"UpTurnsBack", 5, {120}, 4},
                      WheelCase{"UpOnTheFirstPageStays", 1, {120}, 1},
                      WheelCase{"HalfANotchTurnsNothing", 5, {-60}, 5},
                      WheelCase{"TwoHalvesTurnOne", 5, {-60, -60}, 6},
                      WheelCase{"TwoNotchesOfOneTurn", 5, {-240}, 7}),
    [](const ::testing::TestParamInfo<WheelCase>& info) { return info.param.name; });

TEST_F(PreviewWindowOpen, TheWheelScrollsAZoomedPageAndTurnsAtItsEnds) {
    open(3);
    sheet.document.setDocZoomMode(0);
    sheet.document.setDocZoom(200);
    key(Qt::Key_Home);
    ASSERT_GT(vbar()->maximum(), 0);
    ASSERT_EQ(vbar()->value(), 0);

    wheel(-120, viewCentre());
    EXPECT_EQ(page(), 1);
    EXPECT_GT(vbar()->value(), 0);

    // At the foot of the page the next notch shows the head of the next page.
    vbar()->setValue(vbar()->maximum());
    wheel(-120, viewCentre());
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(vbar()->value(), 0);
    // At its head the wheel turns back to the foot of the page before.
    wheel(120, viewCentre());
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(vbar()->value(), vbar()->maximum());
    // Up the page it scrolls again.
    wheel(120, viewCentre());
    EXPECT_EQ(page(), 1);
    EXPECT_LT(vbar()->value(), vbar()->maximum());
    EXPECT_EQ(sheet.document.DocZoom(), 200);
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(PreviewWindowOpen, CtrlWheelZoomsAroundThePointer) {
    open(3);
    // From the fitted view one step up from its percent; the line under the pointer stays
    // where it was (across, a page narrower than the view is centred in it).
    const int fitted = fittedPercent();
    const QPoint at(viewCentre().x(), viewCentre().y() / 2);
    const double line = pagePointAt(at).y();
    wheel(120, at, Qt::ControlModifier);
    EXPECT_EQ(sheet.document.DocZoomMode(), 0);
    EXPECT_GT(sheet.document.DocZoom(), fitted);
    EXPECT_NEAR(pagePointAt(at).y(), line, 2 / window->pageView->scale());

    // On a page larger than the view both ways, the point under the pointer stays, in and out.
    for (int notch = 0; notch < 8 && sheet.document.DocZoom() < 200; ++notch) wheel(120, at, Qt::ControlModifier);
    ASSERT_GE(sheet.document.DocZoom(), 200);
    const QPoint off(window->pageView->viewport()->width() * 3 / 4, window->pageView->viewport()->height() / 3);
    const QPointF point = pagePointAt(off);
    for (int angle : {120, -120}) {
        SCOPED_TRACE(angle);
        const double zoom = sheet.document.DocZoom();
        wheel(angle, off, Qt::ControlModifier);
        EXPECT_EQ(sheet.document.DocZoom() > zoom, angle > 0);
        EXPECT_NEAR(pagePointAt(off).x(), point.x(), 2 / window->pageView->scale());
        EXPECT_NEAR(pagePointAt(off).y(), point.y(), 2 / window->pageView->scale());
    }
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(script->boxes.isEmpty());
}

// The free area of the button bar, right of 離開, tells the page on screen and the zoom.
TEST_F(PreviewWindowOpen, TheBarTellsThePageOnScreenAndTheZoom) {
    open(12);
    const QString fitted = QStringLiteral("%1%").arg(fittedPercent());
    EXPECT_EQ(window->buttonBar->statusText(), QStringLiteral("第 1 / 12 頁  ") + fitted);
    key(Qt::Key_End);
    EXPECT_EQ(window->buttonBar->statusText(), QStringLiteral("第 12 / 12 頁  ") + fitted);
    QTest::mouseClick(window->previousPageButton, Qt::LeftButton);
    EXPECT_EQ(window->buttonBar->statusText(), QStringLiteral("第 11 / 12 頁  ") + fitted);
    key(Qt::Key_3);
    key(Qt::Key_Return);
    wheel(-120, viewCentre());
    EXPECT_EQ(window->buttonBar->statusText(), QStringLiteral("第 4 / 12 頁  ") + fitted);

    // A click there still switches to the percentage view, and back.
    const QRect place = window->buttonBar->statusRect();
    EXPECT_GT(place.left(), window->exitButton->geometry().right());
    QTest::mouseClick(window->buttonBar, Qt::LeftButton, {}, place.center());
    EXPECT_EQ(sheet.document.DocZoomMode(), 0);
    EXPECT_EQ(window->buttonBar->statusText(), QStringLiteral("第 4 / 12 頁  80%"));
    key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(window->buttonBar->statusText(), QStringLiteral("第 4 / 12 頁  100%"));
    QTest::mouseClick(window->buttonBar, Qt::LeftButton, {}, place.center());
    EXPECT_EQ(sheet.document.DocZoomMode(), 3);
    EXPECT_EQ(window->buttonBar->statusText(), QStringLiteral("第 4 / 12 頁  ") + fitted);

    // Painted on the bar, whole, in its free area and nowhere else.
    const QFontMetrics metrics(window->buttonBar->font());
    EXPECT_LE(metrics.horizontalAdvance(window->buttonBar->statusText()), place.width());
    const QImage bar = window->buttonBar->grab().toImage();
    const QColor face = window->buttonBar->palette().color(QPalette::Window);
    int ink = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            if (qGray(bar.pixel(x, y)) < qGray(face.rgb()) - 80) ++ink;
    EXPECT_GT(ink, 50);
    EXPECT_TRUE(script->boxes.isEmpty());
}

TEST_F(PreviewWindowOpen, TheBarOfAnEmptyDocumentTellsNoPage) {
    sheet.ResetPage(35);
    sheet.document.DocBegin();
    sheet.document.DocEnd();
    window->setModalStep([](PreviewWindow& w) { w.show(); });
    window->showPreview();
    EXPECT_TRUE(window->buttonBar->statusText().startsWith(QStringLiteral("第 0 / 0 頁  ")))
        << window->buttonBar->statusText().toStdString();
    key(Qt::Key_End);
    key(Qt::Key_5);
    key(Qt::Key_Return);
    EXPECT_TRUE(window->buttonBar->statusText().startsWith(QStringLiteral("第 0 / 0 頁  ")));
    EXPECT_TRUE(script->boxes.isEmpty());
}

// The preview on a real X server without a window manager: it still opens over the screen's
// available area, and keys and the wheel of xdotool reach it. Screenshots are left in the test
// folder.
class RealPreview : public PreviewWindowTest {
protected:
    QString shotFolder = QDir::currentPath();

    void SetUp() override {
        if (const QString missing = test::realXMissing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    }
    void key(const char* keys) { test::xdo({QStringLiteral("key"), QString::fromLatin1(keys)}); }
    QString bar() const { return window->buttonBar->statusText(); }

    // What the user does from the moment the preview is on screen.
    void walk(PreviewWindow& w) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        const auto text = [](QRect r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString(); };
        EXPECT_EQ(text(w.geometry()), text(w.screen()->availableGeometry()));

        key("Next");
        EXPECT_EQ(sheet.document.DocPreviewPage(), 2);
        key("End");
        EXPECT_EQ(sheet.document.DocPreviewPage(), 12);
        key("Left");
        EXPECT_EQ(sheet.document.DocPreviewPage(), 11);
        test::xdo({QStringLiteral("type"), QStringLiteral("7")});
        key("Return");
        EXPECT_EQ(sheet.document.DocPreviewPage(), 7);
        test::pointAt(w.pageView->viewport());
        test::xdo({QStringLiteral("click"), QStringLiteral("5")});  // the wheel, one notch down
        EXPECT_EQ(sheet.document.DocPreviewPage(), 8);
        EXPECT_TRUE(bar().startsWith(QStringLiteral("第 8 / 12 頁  "))) << bar().toStdString();
        test::screenshot(shotFolder + QStringLiteral("/real_preview_fitted.png"));

        key("ctrl+plus");
        EXPECT_EQ(sheet.document.DocZoomMode(), 0);
        test::xdo({QStringLiteral("type"), QStringLiteral("12")});
        EXPECT_TRUE(bar().startsWith(QStringLiteral("第 8 / 12 頁  %1%").arg(sheet.document.DocZoom()))) << bar().toStdString();
        test::screenshot(shotFolder + QStringLiteral("/real_preview_zoomed.png"));
        key("ctrl+0");
        EXPECT_EQ(sheet.document.DocZoomMode(), 3);

        key("Escape");
        EXPECT_FALSE(w.isVisible());
    }
};

// A message of ours shown from the preview comes over it, where the user can read and close it,
// also when the message window was made before the preview (an earlier message) and no window
// manager raises it: a click of xdotool on its OK button closes it.
TEST_F(RealPreview, AMessageFromThePreviewComesOverItAndAClickClosesIt) {
    std::unique_ptr<Dialogs> scripted = installDialogs(std::make_unique<QtDialogs>());
    MessageDialog& sure = messageDialog();
    sure.show();  // an earlier message: its window is made now, below the preview's
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sure));
    sure.hide();

    sheet.ResetPage(dayExportColumns(253));
    sheet.document.DocBegin();
    sheet.document.DocParagraph(QStringLiteral("物料名"));
    sheet.addExportLine(QStringLiteral("物料名"));
    sheet.document.DocEnd();
    bool closedByTheClick = false;
    window->setModalStep([&](PreviewWindow& w) {
        QTimer::singleShot(0, &w, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
            // While the message is open: a user's click on its OK button.
            QTimer::singleShot(500, &sure, [&] {
                EXPECT_TRUE(sure.isVisible());
                test::screenshot(shotFolder + QStringLiteral("/real_preview_message.png"));
                test::clickAt(sure.okButton);
                closedByTheClick = !sure.isVisible();
                if (sure.isVisible()) sure.reject();  // the click fell on the preview: end the test
            });
            QTest::mouseClick(w.saveXlsButton, Qt::LeftButton);
            w.hide();
        });
        w.exec();
    });
    window->showPreview();
    installDialogs(std::move(scripted));
    EXPECT_TRUE(closedByTheClick);
}

TEST_F(RealPreview, OpensOverTheScreenAndAnswersKeysAndTheWheel) {
    buildReport(12);
    window->setModalStep([this](PreviewWindow& w) {
        QTimer::singleShot(0, &w, [this, &w] {
            walk(w);
            w.hide();
        });
        w.exec();
    });
    window->showPreview();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(script->boxes.isEmpty());
}

}  // namespace
