#pragma once
// Dates written as text, as the program stores them and as database servers write them.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

namespace vrm {

// A date with its time of day as the value names them (00:00:00 when it names none).
struct DateReading {
    QDate date;
    QTime time;
};

// What reads as a date in a text (leading and trailing blanks aside):
//   - the date in year/month/day order: a four-digit year, then month and day of one or two
//     digits each, the three parted by the same separator, "/", "-" or ".", so that the stored
//     form 2024/01/31 and the typed forms 2024-01-31, 2024.01.31 and 2024/1/31 all read;
//   - then optionally a time of day, after blanks or a "T": hour (one or two digits), ":",
//     minutes, optionally ":" seconds and a fraction of a second, and optionally a zone ("Z"
//     or an offset such as +08 or +08:00) as database servers write their date-times.
// The date and time must exist: 2024/02/29 reads, 2023/02/29, 2024/13/01 and 2024/02/30 do
// not, nor does 24:00. A zone offset is not applied: the clock reading is taken as written.
// Forms without a four-digit year first (31/01/2024, 24/01/31, 20240131) do not read, so a
// display text is never taken for a stored one in the wrong order.
std::optional<DateReading> readDateText(QStringView text);

// A date and time in the general date-and-time form of Traditional Chinese (Taiwan), whatever
// the machine's locale: the short date "yyyy/M/d", a blank, and the long time "tt hh:mm:ss"
// (上午 or 下午 on a twelve-hour clock, with seconds), as a zh-TW desktop writes them:
// "2026/12/13 下午 02:12:04". Qt's zh_TW short date is the same; its long time (CLDR's
// "Bh:mm:ss [t]") is not used, as Qt 6.4 does not know the day-period letter B and would print
// it as it is, with the zone behind.
QString generalDateTimeText(const QDateTime& when);

}  // namespace vrm
