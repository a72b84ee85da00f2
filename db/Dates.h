#pragma once
// Dates between their three forms: the display form of the site's calendar code (gCalendar,
// gDateSep), the stored form "YYYY/MM/DD" used inside the program and in SQL, and the values
// that come from the database or from Qt.

#include "platform/base/DateText.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

namespace vrm {

// How the site shows and types dates: its calendar code and the separator between year,
// month and day. The functions below take one; those without it read the site's (gCalendar,
// gDateSep), for the windows.
struct DateFormat {
    QString calendar;
    QString separator;
};
DateFormat siteDateFormat();

// The date part of a value in the display form of gCalendar; "" when the value is not a date.
QString DBDateDisp(const QVariant& value, const DateFormat& format);
QString DBDateDisp(const QVariant& value);

// The typed text with gDateSep inserted when it was typed without separators; "" when its
// length fits no form.
QString dateAddSep(const QString& typed, const DateFormat& format);
QString dateAddSep(const QString& typed);

// The stored form of a display text; "" when it is not a valid date for gCalendar.
QString DBDateSave(const QString& display, const DateFormat& format);
QString DBDateSave(const QString& display);

// The date boxes' one reading of a text, which the default period, the criteria check and the
// batch command share: the text trimmed and given its separators by dateAddSep, as the box
// keeps it once accepted ...
QString dateBoxText(const QString& typed, const DateFormat& format);
QString dateBoxText(const QString& typed);
// ... and that text's stored form; "" when it is not a valid date for gCalendar.
QString dateBoxStored(const QString& typed, const DateFormat& format);
QString dateBoxStored(const QString& typed);
// A date as a date box shows it: the display form with the separators the box puts in.
QString dateBoxDisplay(const QDate& date, const DateFormat& format);
QString dateBoxDisplay(const QDate& date);

// Whether a value reads as a date, and which date and time it names.
std::optional<DateReading> readDateTime(const QVariant& value);

// Whether a value reads as a date, and which date it names.
std::optional<QDate> readDate(const QVariant& value);

}  // namespace vrm
