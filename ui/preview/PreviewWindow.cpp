/*
 * The preview dialog: a raised grey button bar over a frame that holds the page view, laid out in
 * twips. Buttons, keys, the wheel and clicks on the bar all end in a change of the sheet's
 * document (preview page, zoom, zoom mode) followed by pageView->refresh(), whose refreshed signal
 * rewrites the bar's status text through showWhereAmI. A report still being written can show the
 * window early (followWriting, showWhileWriting): the print and export buttons are disabled and
 * the page being laid out is held back until showPreview or abandonWriting calls endWriting.
 * Digits and letters typed build a page number or store ID in m_typing and m_typed, kept until
 * Enter, Backspace to empty, or any other preview key.
 */
#include "ui/preview/PreviewWindow.h"
#include "ui/preview/PreviewLabels.h"
#include "sheet/SheetLabels.h"

#include "platform/base/Twips.h"
#include "sheet/CsvExport.h"
#include "ui/preview/DocPrinting.h"
#include "ui/preview/PreviewBar.h"
#include "ui/preview/PreviewKeys.h"
#include "ui/preview/PreviewView.h"
#include "ui/preview/SaveFolder.h"
#include "sheet/XlsExport.h"
#include "sheet/XlsWidth.h"
#include "ui/preview/ZoomSteps.h"
#include "core/Failure.h"
#include "core/Logging.h"
#include "platform/widgets/Geometry.h"
#include "core/Dialogs.h"
#include "ui/dialogs/PrinterChoiceQt.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace vrm {
namespace {

// Top and height of every bar button, in twips.
constexpr int kButtonTop = 75;
constexpr int kButtonHeight = 450;
constexpr qsizetype kMostPageDigits = 9;  // a page number that still fits an int
// Longest store ID the keys can type.
constexpr qsizetype kMostStoreCharacters = 30;

// Makes a bar button at a twips position; autoDefault is off so that Enter is not taken by the
// dialog's default-button handling of a focused button.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int width) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    placeTwips(b, left, kButtonTop, width, kButtonHeight);
    return b;
}

// The arrows of the page buttons: `bar` puts a stop line before (first) or after (last).
QIcon arrowIcon(bool pointsRight, bool bar) {
    // Draws on a transparent 20×20 pixmap in navy. The bar touches the triangle's tip: x 15 to
    // 17.5 beside the right-pointing tip at (15,10), x 2.5 to 5 beside the left-pointing tip at
    // (5,10).
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    QPainterPath tri;
    if (pointsRight) {
        tri.moveTo(5, 3);
        tri.lineTo(15, 10);
        tri.lineTo(5, 17);
    } else {
        tri.moveTo(15, 3);
        tri.lineTo(5, 10);
        tri.lineTo(15, 17);
    }
    tri.closeSubpath();
    p.drawPath(tri);
    if (bar) p.drawRect(pointsRight ? QRectF(15, 3, 2.5, 14) : QRectF(2.5, 3, 2.5, 14));
    return QIcon(pm);
}

// Runs one step of a handler that goes on after a failure when the user says so: the failure
// is handed to WriteErrRet under the label. Answers false when the handler must end at once.
template <class Step>
bool resumable(const QString& label, Step&& step) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const ProgramEnded&) {
        throw;
    } catch (const Failure& f) {
        return WriteErrRet(label, f) == MsgAnswer::Yes;
    } catch (const std::exception& e) {
        return WriteErrRet(label, failureOf(e)) == MsgAnswer::Yes;
    } catch (...) {
        return WriteErrRet(label, Failure(ErrCode::Internal)) == MsgAnswer::Yes;
    }
}

}  // namespace

// Title bar with a close box only; the dialog is modal and navy behind the bar.
PreviewWindow::PreviewWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmPrint"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(pal);
    setAutoFillBackground(true);

    buttonBar = new PreviewBar(this);
    buttonBar->setObjectName(QStringLiteral("vsFrame"));
    buttonBar->setFrameShape(QFrame::Panel);
    buttonBar->setFrameShadow(QFrame::Raised);
    buttonBar->setAutoFillBackground(true);
    QPalette barPal = buttonBar->palette();
    barPal.setColor(QPalette::Window, QColor(192, 192, 192));
    buttonBar->setPalette(barPal);
    // The bar itself is filtered so that a click on its free area switches the zoom (see
    // eventFilter).
    buttonBar->installEventFilter(this);

    // Left edges and widths are in twips, left to right along the bar.
    choosePrinterButton = button(buttonBar, QStringLiteral("cmdSetupPrinter"), QStringLiteral("指定印表機"), 90, 1755);
    firstPageButton = button(buttonBar, QStringLiteral("cmdFirst"), {}, 1950, 495);
    previousPageButton = button(buttonBar, QStringLiteral("cmdPrevious"), {}, 2520, 495);
    nextPageButton = button(buttonBar, QStringLiteral("cmdNext"), {}, 3180, 495);
    lastPageButton = button(buttonBar, QStringLiteral("cmdLast"), {}, 3750, 495);
    saveXlsButton = button(buttonBar, QStringLiteral("cmdSaveXLS"), QStringLiteral("存檔XLS"), 4440, 930);
    saveCsvButton = button(buttonBar, QStringLiteral("cmdSaveDoc"), QStringLiteral("存檔CSV"), 5460, 870);
    printPageButton = button(buttonBar, QStringLiteral("cmdPrintPage"), QStringLiteral("列印本頁"), 6420, 1065);
    printButton = button(buttonBar, QStringLiteral("cmdPrint"), QStringLiteral("&P 列印"), 7575, 1470);
    exitButton = button(buttonBar, QStringLiteral("cmdExit"), QStringLiteral("離開"), 9150, 1095);
    firstPageButton->setIcon(arrowIcon(false, true));
    firstPageButton->setToolTip(QStringLiteral("第一頁"));
    previousPageButton->setIcon(arrowIcon(false, false));
    previousPageButton->setToolTip(QStringLiteral("上一頁"));
    nextPageButton->setIcon(arrowIcon(true, false));
    nextPageButton->setToolTip(QStringLiteral("下一頁"));
    lastPageButton->setIcon(arrowIcon(true, true));
    lastPageButton->setToolTip(QStringLiteral("最後一頁"));
    // Shown again by showSheet only when the sheet offers an export.
    saveXlsButton->hide();
    saveCsvButton->hide();

    pageFrame = new QFrame(this);
    pageFrame->setObjectName(QStringLiteral("elaMin"));
    // The view keeps a reference to m_sheet.document, which is why m_sheet is built before the
    // widgets and the destructor deletes the view first.
    pageView = new PreviewView(m_sheet.document, pageFrame);
    connect(pageView, &PreviewView::refreshed, this, &PreviewWindow::showWhereAmI);
    connect(pageView, &PreviewView::pageTurnWanted, this, &PreviewWindow::turnByWheel);
    connect(pageView, &PreviewView::zoomWanted, this, &PreviewWindow::zoomBy);
    // Runs after every control exists, the page view included, so the preview keys reach
    // previewKey wherever the focus is; widgets made after this loop get no filter.
    for (QWidget* control : findChildren<QWidget*>())
        if (control->focusPolicy() != Qt::NoFocus) control->installEventFilter(this);

    connect(firstPageButton, &QPushButton::clicked, this, &PreviewWindow::showFirstPage);
    connect(previousPageButton, &QPushButton::clicked, this, &PreviewWindow::showPreviousPage);
    connect(nextPageButton, &QPushButton::clicked, this, &PreviewWindow::showNextPage);
    connect(lastPageButton, &QPushButton::clicked, this, &PreviewWindow::showLastPage);
    connect(exitButton, &QPushButton::clicked, this, &PreviewWindow::leave);
    connect(printButton, &QPushButton::clicked, this, &PreviewWindow::printAll);
    connect(printPageButton, &QPushButton::clicked, this, &PreviewWindow::printPage);
    connect(choosePrinterButton, &QPushButton::clicked, this, &PreviewWindow::printOnChosenPrinter);
    connect(saveCsvButton, &QPushButton::clicked, this, &PreviewWindow::saveAsCsv);
    connect(saveXlsButton, &QPushButton::clicked, this, &PreviewWindow::saveAsXls);

    // Design size 10335 × 7500 twips; layoutBands places the bar and the frame inside it, and load
    // then sizes the page.
    resize(twipsToPixels(10335), twipsToPixels(7500));
    layoutBands();
    load();
}

PreviewWindow::~PreviewWindow() {
    // The view paints the sheet's document: it goes before the sheet does.
    delete pageView;
    pageView = nullptr;
}

// Made on first use only, so a preview that never prints creates no QPrinter.
QPrinter& PreviewWindow::printer() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void PreviewWindow::load() {
    Guard(kSheetLoadLabel, [&] {
        setWindowTitle(QStringLiteral("報表預覽畫面"));
        pageView->refresh();
    });
}

// Clears what was typed and the last save note so neither carries over to the next report shown.
void PreviewWindow::showSheet() {
    forgetTyped();
    m_savedNote.clear();
    saveCsvButton->setVisible(m_sheet.exportOffered());
    saveXlsButton->setVisible(m_sheet.exportOffered());
    pageView->refresh();
}

void PreviewWindow::placeOverScreen() {
    // A window manager maximises the window; where none does (a bare X server) it still opens
    // over the screen's available area, on the screen of the window that runs the report,
    // rather than at its design size.
    const QWidget* running = QApplication::activeWindow();
    // With no active window, the dialog's own screen is used.
    setGeometry((running ? running->screen() : screen())->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Not writing: placed, given the sheet's state, then run modally. Writing: the window is already
// shown, so only the writing state ends, the bar loses its ellipsis and gains the last page, and
// the modal step runs before the window hides.
void PreviewWindow::showPreview() {
    if (!m_writing) {
        placeOverScreen();
        showSheet();
        m_modalStep.run(*this);
        return;
    }
    // Shown since its first page: now whole, and waited for until the user leaves it.
    endWriting();
    showWhereAmI();
    pageView->refresh();
    m_modalStep.run(*this);
    hide();
}

void PreviewWindow::endWriting() {
    m_writing = false;
    m_askToLeave = {};
    // std::exchange empties the list as it restores each button, so a second endWriting restores
    // nothing.
    for (const auto& [button, enabled] : std::exchange(m_waitingButtons, {})) button->setEnabled(enabled);
}

void PreviewWindow::showWhileWriting(std::function<bool()> askToLeave) {
    placeOverScreen();
    m_writing = true;
    m_askToLeave = std::move(askToLeave);
    // Each button's state is recorded before it is disabled, so one disabled before writing comes
    // back disabled.
    m_waitingButtons.clear();
    for (QPushButton* button : {choosePrinterButton, saveXlsButton, saveCsvButton, printPageButton, printButton}) {
        m_waitingButtons.emplace_back(button, button->isEnabled());
        button->setEnabled(false);
    }
    m_sheet.stampWhileWriting();
    showSheet();
    // Modal from the start, as it stays once written: the main window waits behind it.
    setWindowModality(Qt::ApplicationModal);
    show();
    // Given the keyboard once the window is shown, as the modal step does.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
}

void PreviewWindow::wroteMore() {
    // m_pagesOnBar starts at -1, so the first call always draws. With 5 pages in the document
    // while writing, 4 are readable; if the bar already shows 4, nothing is redrawn.
    if (readablePages() == m_pagesOnBar) return;
    showWhereAmI();
}

// Starts showing only once the document has a second page, which means the first is finished.
// Answers true only while writing with the window hidden; every other call answers false.
bool PreviewWindow::followWriting(std::function<bool()> askToLeave) {
    if (m_writing) {
        if (writingLeft()) return true;
        wroteMore();
    } else if (m_sheet.document.DocPageCount() > 1) {
        showWhileWriting(std::move(askToLeave));
    }
    return false;
}

// Does nothing unless the window is showing a report being written.
void PreviewWindow::abandonWriting() {
    if (!m_writing) return;
    endWriting();
    hide();
}

int PreviewWindow::readablePages() const {
    const int pages = m_sheet.document.DocPageCount();
    // While writing, the last page is still being laid out and is held back. With 1 page this
    // gives 0, never below.
    return m_writing ? std::max(0, pages - 1) : pages;
}

void PreviewWindow::switchZoom() {
    SkipOnFailure([&] {
        // The bar's switch is between the fitted view and 80 %, whatever zoom the keys left.
        if (m_sheet.document.DocZoomMode() != 0) m_sheet.document.setDocZoom(kPreviewPercent);
        // The mode is read before it is changed, so the zoom set above applies only when leaving
        // the fitted view (mode 3 to 0).
        m_sheet.document.setDocZoomMode(m_sheet.document.DocZoomMode() != 0 ? 0 : 3);
        pageView->refresh();
    });
}

void PreviewWindow::showPage(int page) {
    const int pages = readablePages();
    if (pages < 1) return;
    // With 12 readable pages, page 99 shows 12 and page 0 shows 1; with none readable, nothing
    // changes.
    m_sheet.document.setDocPreviewPage(std::clamp(page, 1, pages));
    pageView->refresh();
}

// The view scrolls to the head or foot only when the page actually changed, so on the last or
// first page the wheel leaves the view where it is.
void PreviewWindow::turnByWheel(int direction) {
    const int before = m_sheet.document.DocPreviewPage();
    if (direction > 0) {
        showNextPage();
        if (m_sheet.document.DocPreviewPage() != before) pageView->showHead();
    } else {
        showPreviousPage();
        if (m_sheet.document.DocPreviewPage() != before) pageView->showFoot();
    }
}

void PreviewWindow::zoomBy(int steps, QPoint at) {
    // Like the bar's zoom switch, a zoom that fails changes nothing and says nothing.
    SkipOnFailure([&] {
        // The percentage is read from the view, so the fitted view zooms from its effective
        // percentage. When the ladder gives the same value (its end), nothing changes.
        const double now = pageView->percent();
        const double next = zoomStepFrom(now, steps);
        if (next == now) return;
        m_sheet.document.setDocZoom(next);
        // Setting a percentage always leaves the fitted view.
        m_sheet.document.setDocZoomMode(0);
        pageView->refreshAround(at);
    });
}

void PreviewWindow::zoomToFit() {
    SkipOnFailure([&] {
        m_sheet.document.setDocZoomMode(3);
        pageView->refresh();
    });
}

void PreviewWindow::forgetTyped() {
    m_typing = Typing::Nothing;
    m_typed.clear();
    m_storeNotFound.clear();
}

void PreviewWindow::goToTyped() {
    const Typing typing = m_typing;
    // Copied before forgetTyped clears them.
    const QString typed = m_typed;
    forgetTyped();
    if (typing == Typing::Page) {
        // A page number has at most 9 digits, so toInt fits an int; showPage clamps it to the
        // readable pages.
        Guard(kGoToPageLabel, [&] { showPage(typed.toInt()); });
        return;
    }
    const std::optional<int> page = m_sheet.sectionPage(typed);
    // An unknown store is kept for the bar to report; the page stays as it is.
    if (!page) {
        m_storeNotFound = typed;
        return;
    }
    Guard(kGoToStoreLabel, [&] { showPage(*page); });
}

bool PreviewWindow::previewKey(const QKeyEvent& event) {
    const PreviewKey key = previewKeyOf(event.key(), event.modifiers());
    switch (key) {
    case PreviewKey::None:
        return false;
    case PreviewKey::Digit:
    case PreviewKey::Letter:
        m_storeNotFound.clear();
        // A letter makes what is typed a store ID ("S012", "12A"); digits alone are a page.
        if (key == PreviewKey::Letter) m_typing = Typing::Store;
        if (m_typing == Typing::Nothing) m_typing = Typing::Page;
        // Keys beyond the limit are swallowed but add nothing: 9 digits for a page, 30 characters
        // for a store ID.
        if (m_typed.size() < (m_typing == Typing::Page ? kMostPageDigits : kMostStoreCharacters)) {
            const QString text = event.text();
            // The event's own text is used when it is a single letter or digit; otherwise the
            // character is rebuilt from the key code, so Key_7 gives u'0' + 7, that is '7'.
            m_typed += text.size() == 1 && text.at(0).isLetterOrNumber() ? text.at(0)
                                                                         : QChar(u'0' + (event.key() - Qt::Key_0));
        }
        showWhereAmI();
        return true;
    case PreviewKey::FindStore:
        forgetTyped();
        // Ctrl+F starts an empty store ID, so later digits count as a store ID and not a page
        // number.
        m_typing = Typing::Store;
        showWhereAmI();
        return true;
    case PreviewKey::TakeBackDigit:
    case PreviewKey::GoToTypedPage:
        // Without anything typed these keys stay the controls' and the window's.
        if (m_typing == Typing::Nothing) return false;
        if (key == PreviewKey::TakeBackDigit) {
            m_typed.chop(1);
            // Taking back the last character returns to the no-typing state, so the next Backspace
            // or Enter belongs to the controls again.
            if (m_typed.isEmpty()) forgetTyped();
        } else {
            goToTyped();
        }
        showWhereAmI();
        return true;
    default:
        break;
    }
    // Any other preview key drops what was typed.
    forgetTyped();
    // Keys zoom about the middle of the viewport, as the wheel zooms about the pointer.
    const QPoint middle = pageView->viewport()->rect().center();
    switch (key) {
    case PreviewKey::FirstPage:
        showFirstPage();
        break;
    case PreviewKey::PreviousPage:
        showPreviousPage();
        break;
    case PreviewKey::NextPage:
        showNextPage();
        break;
    case PreviewKey::LastPage:
        showLastPage();
        break;
    case PreviewKey::ZoomIn:
        zoomBy(1, middle);
        break;
    case PreviewKey::ZoomOut:
        zoomBy(-1, middle);
        break;
    case PreviewKey::ZoomFit:
        zoomToFit();
        break;
    default:
        break;
    }
    showWhereAmI();
    return true;
}

// Also records the page count shown, which wroteMore compares against.
void PreviewWindow::showWhereAmI() {
    const int pages = readablePages();
    m_pagesOnBar = pages;
    // Page 0 is shown when nothing is readable yet.
    const int page = pages < 1 ? 0 : std::clamp(m_sheet.document.DocPreviewPage(), 1, pages);
    // Counts with their thousands marked, as the program writes figures; a count still growing
    // ends in an ellipsis.
    const QLocale taiwan(QLocale::Chinese, QLocale::Taiwan);
    // The first arg call, with three strings, fills %1 to %3, and %4 is left for the percentage,
    // for example "第 3 / 1,200… 頁  80%".
    QString text = QStringLiteral("第 %1 / %2%3 頁  %4%")
                       .arg(taiwan.toString(page), taiwan.toString(pages), m_writing ? QStringLiteral("…") : QString())
                       .arg(qRound(pageView->percent()));
    if (m_typing == Typing::Page) text += QStringLiteral("  跳至第 %1 頁").arg(m_typed);
    if (m_typing == Typing::Store) text += QStringLiteral("  跳至分店 %1_").arg(m_typed);
    if (!m_storeNotFound.isEmpty()) text += QStringLiteral("  找不到分店 %1").arg(m_storeNotFound);
    if (!m_savedNote.isEmpty()) text += QStringLiteral("  ") + m_savedNote;
    buttonBar->setStatusText(text);
}

// Each page button is a one-step resumable handler under its click label; the answer is ignored as
// nothing follows.
void PreviewWindow::showFirstPage() {
    resumable(QStringLiteral("cmdFirst_Click"), [&] { showPage(1); });
}

void PreviewWindow::showPreviousPage() {
    resumable(QStringLiteral("cmdPrevious_Click"), [&] {
        // On page 1 nothing happens.
        if (m_sheet.document.DocPreviewPage() != 1) showPage(m_sheet.document.DocPreviewPage() - 1);
    });
}

void PreviewWindow::showNextPage() {
    resumable(QStringLiteral("cmdNext_Click"), [&] {
        // On the last readable page nothing happens; while writing, that page may be earlier than
        // the document's last.
        if (m_sheet.document.DocPreviewPage() < readablePages()) showPage(m_sheet.document.DocPreviewPage() + 1);
    });
}

void PreviewWindow::showLastPage() {
    resumable(QStringLiteral("cmdLast_Click"), [&] { showPage(readablePages()); });
}

void PreviewWindow::printAll() {
    const QString label = kPrintAllLabel;
    // A failed step answered No ends the handler with the button and pointer as they are.
    if (!resumable(label, [&] { printButton->setEnabled(false); })) return;
    if (!resumable(label, [&] { setCursor(Qt::WaitCursor); })) return;
    if (!resumable(label, [&] { DocPrint(m_sheet.document, printer()); })) return;
    if (!resumable(label, [&] { printButton->setEnabled(true); })) return;
    resumable(label, [&] { unsetCursor(); });
}

void PreviewWindow::printPage() {
    Guard(kPrintPageLabel, [&] {
        const int page = m_sheet.document.DocPreviewPage();
        // Only the page on screen: the same page as first and last.
        DocPrint(m_sheet.document, printer(), page, page);
    });
}

void PreviewWindow::printOnChosenPrinter() {
    Guard(kPrintOnChosenPrinterLabel, [&] {
        // With an empty document no printer dialog opens.
        if (m_sheet.document.DocPageCount() == 0) return;
        // The dialog starts from the settings of the current printer.
        const std::optional<PrinterChoice> chosen = dialogs().choosePrinter(printerChoiceOf(printer()));
        if (!chosen) return;
        // The chosen printer becomes the preview's once it has printed: one that cannot print
        // is reported, and the printer that worked stays for the later prints.
        QPrinter candidate(QPrinter::HighResolution);
        applyPrinterChoice(candidate, *chosen);
        DocPrint(m_sheet.document, candidate);
        // Reached only when DocPrint on the candidate returned.
        applyPrinterChoice(printer(), *chosen);
    });
}

QString PreviewWindow::proposedFileName() const {
    return m_sheet.pageTitle.isEmpty() ? m_site.programName + QStringLiteral("報表輸出") : m_sheet.pageTitle;
}

void PreviewWindow::setSite(const Site& site) {
    // Kept here for the export names and folders, and handed to the sheet for its page header.
    m_site = site;
    m_sheet.setSite(site);
}

void PreviewWindow::saveAsCsv() {
    Guard(kSaveCsvLabel, [&] {
        const std::optional<QString> chosen =
            dialogs().saveFileName(proposedFileName(), QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|"), saveDialogFolder(m_site.programName));
        if (!chosen) return;
        saveCsv(m_sheet, *chosen);
        // The bar note and the remembered folder change only after saveCsv has returned.
        saved(*chosen);
    });
}

void PreviewWindow::saveAsXls() {
    Guard(kSaveXlsLabel, [&] {
        // An export wider than a sheet is told before a name is asked for, as no workbook could
        // hold it; the button stays enabled so that a click always says why.
        if (const QString tooWide = xlsWidthProblem(m_sheet.exportColumns()); !tooWide.isEmpty()) {
            showNotice({tooWide, MsgIcon::None, true});
            return;
        }
        const std::optional<QString> chosen =
            dialogs().saveFileName(proposedFileName(), QStringLiteral("xls檔案(*.xls)|*.xls|所有檔案|*.*|"), saveDialogFolder(m_site.programName));
        if (!chosen) return;
        // The save is recorded only when exportXls reports success.
        if (exportXls(m_sheet, *chosen, m_site.programFolder)) saved(*chosen);
    });
}

void PreviewWindow::saved(const QString& path) {
    rememberSaveFolder(m_site.programName, path);
    m_savedNote = QStringLiteral("已存檔: ") + QDir::toNativeSeparators(path);
    showWhereAmI();
}

bool PreviewWindow::writeXls(const ReportSheet& source, const QString& psFileName) {
    // The vrm:: qualifier calls the free function; without it the name would find this member and
    // call itself.
    return vrm::writeXls(source, psFileName);
}

bool PreviewWindow::writeOntoTemplate(const ReportSheet& source, const QString& psFileName) {
    return vrm::writeOntoTemplate(source, psFileName);
}

// Leaving is always allowed when not writing or when no question was given.
bool PreviewWindow::mayLeave() { return !m_writing || !m_askToLeave || m_askToLeave(); }

void PreviewWindow::leave() {
    // Hides without rejecting, so the dialog's result stays as it is.
    if (mayLeave()) hide();
}

void PreviewWindow::reject() {
    if (!mayLeave()) return;
    hide();
    // Hidden first, then the base class ends the modal wait with a rejected result.
    QDialog::reject();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    if (previewKey(*event)) return;
    QDialog::keyPressEvent(event);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // Key presses come from the bar and from every focusable control filtered in the constructor.
    if (event->type() == QEvent::KeyPress && previewKey(*static_cast<QKeyEvent*>(event))) return true;
    if (watched == buttonBar && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Clicks on the buttons go to the buttons, so only the bar's free area reaches here; a
        // release outside the bar does not switch.
        if (mouse->button() == Qt::LeftButton && buttonBar->rect().contains(mouse->position().toPoint())) {
            switchZoom();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::layoutBands() {
    const int w = width();
    const int bar = twipsToPixels(kPrintBarHeight);
    buttonBar->setGeometry(0, 0, w, bar);
    // The frame takes the height left under the bar, never below 0, and the view fills the frame.
    pageFrame->setGeometry(0, bar, w, std::max(0, height() - bar));
    pageView->setGeometry(pageFrame->rect());
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutBands();
}

// QPointer becomes null if the window is ever destroyed, so the next call makes a new one rather
// than returning a dangling reference.
PreviewWindow& previewWindow() {
    // Lives to the end of the program; hidden, never closed for good.
    static QPointer<PreviewWindow> window;
    if (!window) window = new PreviewWindow;
    return *window;
}

}  // namespace vrm
