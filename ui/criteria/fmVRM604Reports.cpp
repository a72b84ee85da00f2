// The five report buttons of the main window: the run from the click to the preview and back.
// The report itself is produced by reports/; the window supplies the criteria, the status
// line, the pointer and the preview.

#include "ui/criteria/fmVRM604.h"

#include "db/Connection.h"
#include "db/StoreRowKind.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/StatusPanel.h"
#include "preview/frmPrint.h"
#include "reports/ReportRun.h"
#include "startup/Failure.h"
#include "startup/Globals.h"
#include "ui/criteria/DateBox.h"
#include "startup/Dialogs.h"
#include "ui/dialogs/StatusLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace vrm {
namespace {

void hourglass(bool on) {
    if (on) {
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
}

}  // namespace

void fmVRM604::connectReports() {
    connect(cmdPrint1, &QPushButton::clicked, this, [this] { runReport(Report::A); });
    connect(cmdPrint2, &QPushButton::clicked, this, [this] { runReport(Report::B); });
    connect(cmdPrintRptC, &QPushButton::clicked, this, [this] { runReport(Report::C); });
    connect(cmdPrint4, &QPushButton::clicked, this, [this] { runReport(Report::D); });
    connect(cmdPrint5, &QPushButton::clicked, this, [this] { runReport(Report::E); });
}

ReportCriteria fmVRM604::criteria() const {
    ReportCriteria c;
    c.dateBText = txtDateB->text();
    c.dateEText = txtDateE->text();
    c.matType = txtMatType->text();
    for (int row = 1; row < fgStore->Rows(); ++row)
        c.stores.append({fgStore->TextMatrix(row, 0), storeRowKind(fgStore->RowData(row)), fgStore->IsSelected(row)});
    c.returnOnly = chkQueryReturnQty->isChecked();
    c.price2 = chkPriceP2->isChecked();
    c.skipZero = chkNoPrintQty0->isChecked();
    c.shiftMatRpt = fvShiftMatRpt;
    c.amountPicture = gAmtFmt;
    c.programName = gExeName;
    c.perCellStatements = perCellSetting(gReportStatements);
    return c;
}

void fmVRM604::runReport(Report report) {
    const ReportNames& names = reportNames(report);
    ReportOutcome outcome = ReportOutcome::Stopped;
    Guard(names.errorLabel, [&] {
        // The start has said which column could not be added and why; the report would only
        // fail on it.
        if (const QString refusal = lackingColumnRefusal(report, orderTableLacks); !refusal.isEmpty()) {
            MsgBox(refusal, MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        showOnStatusLine(elaMsg, QStringLiteral("列印中...."));
        hourglass(true);
        if (!DataCheck()) return;
        setEnabled(false);

        ReportEvents events;
        events.status = [this](const QString& message) { showOnStatusLine(elaMsg, message); };
        events.progress = [this](const QString& material) {
            elaMsg->setCaption(material);
            QCoreApplication::processEvents();
        };
        bool storeShown = false;
        events.storeProgress = [this, &storeShown](const QString& store, int number, int count) {
            // Painted at once: these reports let no window events run while they read.
            elaMsg->setCaption(storeProgressText(store, number, count));
            elaMsg->repaint();
            storeShown = true;
        };
        events.notice = [](const QString& message) {
            dialogs().sureMessage({message, QStringLiteral("訊息視窗"), QStringLiteral("N")});
        };
        // The report is written to the preview's sheet, which the preview then shows.
        frmPrint& preview = printWindow();
        outcome = produceReport(report, criteria(), sessionContext(), preview.sheet(), events);
        if (outcome != ReportOutcome::Finished) return;
        // The run's own message again while the preview is open.
        if (storeShown) elaMsg->setCaption(QStringLiteral("列印中...."));
        hourglass(false);
        preview.showPreview();
        elaMsg->setCaption(QString());
    });
    // The end step, whatever happened: the form back and the normal pointer.
    SkipOnFailure([&] { setEnabled(true); });
    SkipOnFailure([&] { hourglass(false); });
    // Report C ends with an empty status line, but for the message that there was no material
    // to report, which every report leaves standing.
    if (report == Report::C && outcome != ReportOutcome::NoMaterial) SkipOnFailure([&] { elaMsg->setCaption(QString()); });
}

}  // namespace vrm
