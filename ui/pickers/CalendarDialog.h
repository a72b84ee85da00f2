#pragma once
// The calendar: one month as a grid of days under a weekday header (Sunday first). A day is
// picked with a click or with Enter; the arrows step a month back or forward. The one window
// is hidden, never closed, so it shows again the month it showed last.

#include <QDate>
#include "core/Calendar.h"
#include "platform/widgets/ModalStep.h"

#include <QDialog>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace vrm {

class Grid;

// The month title: the Minguo year when the calendar code starts with "C" (in any case),
// "113年 5月", otherwise the Gregorian year, "2024年 5月".
QString calendarTitle(const QDate& date, const QString& calendarCode);

class CalendarDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the title and the picked day in the site's date format.
    explicit CalendarDialog(const DateFormat& dates = {}, QWidget* parent = nullptr);

    // The date format from now on; the month shown is drawn again in it.
    void setDates(const DateFormat& dates);

    // Shows the calendar modally and waits; true when a day was picked, the day then in
    // DATEPICKED. With a date, the calendar first turns to it (to today when it is no date);
    // without one it shows the month it showed last.
    bool PickDate(std::optional<QVariant> pvDate = std::nullopt);

    // Draws the month of the date and makes its day the current cell.
    void fillMonth(const QDate& date);

    // The picked day in display form, as the last pick left it.
    QString DATEPICKED;

    // The picked day as "YYYY/MM/DD"; empty while nothing is picked in this showing.
    QString Tag() const { return m_tag; }
    // The month drawn, as "YYYY/MM".
    QString MonthShown() const { return m_month; }

    void dayClicked();
    void dayKey(int key);
    void nextMonth();
    void previousMonth();
    void leave();

    // How the window is shown and waited for; exec() unless replaced. Tests put in a step
    // that clicks from the running modal loop. Answers the step replaced.
    using ModalStep = vrm::ModalStep<CalendarDialog>::Step;
    ModalStep setModalStep(ModalStep step) { return m_modalStep.replace(std::move(step)); }

    QToolButton* previousMonthButton = nullptr;
    QLabel* monthTitle = nullptr;
    QToolButton* nextMonthButton = nullptr;
    QLabel* dateLabel = nullptr;
    QPushButton* exitButton = nullptr;
    Grid* dayGrid = nullptr;

public Q_SLOTS:
    // Escape and the close box leave as the exit button does.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    DateFormat m_dates;
    QDate m_shown;
    void stepMonth(int months, const QString& label);
    void markCurrentCell();

    QString m_tag;
    QString m_month;
    int m_markedRow = -1;
    int m_markedCol = -1;
    vrm::ModalStep<CalendarDialog> m_modalStep;
};

// The one calendar: created at its first use, afterwards only hidden and shown again.
CalendarDialog& calendarDialog();

}  // namespace vrm
