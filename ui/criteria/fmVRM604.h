#pragma once
// The program's working window: period, material type, stores, options and the five reports.

#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

namespace vrm {

class StatusPanel;

class fmVRM604 : public QWidget {
    Q_OBJECT
public:
    explicit fmVRM604(QWidget* parent = nullptr);

    // The load step: fills the header and status bands, shows the window and draws it.
    // Runs once; later calls do nothing.
    void Form_Load();

    // Asks "確定要離開嗎?"; Yes ends the program.
    void cmdExit_Click();

    // Header band.
    std::array<QLabel*, 3> lblHead{};
    // Middle: the criteria page and the work page that is never offered.
    QTabWidget* tabPage = nullptr;
    QWidget* criteriaPage = nullptr;
    QWidget* workPage = nullptr;
    // Status band.
    QLabel* lblMode = nullptr;
    StatusPanel* elaMsg = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdExit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHeaderBand();
    void buildTabPages();
    void buildStatusBand();

    QFrame* m_headerBand = nullptr;
    QFrame* m_statusBand = nullptr;
    bool m_loaded = false;
};

// The program's version as the window shows it: major.minor.revision.
QString versionText();

}  // namespace vrm
