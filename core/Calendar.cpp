/*
 * Tells whether a calendar setting is a known code or a complete date picture.
 */
#include "core/Calendar.h"

#include "platform/base/DatePicture.h"

namespace vrm {

bool isCalendarCode(const QString& calendar) {
    // The match is exact and case-sensitive.
    for (const char16_t* code : {u"YYYY/MM/DD", u"YY/MM/DD", u"CC/MM/DD", u"CCMMDD", u"YYMMDD", u"YYYY/MM"})
        if (calendar == code) return true;
    return false;
}

bool isUsableCalendar(const QString& calendar) {
    return isCalendarCode(calendar) || isCompleteDatePicture(calendar);
}

}  // namespace vrm
