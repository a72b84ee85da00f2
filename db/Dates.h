#pragma once
// Dates between their three forms: the display form of a calendar code and separator (the
// site's DateFormat, core/Calendar.h), the stored form "YYYY/MM/DD" used inside the program and in SQL, and the values
// that come from the database or from Qt.

#include "core/Calendar.h"
#include "platform/base/DateText.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

namespace vrm {

// The date part of a value in the display form of the format; "" when the value is not a date.
QString DBDateDisp(const QVariant& value, const DateFormat& format);

// The typed text with the format's separator inserted when it was typed without separators;
// "" when its length fits no form.
QString dateAddSep(const QString& typed, const DateFormat& format);

// The stored form of a display text; "" when it is not a valid date for the format.
QString DBDateSave(const QString& display, const DateFormat& format);

// The date boxes' one reading of a text, which the default period, the criteria check and the
// batch command share: the text trimmed and given its separators by dateAddSep, as the box
// keeps it once accepted ...
QString dateBoxText(const QString& typed, const DateFormat& format);
// ... and that text's stored form; "" when it is not a valid date for the format.
QString dateBoxStored(const QString& typed, const DateFormat& format);
// A date as a date box shows it: the display form with the separators the box puts in.
QString dateBoxDisplay(const QDate& date, const DateFormat& format);

// Whether a value reads as a date, and which date and time it names.
std::optional<DateReading> readDateTime(const QVariant& value);

// Whether a value reads as a date, and which date it names.
std::optional<QDate> readDate(const QVariant& value);

}  // namespace vrm
