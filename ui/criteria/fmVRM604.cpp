/*
 * Builds the main window in code: a fixed-size widget sized in twips, with a header band, a tab
 * widget holding the criteria page and a hidden work page, and a status band with mode label,
 * message panel, connection label and exit button. The constructor only builds the widgets.
 * Form_Load fills in the version, the file date, the user and the data source, and shows the
 * window, once. Both ways out, the exit button and the window's close box, go through
 * cmdExit_Click, which ends the program only on a Yes answer.
 */
#include "ui/criteria/fmVRM604.h"

#include "db/Connection.h"
#include "platform/StatusPanel.h"
#include "startup/EndProgram.h"
#include "startup/Environment.h"
#include "startup/Failure.h"
#include "startup/Globals.h"
#include "ui/Geometry.h"
#include "ui/dialogs/Dialogs.h"
#include "version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace vrm {
namespace {

// Underline stays off unless asked for.
QFont fontOf(const QString& family, double points, bool underline = false) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setUnderline(underline);
    return f;
}

// Sets both the Button and the Window role and turns autofill on, so push buttons and plain
// widgets alike paint the colour.
void setBackground(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QLabel* centredLabel(QWidget* parent, const QString& text, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(font);
    return l;
}

}  // namespace

// Joins the three version numbers with dots, e.g. 3, 1 and 12 give "3.1.12".
QString versionText() {
    return QString::number(VRM_VERSION_MAJOR) + u'.' + QString::number(VRM_VERSION_MINOR) + u'.' +
           QString::number(VRM_VERSION_PATCH);
}

fmVRM604::fmVRM604(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fmVRM604"));
    setWindowTitle(QStringLiteral("fmVRM604"));
    setFont(fontOf(QStringLiteral("細明體"), 11.25));
    // Sized at 12000 by 8160 twips; setFixedSize then locks that pixel size so the window cannot
    // be resized.
    sizeTwips(this, 12000, 8160);
    setFixedSize(size());
    buildHeaderBand();
    buildTabPages();
    buildStatusBand();
}

void fmVRM604::buildHeaderBand() {
    m_headerBand = new QFrame(this);
    // The band spans the full 12000-twip width; its three labels sit at 90, 3480 and 9660 twips
    // from the left.
    placeTwips(m_headerBand, 0, 0, 12000, 495);
    const QFont times = fontOf(QStringLiteral("Times New Roman"), 15.75);
    lblHead[0] = centredLabel(m_headerBand, QStringLiteral("VRM604"), times);
    placeTwips(lblHead[0], 90, 60, 2205, 315);
    lblHead[1] = centredLabel(m_headerBand, QStringLiteral("總部應收帳款月報表"), fontOf(QStringLiteral("細明體"), 15.75));
    placeTwips(lblHead[1], 3480, 60, 5400, 315);
    lblHead[2] = centredLabel(m_headerBand, QStringLiteral("2000/00/00"), times);
    placeTwips(lblHead[2], 9660, 60, 2205, 315);
}

void fmVRM604::buildTabPages() {
    tabPage = new QTabWidget(this);
    placeTwips(tabPage, 60, 540, 11835, 7035);
    criteriaPage = new QWidget;
    workPage = new QWidget;
    tabPage->addTab(criteriaPage, QStringLiteral("統計條件"));
    tabPage->addTab(workPage, QStringLiteral("工作區"));
    // The work page holds scratch controls for the reports; the user never reaches it.
    tabPage->setTabVisible(1, false);
    tabPage->setCurrentIndex(0);
}

void fmVRM604::buildStatusBand() {
    m_statusBand = new QFrame(this);
    // Placed at 8160 - 555 twips, so the band's bottom meets the window's 8160-twip height.
    placeTwips(m_statusBand, 0, 8160 - 555, 12000, 555);

    lblMode = centredLabel(m_statusBand, QStringLiteral("作業模式"), fontOf(font().family(), 12));
    lblMode->setFrameStyle(QFrame::Box | QFrame::Plain);
    placeTwips(lblMode, 120, 105, 1485, 360);

    elaMsg = new StatusPanel(m_statusBand);
    placeTwips(elaMsg, 1695, 105, 7200, 360);
    // A click on the message panel empties its caption.
    connect(elaMsg, &StatusPanel::clicked, this, [this] { elaMsg->setCaption(QString()); });

    lblStatus = new QLabel(QStringLiteral("連線狀態"), m_statusBand);
    QFont underlined = font();
    underlined.setUnderline(true);
    lblStatus->setFont(underlined);
    placeTwips(lblStatus, 8970, 195, 1620, 330);

    cmdExit = new QPushButton(QStringLiteral("&Z結束"), m_statusBand);
    cmdExit->setFont(fontOf(font().family(), 12));
    setBackground(cmdExit, QColor(192, 192, 192));
    // Leaving never validates the field being left, so the user can exit over a bad date.
    cmdExit->setFocusPolicy(Qt::NoFocus);
    placeTwips(cmdExit, 10665, 60, 1215, 450);
    connect(cmdExit, &QPushButton::clicked, this, &fmVRM604::cmdExit_Click);
}

void fmVRM604::Form_Load() {
    // m_loaded makes any later call return at once, so the tooltips and captions are set one time.
    if (m_loaded) return;
    m_loaded = true;
    Guard(QStringLiteral("Form_Load"), [&] {
        const QString exe = gAppPath + u'/' + gExeName;
        // The file-date tooltip is set only when the file gAppPath/gExeName exists; otherwise
        // lblHead[0] has none.
        if (FileExists(exe))
            lblHead[0]->setToolTip(QStringLiteral("檔案日期:") +
                                   QFileInfo(exe).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        lblHead[1]->setToolTip(u'V' + versionText());
        lblStatus->setText(gUserID);
        // Without a connection object gCNT the tooltip is empty instead of reading through a null
        // pointer.
        lblStatus->setToolTip(gCNT ? gCNT->dataSource() : QString());
        lblMode->setText(QString());
        // The status line starts with the version, e.g. "V.3.1.12".
        elaMsg->setCaption(QStringLiteral("V.") + versionText());
        // Drawn before the slow steps of the set-up start.
        show();
        QApplication::processEvents();
    });
}

void fmVRM604::cmdExit_Click() {
    // Clearing the caption may fail without keeping the question from being asked.
    SkipOnFailure([&] { elaMsg->setCaption(QString()); });
    // Starts as vbNo, so when the message box cannot be shown the answer counts as No and the
    // program keeps running.
    int answer = vbNo;
    SkipOnFailure([&] { answer = MsgBox(QStringLiteral("確定要離開嗎?"), MsgButtons::YesNo, MsgIcon::Information); });
    if (answer == vbYes) EndProgram();
}

void fmVRM604::closeEvent(QCloseEvent* event) {
    // Every close request goes through the exit question; on No the window stays open.
    SkipOnFailure([&] { elaMsg->setCaption(QString()); });
    cmdExit_Click();
    // The close event is refused every time, also after Yes; the program ends through EndProgram,
    // not through the close.
    event->ignore();
}

}  // namespace vrm
