#pragma once
// The print-preview window. Every report lays out its pages on the document `vsp`, mirrors each
// printed line into the hidden export grid `fgList` with AddFGLine, ends the document (which
// stamps the page header and footer on every page) and shows the window modally.

#include "platform/PrintDocument.h"
#include "ui/dialogs/ModalStep.h"

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPrinter>
#include <QSize>
#include <QString>

#include <optional>

class QFrame;
class QPushButton;

namespace vrm {

class Grid;
class PreviewView;

// Button bar height and the page header and footer places, twips.
inline constexpr int kPrintBarHeight = 600;
inline constexpr QPoint kLogoPlace{800, 500};

class frmPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr);
    ~frmPrint() override;

    // Prepares the document settings for a new report and empties the export grid. With a
    // column count the grid gets that many columns and the two export buttons are shown;
    // without, 100 columns and the buttons hidden.
    void ResetPage(std::optional<int> pvFGCols = std::nullopt);
    // Appends one line of the report to the export grid as one row, cut at the document's
    // column separator; a trailing row separator is dropped.
    void AddFGLine(const QString& pvLine);

    // Shows the window modally (maximised) until the user leaves it.
    void showPreview();
    using ModalStep = vrm::ModalStep<frmPrint>::Step;
    ModalStep setModalStep(ModalStep step) { return m_modalStep.replace(std::move(step)); }

    // The export grid's separators as AddFGLine and ResetPage last copied them.
    QChar fgColSep() const { return m_fgColSep; }
    QChar fgRowSep() const { return m_fgRowSep; }

    // The logo's printed size, twips.
    QSize logoSizeTwips() const;
    // The picture the window is built with, used when no logo file is set or readable.
    static QImage defaultLogo();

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

    // The text of the print-time line for a moment.
    static QString printTimeText(const QDateTime& when);

    // Form variables set by the reports.
    QString fvHeader;
    QString fvProgID;

    // The document and its preview.
    PrintDocument vsp;
    QImage imgLogo;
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

    // Settings of the original preview control that this document engine has no use for
    // (two switches and four numbers). ResetPage and the load still set them, in their
    // places, so the values can be checked; nothing reads them.
    struct ControlExtras {
        bool switchOne = true;
        bool switchTwo = true;
        int value1 = 0, value2 = 0;  // 120, 70
        int value3 = 0, value4 = 0;  // 6000, 3000
    };
    const ControlExtras& controlExtras() const { return m_extras; }

public Q_SLOTS:
    // Escape and the close box leave the preview like cmdExit.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void vsp_EndDoc();
    void layoutBands();
    void showPage(int page);

    QChar m_fgColSep = u'#';
    QChar m_fgRowSep = u';';
    ControlExtras m_extras;
    vrm::ModalStep<frmPrint> m_modalStep;
};

// The one preview window: created at its first use, afterwards only hidden and shown again.
frmPrint& printWindow();

}  // namespace vrm
