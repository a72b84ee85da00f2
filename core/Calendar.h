#pragma once
// The calendar setting (Calendar of ZKPARAM.INI): a code of the suite's table, or a date picture.

#include <QString>

namespace vrm {

// How the site shows and types dates: its calendar code and the separator between year,
// month and day.
struct DateFormat {
    QString calendar;   // "YYYY/MM/DD" unless the settings say otherwise
    QString separator;  // "/" unless the settings say otherwise
};

// Whether the setting is one of the table's codes (YYYY/MM/DD, YY/MM/DD, CC/MM/DD, CCMMDD,
// YYMMDD, YYYY/MM), each with its own fixed form.
bool isCalendarCode(const QString& calendar);

// Whether a calendar setting can show and read dates: a code of the table, or a picture with
// one year (YYYY, YY or CC), one month (MM) and one day (DD).
bool isUsableCalendar(const QString& calendar);

}  // namespace vrm
