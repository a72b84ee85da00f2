#pragma once
// The print-preview window. Every report lays out its pages on the document `vsp`, mirrors each
// printed line into the hidden export grid `fgList` with AddFGLine, ends the document (which
// stamps the page header and footer on every page) and shows the window modally.

#include "preview/ReportSheet.h"
#include "platform/widgets/ModalStep.h"

#include <QDialog>
#include <QPrinter>

class QFrame;
class QPushButton;

namespace vrm {

class Grid;
class PreviewView;

// Button bar height, twips.
inline constexpr int kPrintBarHeight = 600;

// The sheet the reports write to, shown in a window: the export lines also fill the hidden
// grid fgList, and the export buttons show when the export is offered.
class frmPrint : public QDialog, public ReportSheet {
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr);
    ~frmPrint() override;

    // Shows the window modally (maximised) until the user leaves it.
    void showPreview();
    using ModalStep = vrm::ModalStep<frmPrint>::Step;
    ModalStep setModalStep(ModalStep step) { return m_modalStep.replace(std::move(step)); }

    // A click on the free area of the button bar: switches between the percentage view and
    // the fitted view.
    void vsFrame_Click();
    // Page buttons.
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdExit_Click();
    // Printing buttons: every page on the current printer; only the page on screen; choose a
    // printer, then every page on it.
    void cmdPrint_Click();
    void cmdPrintPage_Click();
    void cmdSetupPrinter_Click();
    // Export buttons: the export lines as a CSV file, or as an Excel 97-2003 workbook, under a
    // name the user chooses (the report title proposed).
    void cmdSaveDoc_Click();
    void cmdSaveXLS_Click();
    // The workbook writers of the export button, on any export and path.
    bool Save2XLS(const ReportSheet& grid, const QString& psFileName);
    bool Save2SampleXLS(const ReportSheet& grid, const QString& psFileName);

    // The current printer of the preview; a printer chosen with cmdSetupPrinter stays for the
    // later prints of the run.
    QPrinter printer{QPrinter::HighResolution};

    QFrame* vsFrame = nullptr;
    QPushButton* cmdSetupPrinter = nullptr;
    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdLast = nullptr;
    QPushButton* cmdSaveXLS = nullptr;
    QPushButton* cmdSaveDoc = nullptr;
    QPushButton* cmdPrintPage = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExit = nullptr;
    QFrame* elaMin = nullptr;
    PreviewView* vspView = nullptr;
    Grid* fgList = nullptr;

public Q_SLOTS:
    // Escape and the close box leave the preview like cmdExit.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void exportReset() override;
    void exportLineAdded(int row) override;
    void documentEnded() override;

private:
    void Form_Load();
    // The report title, or the program's name followed by "報表輸出".
    QString proposedFileName() const;
    void layoutBands();
    void showPage(int page);

    vrm::ModalStep<frmPrint> m_modalStep;
};

// The one preview window: created at its first use, afterwards only hidden and shown again.
frmPrint& printWindow();

}  // namespace vrm
