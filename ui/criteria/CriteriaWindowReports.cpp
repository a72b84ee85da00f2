// The five report buttons of the main window: the run from the click to the preview and back.
// The report itself is produced by reports/; the window supplies the criteria, the status
// line, the pointer and the preview.

#include "ui/criteria/CriteriaWindow.h"

#include "db/StoreRowKind.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/StatusPanel.h"
#include "ui/preview/PreviewWindow.h"
#include "reports/ReportRun.h"
#include "core/Failure.h"
#include "ui/criteria/DateBox.h"
#include "core/Dialogs.h"
#include "ui/dialogs/StatusNotice.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace vrm {
namespace {

// How long a run reads at most before the window's events run again: short enough that Esc or
// a close is answered at once, long enough that a report of many rows does not spend its time
// looking for events.
constexpr qint64 kEventsEveryMs = 50;

void hourglass(bool on) {
    if (on) {
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
}

}  // namespace

void CriteriaWindow::connectReports() {
    for (const Report report : {Report::A, Report::B, Report::C, Report::D, Report::E})
        connect(reportButton(report), &QPushButton::clicked, this, [this, report] { runReport(report); });
}

ReportCriteria CriteriaWindow::criteria() const {
    ReportCriteria c;
    c.dateBText = fromDate->text();
    c.dateEText = toDate->text();
    c.matType = materialType->text();
    for (int row = 1; row < storeGrid->Rows(); ++row)
        c.stores.append({storeGrid->TextMatrix(row, 0), storeRowKind(storeGrid->RowData(row)), storeGrid->IsSelected(row)});
    c.returnOnly = returnsOnly->isChecked();
    c.price2 = twoDecimalPrices->isChecked();
    c.skipZero = skipZeroQuantities->isChecked();
    c.shiftMatRpt = shiftMatRpt;
    c.amountPicture = m_site.amountPicture;
    c.programName = m_site.programName;
    c.perCellStatements = perCellSetting(m_site.reportStatements);
    return c;
}

void CriteriaWindow::runReport(Report report) {
    const ReportNames& names = reportNames(report);
    ReportOutcome outcome = ReportOutcome::Stopped;
    // A disabled window forgets its focus: the control that started the run gets it back.
    const QPointer<QWidget> focused = focusWidget();
    Guard(names.errorLabel, [&] {
        // The start has said which column could not be added and why; the report would only
        // fail on it.
        if (const QString refusal = lackingColumnRefusal(report, orderTableLacks); !refusal.isEmpty()) {
            MsgBox(refusal, MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        showOnStatusLine(statusLine, QStringLiteral("列印中...."));
        hourglass(true);
        if (!checkCriteria()) return;
        setEnabled(false);
        m_run = Run{};
        m_run.active = true;

        ReportEvents events;
        events.status = [this](const QString& message) { showOnStatusLine(statusLine, message); };
        events.progress = [this](const QString& material) {
            statusLine->setCaption(material);
            letEventsRun();
        };
        bool storeShown = false;
        events.storeProgress = [this, &storeShown](const QString& store, int number, int count) {
            statusLine->setCaption(storeProgressText(store, number, count));
            letEventsRun();
            storeShown = true;
        };
        // The report is written to the preview's sheet, which the preview shows as soon as its
        // first page is laid out: the user reads while the rest is written.
        PreviewWindow& preview = previewWindow();
        preview.setSite(m_site);
        events.stopRequested = [this, &preview] { return runStopRequested() || followPreview(preview); };
        events.notice = [](const QString& message) {
            dialogs().sureMessage({message, QStringLiteral("訊息視窗"), QStringLiteral("N")});
        };
        outcome = produceReport(report, criteria(), reportContext(m_session, m_site.dates), preview.sheet(), events);
        m_run.active = false;
        if (outcome != ReportOutcome::Finished) preview.abandonWriting();
        if (outcome == ReportOutcome::Cancelled) {
            hourglass(false);
            showOnStatusLine(statusLine, QStringLiteral("已停止產生報表"));
            return;
        }
        if (outcome != ReportOutcome::Finished) return;
        // The run's own message again while the preview is open.
        if (storeShown) statusLine->setCaption(QStringLiteral("列印中...."));
        hourglass(false);
        preview.showPreview();
        statusLine->setCaption(QString());
    });
    // The end step, whatever happened: the form back with its focus and the normal pointer.
    m_run.active = false;
    SkipOnFailure([&] { previewWindow().abandonWriting(); });
    SkipOnFailure([&] { setEnabled(true); });
    SkipOnFailure([&] {
        if (focused && focused->isEnabled() && focused->isVisible()) focused->setFocus(Qt::OtherFocusReason);
    });
    SkipOnFailure([&] { hourglass(false); });
    // Report C ends with an empty status line, but for the message that there was no material
    // to report, which every report leaves standing, and for a stop.
    if (report == Report::C && outcome != ReportOutcome::NoMaterial && outcome != ReportOutcome::Cancelled)
        SkipOnFailure([&] { statusLine->setCaption(QString()); });
    // A close that stopped the run was a wish to leave: it goes on as a close does.
    if (std::exchange(m_run.closeWanted, false)) close();
}

bool CriteriaWindow::askToStopRun() {
    if (m_run.stopWanted) return true;
    if (m_run.asking) return false;
    m_run.asking = true;
    // The question is read and answered with the normal pointer; the hourglass comes back after.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    MsgAnswer answer = MsgAnswer::No;
    SkipOnFailure([&] { answer = MsgBox(QStringLiteral("要停止產生報表嗎?"), MsgButtons::YesNo, MsgIcon::Question); });
    QApplication::restoreOverrideCursor();
    m_run.asking = false;
    m_run.stopWanted = answer == MsgAnswer::Yes;
    return m_run.stopWanted;
}

bool CriteriaWindow::runStopRequested() {
    if (!m_run.sinceEvents.isValid() || m_run.sinceEvents.hasExpired(kEventsEveryMs)) letEventsRun();
    return m_run.stopWanted;
}

bool CriteriaWindow::followPreview(PreviewWindow& preview) {
    const bool shown = preview.isWriting();
    // A run the user has asked to stop shows nothing more.
    if (!shown && m_run.stopWanted) return false;
    // Leaving the preview while the report is written ends the run.
    const bool left = preview.followWriting([this] { return askToStopRun(); });
    if (!shown && preview.isWriting()) hourglass(false);
    return left;
}

void CriteriaWindow::letEventsRun() {
    // The window is disabled while it runs: a click on its controls starts or changes nothing,
    // only Esc and a close of the window are answered (event, closeEvent).
    QCoreApplication::processEvents();
    m_run.sinceEvents.start();
}

bool CriteriaWindow::event(QEvent* event) {
    // During a run the controls are disabled and the keys come to the window itself.
    if (m_run.active && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        askToStopRun();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace vrm
