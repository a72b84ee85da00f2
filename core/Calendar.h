#pragma once
// The calendar setting (Calendar of ZKPARAM.INI): a code of the suite's table, or a date picture.

#include <QString>

namespace vrm {

// Whether the setting is one of the table's codes (YYYY/MM/DD, YY/MM/DD, CC/MM/DD, CCMMDD,
// YYMMDD, YYYY/MM), each with its own fixed form.
bool isCalendarCode(const QString& calendar);

// Whether a calendar setting can show and read dates: a code of the table, or a picture with
// one year (YYYY, YY or CC), one month (MM) and one day (DD).
bool isUsableCalendar(const QString& calendar);

}  // namespace vrm
