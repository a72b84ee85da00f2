#include "ui/pickers/CalendarDialog.h"
#include "ui/pickers/PickerLabels.h"

#include "db/Dates.h"
#include "platform/widgets/Grid.h"
#include "platform/engine/RecordSet.h"
#include "platform/base/Twips.h"
#include "core/Clock.h"
#include "core/Failure.h"
#include "platform/widgets/Geometry.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <array>

namespace vrm {
namespace {

constexpr int kWidth = 7050;   // twips
constexpr int kHeight = 5145;  // twips
constexpr int kWeekRows = 6;

const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kMagenta(255, 0, 255);
const QColor kLightCyan(128, 255, 255);
const QColor kHeaderBack(192, 192, 192);
const QColor kCurrentBack(0, 0, 128);
const QColor kCurrentFore(255, 255, 255);

const std::array<QString, 7> kWeekdays = {
    QStringLiteral("週日"), QStringLiteral("週一"), QStringLiteral("週二"), QStringLiteral("週三"),
    QStringLiteral("週四"), QStringLiteral("週五"), QStringLiteral("週六"),
};

QFont tahoma(int points, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QLabel* label(QWidget* parent, const QString& name, const QFont& font, const QColor& fore, const QColor& back) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, fore);
    pal.setColor(QPalette::Window, back);
    l->setPalette(pal);
    l->setAutoFillBackground(true);
    return l;
}

// A yellow triangle pointing left or right, drawn rather than shipped as an image file.
QIcon arrowIcon(bool left) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    const QPolygon triangle = left ? QPolygon({QPoint(25, 3), QPoint(25, 29), QPoint(5, 16)})
                                   : QPolygon({QPoint(7, 3), QPoint(7, 29), QPoint(27, 16)});
    p.drawPolygon(triangle);
    return QIcon(pixmap);
}

QToolButton* arrowButton(QWidget* parent, const QString& name, bool left) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(arrowIcon(left));
    b->setIconSize(QSize(28, 28));
    b->setFocusPolicy(Qt::NoFocus);  // a picture, not a control that takes the focus
    return b;
}

// The number as text with the blank a positive number gets in front, " 7".
QString dayText(int day) { return QLatin1Char(' ') + QString::number(day); }

}  // namespace

QString calendarTitle(const QDate& date, const QString& calendarCode) {
    const bool minguo = calendarCode.left(1).toUpper() == u"C";
    const int year = minguo ? date.year() - 1911 : date.year();
    return QString::number(year) + QStringLiteral("年 ") + QString::number(date.month()) + QStringLiteral("月");
}

CalendarDialog::CalendarDialog(const DateFormat& dates, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_dates(dates) {
    setObjectName(QStringLiteral("frmFgDate"));
    setModal(true);
    setWindowTitle(QStringLiteral("選取日期"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBlue);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(kHeight));

    // The grid first, so that it is first in the tab order and has the keys when shown.
    dayGrid = new Grid(this);
    dayGrid->setObjectName(QStringLiteral("fgCal"));
    placeTwips(dayGrid, 30, 570, 6975, 4455);
    dayGrid->setCols(7);
    dayGrid->setRows(1 + kWeekRows);
    dayGrid->setHighlight(false);  // the current cell is marked instead of its week
    for (int c = 0; c < 7; ++c) dayGrid->setColAlignment(c, Qt::AlignCenter);
    // The rows are sized to the grid; a five-week month keeps its empty sixth row out of view.
    dayGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dayGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dayGrid->viewport()->installEventFilter(this);

    previousMonthButton = arrowButton(this, QStringLiteral("imgPrev"), true);
    placeTwips(previousMonthButton, 60, 0, 600, 570);
    monthTitle = label(this, QStringLiteral("Label1"), tahoma(18, true), kYellow, kBlue);
    placeTwips(monthTitle, 690, 30, 2730, 465);
    nextMonthButton = arrowButton(this, QStringLiteral("imgNext"), false);
    placeTwips(nextMonthButton, 3420, 0, 600, 570);
    dateLabel = label(this, QStringLiteral("lblDate"), tahoma(12), kMagenta, kLightCyan);
    placeTwips(dateLabel, 4050, 210, 2100, 345);
    exitButton = new QPushButton(QStringLiteral("離開"), this);
    exitButton->setObjectName(QStringLiteral("cmdExit"));
    placeTwips(exitButton, 6150, 60, 885, 525);
    // Enter on the grid picks the current day: 離開 is no default that it could press (Enter
    // presses 離開 only when the button itself has the focus).
    exitButton->setAutoDefault(false);
    exitButton->setDefault(false);

    connect(dayGrid, &Grid::clicked, this, &CalendarDialog::dayClicked);
    connect(dayGrid, &Grid::keyPressed, this, &CalendarDialog::dayKey);
    connect(dayGrid, &Grid::rowColChanged, this, &CalendarDialog::markCurrentCell);
    connect(nextMonthButton, &QToolButton::clicked, this, &CalendarDialog::nextMonth);
    connect(previousMonthButton, &QToolButton::clicked, this, &CalendarDialog::previousMonth);
    connect(exitButton, &QPushButton::clicked, this, &CalendarDialog::leave);

    load();
}

void CalendarDialog::load() { fillMonth(Now().date()); }

void CalendarDialog::setDates(const DateFormat& dates) {
    if (dates.calendar == m_dates.calendar && dates.separator == m_dates.separator) return;
    m_dates = dates;
    if (m_shown.isValid()) fillMonth(m_shown);
}

bool CalendarDialog::PickDate(std::optional<QVariant> pvDate) {
    bool picked = false;
    Guard(kPickDateLabel, [&] {
        m_tag.clear();
        if (pvDate) {
            const std::optional<QDate> given = readDate(*pvDate);
            fillMonth(given ? *given : Now().date());
        }
        dayGrid->setFocus();
        m_modalStep.run(*this);
        if (m_tag.isEmpty()) return;
        const std::optional<QDate> day = readDate(m_tag);
        if (!day) throw Failure(ErrCode::TypeMismatch);
        DATEPICKED = DBDateDisp(*day, m_dates);
        picked = true;
    });
    return picked;
}

void CalendarDialog::fillMonth(const QDate& date) {
    Guard(kCalendarLabel, [&] {
        if (!date.isValid()) throw Failure(ErrCode::TypeMismatch);
        m_shown = date;
        const int markedDay = date.day();
        dateLabel->setText(fieldText(date));

        const QDate first(date.year(), date.month(), 1);
        const int days = static_cast<int>(first.daysTo(first.addMonths(1)));
        const int firstWeekday = first.dayOfWeek() % 7;  // Sunday 0 to Saturday 6

        dayGrid->Clear();
        for (int c = 0; c < 7; ++c) dayGrid->setTextMatrix(0, c, kWeekdays[static_cast<size_t>(c)]);
        dayGrid->setRowBackColor(0, kHeaderBack);
        m_month = first.toString(QStringLiteral("yyyy/MM"));

        int row = 1;
        int col = firstWeekday - 1;
        int markedRow = -1;
        int markedCol = -1;
        for (int d = 1; d <= days; ++d) {
            if (col == 6) {
                ++row;
                col = 0;
            } else {
                ++col;
            }
            dayGrid->setTextMatrix(row, col, dayText(d));
            if (d == markedDay) {
                markedRow = row;
                markedCol = col;
            }
        }

        monthTitle->setText(calendarTitle(date, m_dates.calendar));

        // A month reaching into the sixth week shares the height in sixths; every other month
        // in fifths, even a February that fills exactly four weeks.
        const int weeks = row == kWeekRows ? 6 : 5;
        const int colWidth = pixelsToTwips(dayGrid->width()) / 7;
        const int rowHeight = (pixelsToTwips(dayGrid->height()) - dayGrid->RowHeight(0)) / weeks;
        for (int c = 0; c < 7; ++c) dayGrid->setColWidth(c, colWidth);
        for (int r = 1; r <= kWeekRows; ++r) dayGrid->setRowHeight(r, rowHeight);

        dayGrid->setRow(markedRow);
        dayGrid->setCol(markedCol);
        dayGrid->setTopRow(0);
        markCurrentCell();  // emptying the grid took the mark with the colours
    });
}

void CalendarDialog::dayClicked() {
    Guard(kCalendarDayLabel, [&] {
        const int row = dayGrid->Row();
        const int col = dayGrid->Col();
        if (row <= 0 || col < 0) return;  // the weekday header
        const QString cell = dayGrid->TextMatrix(row, col).trimmed();
        if (cell.isEmpty()) return;  // a cell before the first or after the last day
        const QString picked = m_month + QLatin1Char('/') + QStringLiteral("%1").arg(cell.toInt(), 2, 10, QLatin1Char('0'));
        dateLabel->setText(picked);
        m_tag = picked;
        hide();
    });
}

void CalendarDialog::dayKey(int key) {
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && dayGrid->Row() > 0) dayClicked();
}

void CalendarDialog::stepMonth(int months, const QString& label) {
    Guard(label, [&] {
        const std::optional<QDate> shown = readDate(dateLabel->text());
        if (!shown) throw Failure(ErrCode::TypeMismatch);
        // addMonths keeps the day where the new month has it, else takes its last day.
        fillMonth(shown->addMonths(months));
    });
}

void CalendarDialog::nextMonth() { stepMonth(1, QStringLiteral("imgNext_Click")); }

void CalendarDialog::previousMonth() { stepMonth(-1, QStringLiteral("imgPrev_Click")); }

void CalendarDialog::leave() { hide(); }

void CalendarDialog::reject() { leave(); }

bool CalendarDialog::eventFilter(QObject* watched, QEvent* event) {
    // The month changes with the arrows, not by scrolling the grid.
    if (watched == dayGrid->viewport() && event->type() == QEvent::Wheel) return true;
    return QDialog::eventFilter(watched, event);
}

void CalendarDialog::markCurrentCell() {
    if (m_markedRow >= 0 && m_markedRow < dayGrid->Rows() && m_markedCol >= 0 && m_markedCol < dayGrid->Cols()) {
        dayGrid->setCellBackColor(m_markedRow, m_markedCol, QColor());
        dayGrid->setCellForeColor(m_markedRow, m_markedCol, QColor());
    }
    m_markedRow = -1;
    m_markedCol = -1;
    const int row = dayGrid->Row();
    const int col = dayGrid->Col();
    if (row <= 0 || col < 0) return;
    dayGrid->setCellBackColor(row, col, kCurrentBack);
    dayGrid->setCellForeColor(row, col, kCurrentFore);
    m_markedRow = row;
    m_markedCol = col;
}

CalendarDialog& calendarDialog() {
    // Lives to the end of the program; hidden, never closed for good.
    static QPointer<CalendarDialog> dialog;
    if (!dialog) dialog = new CalendarDialog;
    return *dialog;
}

}  // namespace vrm
