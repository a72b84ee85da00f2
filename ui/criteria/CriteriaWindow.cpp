/*
 * Builds the fixed-size criteria window from absolute positions: a header band, a tab widget
 * holding the criteria page and a hidden work page with a scratch grid, and a status band with the
 * exit button. The constructor sets the window font first, because later steps read
 * font().family(). It runs connectCriteria and connectReports only after every build step has
 * finished. Both the exit button and a close request lead to leave(), which calls EndProgram only
 * on a Yes answer. While a report run is active, a close request asks to stop the run instead.
 */
#include "ui/criteria/CriteriaWindow.h"
#include "ui/criteria/CriteriaLabels.h"

#include "platform/widgets/Grid.h"
#include "platform/widgets/StatusPanel.h"
#include "core/EndProgram.h"
#include "core/Failure.h"
#include "platform/widgets/Geometry.h"
#include "ui/criteria/DateBox.h"
#include "core/Dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace vrm {
namespace {

// Pale green is used for most report buttons and the store frame, light yellow for report C, light
// green for the check boxes, dark blue for captions and grey for the exit button.
const QColor kPaleGreen(216, 255, 191);
const QColor kLightYellow(255, 255, 192);
const QColor kLightGreen(168, 253, 181);
const QColor kDarkBlue(0, 0, 192);
const QColor kGrey(192, 192, 192);

// setPointSizeF keeps fractional sizes such as 11.25 instead of rounding them to whole points.
QFont fontOf(const QString& family, double points) {
    QFont f(family);
    f.setPointSizeF(points);
    return f;
}

// Both the Button and Window roles are set so the colour reaches push buttons as well as frames
// and check boxes; without autoFillBackground the Window colour would not be painted.
void setBackground(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Only WindowText changes, which is the role a label draws its text with.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

QLabel* centredLabel(QWidget* parent, const QString& text, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(font);
    return l;
}

// Returns the same pointer with its own type, so a widget can be created, placed and stored in one
// expression.
template <class W>
W* placed(W* widget, int left, int top, int width, int height) {
    placeTwips(widget, left, top, width, height);
    return widget;
}

}  // namespace

CriteriaWindow::CriteriaWindow(const Site& site, const Session& session, QWidget* parent)
    : QWidget(parent), m_site(site), m_session(session) {
    setObjectName(kCriteriaWindowTitle);
    setWindowTitle(kCriteriaWindowTitle);
    setFont(fontOf(QStringLiteral("細明體"), 11.25));
    sizeTwips(this, 12000, 8160);
    // Locks the window at whatever size sizeTwips gave it, since nothing here lays out again on
    // resize.
    setFixedSize(size());
    buildHeaderBand();
    buildTabPages();
    buildCriteriaPage();
    buildStatusBand();
    connectCriteria();
    connectReports();
}

void CriteriaWindow::buildHeaderBand() {
    // The header band spans the full 12000 width of the window; the tabs start at 540, just below
    // its height of 495.
    m_headerBand = placed(new QFrame(this), 0, 0, 12000, 495);
    const QFont times = fontOf(QStringLiteral("Times New Roman"), 15.75);
    headerLabels[0] = placed(centredLabel(m_headerBand, QStringLiteral("VRM604"), times), 90, 60, 2205, 315);
    headerLabels[1] = placed(centredLabel(m_headerBand, QStringLiteral("總部應收帳款月報表"), fontOf(QStringLiteral("細明體"), 15.75)),
                        3480, 60, 5400, 315);
    headerLabels[2] = placed(centredLabel(m_headerBand, QStringLiteral("2000/00/00"), times), 9660, 60, 2205, 315);
}

void CriteriaWindow::buildTabPages() {
    tabs = placed(new QTabWidget(this), 60, 540, 11835, 7035);
    criteriaPage = new QWidget;
    workPage = new QWidget;
    tabs->addTab(criteriaPage, QStringLiteral("統計條件"));
    tabs->addTab(workPage, QStringLiteral("工作區"));
    // Scratch grid of the reports, on the page the user never reaches.
    workGrid = placed(new Grid(workPage), 120, 120, 11000, 6000);
    workGrid->setObjectName(QStringLiteral("fgTemp"));
    // Tab index 1 is the work page; hiding it keeps the grid alive for the reports while the user
    // cannot switch to it.
    tabs->setTabVisible(1, false);
}

void CriteriaWindow::buildCriteriaPage() {
    QWidget* page = criteriaPage;
    const QFont big = fontOf(QStringLiteral("新細明體"), 14.25);
    // This depends on the constructor having called setFont before this step runs.
    const QFont buttonFont = fontOf(font().family(), 12);

    periodCaption = placed(new QLabel(QStringLiteral("統計期間"), page), 150, 210, 1335, 315);
    periodCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    periodCaption->setFont(big);
    setTextColor(periodCaption, kDarkBlue);

    fromDate = placed(new DateBox(page), 1740, 180, 1800, 405);
    fromDate->setFont(big);
    periodSeparator = placed(new QLabel(QStringLiteral("∼"), page), 3630, 240, 330, 315);
    periodSeparator->setFont(big);
    setTextColor(periodSeparator, kDarkBlue);
    toDate = placed(new DateBox(page), 4020, 150, 1800, 405);
    toDate->setFont(big);

    // The lambdas capture page and buttonFont by reference, which is valid only because they are
    // called inside this function. An invalid QColor, as passed for the material type button,
    // keeps the default background.
    auto button = [&](const QString& text, int l, int t, int w, int h, const QColor& colour) {
        auto* b = placed(new QPushButton(text, page), l, t, w, h);
        b->setFont(buttonFont);
        if (colour.isValid()) setBackground(b, colour);
        return b;
    };
    auto check = [&](const QString& text, int l, int t, int w, int h) {
        auto* c = placed(new QCheckBox(text, page), l, t, w, h);
        setBackground(c, kLightGreen);
        return c;
    };

    materialTypeButton = button(QStringLiteral("選擇物料類別"), 120, 1020, 1575, 585, QColor());
    materialType = placed(new QLineEdit(page), 1740, 1110, 1800, 465);
    materialType->setAlignment(Qt::AlignCenter);
    materialType->setFont(big);
    // Buttons are stored by the Report enum value, not by position; the page places them in the
    // order C, D, A, B, E.
    m_reportButtons[size_t(Report::C)] = button(QStringLiteral("分店每日進貨金額表(C)"), 4260, 1530, 2745, 795, kLightYellow);
    m_reportButtons[size_t(Report::D)] = button(QStringLiteral("列印-依日期彙總(D)"), 1560, 2760, 2280, 795, kPaleGreen);
    m_reportButtons[size_t(Report::A)] = button(QStringLiteral("列印-依日期(A)"), 4920, 2760, 2040, 795, kPaleGreen);
    twoDecimalPrices = check(QStringLiteral("單價小數點2位"), 420, 3780, 3195, 525);
    m_reportButtons[size_t(Report::B)] = button(QStringLiteral("列印-依物料(B)"), 4890, 4020, 2040, 795, kPaleGreen);
    skipZeroQuantities = check(QStringLiteral("進貨數量為0時,不用列印"), 420, 4170, 3495, 525);
    returnsOnly = check(QStringLiteral("只統計退貨數量"), 390, 4680, 3495, 525);
    m_reportButtons[size_t(Report::E)] = button(QStringLiteral("總倉進貨統計表(E)"), 390, 5430, 2040, 795, kPaleGreen);

    storeGrid = placed(new Grid(page), 7530, 120, 3945, 6210);
    storeGrid->setObjectName(QStringLiteral("fgStore"));

    // The frame for choosing stores in a window of their own stays hidden for the whole run.
    storeFrame = placed(new QGroupBox(QStringLiteral("指定分店"), page), 3030, 5400, 4005, 6165);
    setBackground(storeFrame, kPaleGreen);
    // The button's coordinates are relative to the frame, and it is hidden along with the frame.
    storesButton = placed(new QPushButton(QStringLiteral("選擇分店"), storeFrame), 600, 5490, 2670, 555);
    storeFrame->hide();

    // Tab order as the page is laid out.
    QWidget* order[] = {fromDate,
                        toDate,
                        materialTypeButton,
                        materialType,
                        reportButton(Report::C),
                        reportButton(Report::D),
                        reportButton(Report::A),
                        twoDecimalPrices,
                        reportButton(Report::B),
                        skipZeroQuantities,
                        returnsOnly,
                        reportButton(Report::E),
                        storeGrid};
    // Links each widget to the next one, so 13 entries give 12 calls, running from fromDate to
    // storeGrid; the hidden storesButton is left out.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void CriteriaWindow::buildStatusBand() {
    // The top is placed at 8160 - 555 = 7605, so the band ends at the window's bottom edge.
    m_statusBand = placed(new QFrame(this), 0, 8160 - 555, 12000, 555);

    modeLabel = placed(centredLabel(m_statusBand, QStringLiteral("作業模式"), fontOf(font().family(), 12)), 120, 105, 1485, 360);
    modeLabel->setFrameStyle(QFrame::Box | QFrame::Plain);

    statusLine = placed(new StatusPanel(m_statusBand), 1695, 105, 7200, 360);
    // A click on the status panel clears its caption.
    connect(statusLine, &StatusPanel::clicked, this, [this] { statusLine->setCaption(QString()); });

    userLabel = placed(new QLabel(QStringLiteral("連線狀態"), m_statusBand), 8970, 195, 1620, 330);
    QFont underlined = font();
    underlined.setUnderline(true);
    userLabel->setFont(underlined);

    // In the text `&Z`, the ampersand makes Alt+Z the button's keyboard shortcut.
    exitButton = placed(new QPushButton(QStringLiteral("&Z結束"), m_statusBand), 10665, 60, 1215, 450);
    exitButton->setFont(fontOf(font().family(), 12));
    setBackground(exitButton, kGrey);
    // Leaving never validates the field being left, so the user can exit over a bad date.
    exitButton->setFocusPolicy(Qt::NoFocus);
    connect(exitButton, &QPushButton::clicked, this, &CriteriaWindow::leave);
}

void CriteriaWindow::leave() {
    SkipOnFailure([&] { statusLine->setCaption(QString()); });
    // The answer starts at No, so anything other than an explicit Yes, including a step that never
    // assigns it, leaves the program running.
    MsgAnswer answer = MsgAnswer::No;
    SkipOnFailure([&] { answer = MsgBox(QStringLiteral("確定要離開嗎?"), MsgButtons::YesNo, MsgIcon::Information); });
    if (answer == MsgAnswer::Yes) EndProgram();
}

void CriteriaWindow::closeEvent(QCloseEvent* event) {
    // During a report's run a close asks to stop it first; the run ends, then closes again.
    if (m_run.active) {
        // The event is ignored whether or not the user agrees to stop; closeWanted is set only on
        // agreement.
        if (askToStopRun()) m_run.closeWanted = true;
        event->ignore();
        return;
    }
    // Every close request goes through the exit question; on No the window stays open.
    SkipOnFailure([&] { statusLine->setCaption(QString()); });
    leave();
    // The event is ignored even after a Yes, so shutdown is left entirely to EndProgram inside
    // leave().
    event->ignore();
}

}  // namespace vrm
