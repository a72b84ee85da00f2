#pragma once
// The print-preview window. It holds the sheet the reports write to: every report lays out its
// pages on the sheet's print document, mirrors each printed line into the sheet's export lines
// as cells with addExportRow, ends the document (which stamps the page header and footer on every
// page), and then the window shows the sheet modally: its pages, and its export when offered.

#include "ui/preview/PreviewBar.h"
#include "sheet/ReportSheet.h"
#include "platform/widgets/ModalStep.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPrinter;
class QPushButton;

namespace vrm {

class PreviewView;

// Button bar height, twips.
inline constexpr int kPrintBarHeight = 600;

// A window that holds a report sheet and shows it: the pages of its document, the page and
// printing buttons on them, and the export buttons when the sheet's export is offered. The
// export buttons read the sheet's lines, cut into cells as they are read; nothing of the sheet
// is copied into the window.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // The site the reports are written for: the page header's customer and logo, the program
    // folder and name the exports use.
    void setSite(const Site& site);

    // The sheet the reports write to and the window shows.
    ReportSheet& sheet() { return m_sheet; }
    const ReportSheet& sheet() const { return m_sheet; }

    // Shows the sheet as it is now (its page, its export buttons) in the window, modally and
    // maximised (over the screen's available area at least), until the user leaves it.
    void showPreview();
    // A report still being written shows at once: the sheet as far as it is written, maximised
    // but not modally, its page count growing on the bar ("第 1 / 1,200… 頁"), the pages laid out
    // so far to read, and the print and export buttons waiting for the end. showPreview then
    // shows it whole and waits for the user as always; abandonWriting hides it (the run failed or
    // stopped). The run asks writingLeft whether the user left the preview meanwhile.
    // `askToLeave` is asked when the user leaves it meanwhile (Esc, 離開, the close box): false
    // keeps it open.
    void showWhileWriting(std::function<bool()> askToLeave);
    void wroteMore();
    // What a run calls as it checks for a stop while the report is written: shows the preview
    // once the first page is finished, then keeps its bar up with the pages written. True when
    // the user has left the preview meanwhile: nobody will read the rest.
    bool followWriting(std::function<bool()> askToLeave);
    bool writingLeft() const { return m_writing && !isVisible(); }
    void abandonWriting();
    bool isWriting() const { return m_writing; }
    using ModalStep = vrm::ModalStep<PreviewWindow>::Step;
    ModalStep setModalStep(ModalStep step) { return m_modalStep.replace(std::move(step)); }

    // A click on the free area of the button bar: switches between the percentage view and
    // the fitted view.
    void switchZoom();
    // Page buttons.
    void showFirstPage();
    void showPreviousPage();
    void showNextPage();
    void showLastPage();
    void leave();
    // Printing buttons: every page on the current printer; only the page on screen; choose a
    // printer, then every page on it.
    void printAll();
    void printPage();
    void printOnChosenPrinter();
    // Export buttons: the sheet's export lines as a CSV file, or as an Excel 97-2003 workbook,
    // under a name the user chooses (the report title proposed), in a dialog that starts in the
    // folder last saved to. After a save the bar says where the file went.
    void saveAsCsv();
    void saveAsXls();
    // The workbook writers of the export button, on any export and path.
    bool writeXls(const ReportSheet& source, const QString& psFileName);
    bool writeOntoTemplate(const ReportSheet& source, const QString& psFileName);

    // The current printer of the preview, made at its first use (a preview that is only looked
    // at or saved loads nothing of the printing system); a printer chosen with choosePrinterButton
    // stays for the later prints of the run.
    QPrinter& printer();

    PreviewBar* buttonBar = nullptr;
    QPushButton* choosePrinterButton = nullptr;
    QPushButton* firstPageButton = nullptr;
    QPushButton* previousPageButton = nullptr;
    QPushButton* nextPageButton = nullptr;
    QPushButton* lastPageButton = nullptr;
    QPushButton* saveXlsButton = nullptr;
    QPushButton* saveCsvButton = nullptr;
    QPushButton* printPageButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* exitButton = nullptr;
    QFrame* pageFrame = nullptr;
    PreviewView* pageView = nullptr;

public Q_SLOTS:
    // Escape and the close box leave the preview like exitButton.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The bar's clicks, and the keys of every control that can hold the focus: the preview's
    // keys mean the same wherever the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    // The report title, or the program's name followed by "報表輸出".
    QString proposedFileName() const;
    void layoutBands();
    void showPage(int page);
    // Answers whether the key is one of the preview's (pages, zoom, a page number typed), and
    // does what it says.
    bool previewKey(const QKeyEvent& event);
    // Enter on what was typed: the page, or the first page of the store's section.
    void goToTyped();
    // The wheel went past an end of the page: the next page from its head, or the previous
    // one from its foot.
    void turnByWheel(int direction);
    // Zooms `steps` steps of the ladder from the percentage on screen, keeping the point of the
    // page under `at` (in the page view's viewport) where it is.
    void zoomBy(int steps, QPoint at);
    void zoomToFit();
    // The bar's "第 n / N 頁" and the zoom, the page number being typed, and the last save.
    void showWhereAmI();
    // A file the export buttons wrote: its folder is where the next save starts, and the bar
    // says where it went until the next report is shown.
    void saved(const QString& path);
    // Takes the sheet's state: the export buttons as its export is offered, the page view.
    void showSheet();

    // Made before the widgets; the page view, which paints its document, is deleted first.
    ReportSheet m_sheet;
    std::unique_ptr<QPrinter> m_printer;
    vrm::ModalStep<PreviewWindow> m_modalStep;
    // What is being typed: a page number (digits alone), or a store ID (begun with a letter, or
    // after Ctrl+F); and the store last looked for in vain.
    enum class Typing { Nothing, Page, Store };
    Typing m_typing = Typing::Nothing;
    QString m_typed;
    QString m_storeNotFound;
    void forgetTyped();
    // While the report is written: the pages to read (every page but the one being laid out),
    // and the buttons that wait for the end, with whether each was enabled.
    bool m_writing = false;
    std::function<bool()> m_askToLeave;
    int readablePages() const;
    std::vector<std::pair<QPushButton*, bool>> m_waitingButtons;
    int m_pagesOnBar = -1;
    void placeOverScreen();
    void endWriting();
    // While the report is written, leaving the preview stops it: answers whether the user
    // wants that.
    bool mayLeave();
    QString m_savedNote;  // "已存檔: " and the file the last save wrote
    Site m_site;
};

// The one preview window: created at its first use, afterwards only hidden and shown again.
PreviewWindow& previewWindow();

}  // namespace vrm
