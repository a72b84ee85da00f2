#pragma once
// The program's working window: period, material type, stores, options and the five reports.

#include "core/Site.h"
#include "ui/criteria/CriteriaLabels.h"
#include "db/Session.h"
#include "reports/ReportCriteria.h"

#include <QElapsedTimer>
#include <QWidget>

#include <array>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vrm {

class DateBox;
class PreviewWindow;
class Grid;
class StatusPanel;

class CriteriaWindow : public QWidget {
    Q_OBJECT
public:
    // The window of the site's reports (its date format, amount picture and program name),
    // reading the session's database for its user.
    CriteriaWindow(const Site& site, const Session& session, QWidget* parent = nullptr);

    // The load step: fills the header and status bands, shows and draws the window, then
    // sets the form up (setUpForm). Runs once; later calls do nothing.
    void load();
    // Upgrades the order table, reads the site option, restores the options, fills the store
    // grid and puts the current month in place.
    void setUpForm();

    // Asks "確定要離開嗎?"; Yes ends the program.
    void leave();

    // The criteria check every report runs first; false after a status-line message.
    bool checkCriteria();
    // The criteria as the controls and the store grid hold them now.
    ReportCriteria criteria() const;
    // The button that runs the report.
    QPushButton* reportButton(Report report) const { return m_reportButtons.at(size_t(report)); }
    // A report button: the run from the status message "列印中...." and the criteria check to
    // the preview, and the form enabled again afterwards, whatever happened, with the focus
    // where it was. A report that needs a column the order table lacks is refused with a box
    // instead. While the report reads, Esc or a close of the window asks "要停止產生報表嗎?";
    // Yes ends the run without a preview ("已停止產生報表"), and a close then goes on as a
    // close does (the exit question).
    void runReport(Report report);

    // Date boxes: true when the box may be left (its text is empty or a valid date, which is
    // written back with separators).
    bool acceptDateBox(DateBox* box, const QString& label);
    void pickDateInto(DateBox* box, const QString& label);
    // The material type list.
    void pickMaterialType(const QString& label = kPickMaterialTypeLabel);
    // The button of the hidden frame storeFrame: the store selection window, whose chosen stores
    // replace the rows of storeGrid.
    void pickStores();

    // The site's order-number filter: "Y" or "N".
    QString shiftMatRpt = QStringLiteral("N");
    // The columns the order table lacks after its upgrade, which refuse the reports that need them.
    QStringList orderTableLacks;

    // Header band.
    std::array<QLabel*, 3> headerLabels{};
    // Middle: the criteria page and the work page that is never offered.
    QTabWidget* tabs = nullptr;
    QWidget* criteriaPage = nullptr;
    QWidget* workPage = nullptr;
    QLabel* periodCaption = nullptr;
    DateBox* fromDate = nullptr;
    QLabel* periodSeparator = nullptr;
    DateBox* toDate = nullptr;
    QPushButton* materialTypeButton = nullptr;
    QLineEdit* materialType = nullptr;
    QCheckBox* twoDecimalPrices = nullptr;
    QCheckBox* skipZeroQuantities = nullptr;
    QCheckBox* returnsOnly = nullptr;
    Grid* storeGrid = nullptr;
    QGroupBox* storeFrame = nullptr;
    QPushButton* storesButton = nullptr;
    Grid* workGrid = nullptr;
    // Status band.
    QLabel* modeLabel = nullptr;
    StatusPanel* statusLine = nullptr;
    QLabel* userLabel = nullptr;
    QPushButton* exitButton = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHeaderBand();
    void buildTabPages();
    void buildCriteriaPage();
    void buildStatusBand();
    void connectCriteria();
    void connectReports();

    // A report's run, from its start to the end of its reading.
    struct Run {
        bool active = false;
        bool stopWanted = false;   // Yes to the stop question
        bool closeWanted = false;  // and the question came from a close of the window
        bool asking = false;
        QElapsedTimer sinceEvents;  // since the window's events last ran
    };
    // Asks whether to stop the run (once at a time); answers whether it is to stop.
    bool askToStopRun();
    // The run's check between stores and materials: lets the window's events run now and
    // then, so that Esc or a close reaches the window, and answers whether to stop.
    bool runStopRequested();
    // Shows the preview once the report's first page is laid out, then its page count as it
    // grows; answers whether the user left it before the report was written.
    bool followPreview(PreviewWindow& preview);
    void letEventsRun();

    std::array<QPushButton*, 5> m_reportButtons{};  // by Report
    const Site m_site;
    const Session m_session;
    QFrame* m_headerBand = nullptr;
    QFrame* m_statusBand = nullptr;
    bool m_loaded = false;
    Run m_run;
};

// Colours and locks the controls of a window: text boxes that take the tab stop become
// editable and light yellow, the others read-only and light grey; combo boxes light yellow.
void SetCtrlColor(QWidget* form);

// The first and the last day of the month of `day`.
std::pair<QDate, QDate> monthOf(const QDate& day);

}  // namespace vrm
